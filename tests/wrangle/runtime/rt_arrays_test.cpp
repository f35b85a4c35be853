/*
 * Runs the array functions of the wrangle runtime on small arrays and compares registers and array
 * contents word by word. A register holds a handle per lane, and the executor owns the words
 * behind that handle, so a test places an array in lane 0, runs the call and follows the register
 * back to the words. The table in cases() covers calls that fit one shape: an optional result,
 * then the array, then arguments. The other tests build their own rig or program for strings,
 * sorting, aliasing, the memory budget and lane masks. Arrays must be placed before the run and
 * read from the same executor.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/memory_tracker.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::kFloatT;
using testing::kIntT;
using testing::kMatT;
using testing::kStringT;
using testing::kVecT;
using testing::Operand;
using testing::RuntimeRig;

using Words = std::vector<uint32_t>;

// A negative int keeps its bit pattern, so w(-1) is 0xFFFFFFFF, which is what a register holds for
// -1.
uint32_t w(int32_t v) {
    return static_cast<uint32_t>(v);
}
// Comparing bits makes the expectation exact and keeps -0.0f apart from 0.0f, which a float
// comparison would treat as equal.
uint32_t f(float v) {
    return std::bit_cast<uint32_t>(v);
}

// One call with one array operand. The test derives the operand list from resultType, arrayType
// and args, so a row has to list its arguments in the order the function expects after the array.
struct ArrayCase {
    const char* what;
    RuntimeFn fn;
    // Selects the variant of a function: for arrReduce 0 sums, 1 takes the minimum, 2 the maximum
    // and 3 the average; for arrPush 0 appends a value and 1 appends an array.
    int32_t cls;
    Type resultType;  // 0: no result operand, the array comes first
    Type arrayType;
    std::optional<Words> array;  // none: the variable holds no array
    std::vector<Operand> args;
    Words result;                // expected result words
    // No value here means the array is not compared after the call; an empty list means it must
    // read as empty.
    std::optional<Words> after;  // expected array words afterwards
};

constexpr Type kIntArray = kIntT | kArrayFlag;
constexpr Type kFloatArray = kFloatT | kArrayFlag;

// Searching compares words, so 0.0f is not found in {-0.0f} because the sign bits differ, and the
// result is -1. Removing a value takes out the first match alone: {1, 2, 1} without 1 is {2, 1}.
// The average of ints is a float, 3 / 2 = 1.5, and the average of nothing is 0.
std::vector<ArrayCase> cases() {
    using O = Operand;
    // Adding 1 to this value must wrap to the smallest int.
    const int32_t intMax = std::numeric_limits<int32_t>::max();
    const Words abc = {10, 20, 30};
    // Negative indices count from the end: -1 in {10, 20, 30} is position 2, so get gives 30,
    // while -4 gives position -1 and reads 0. In a two-element array, set at -3 is dropped, but
    // insert at -5 is clamped to the front and gives {9, 1, 2}. Writing past the end fills the gap
    // with zeros, so set 5 in {1, 2} leaves six elements. arrValidIndex does not accept -1,
    // although get does.
    return {
        {"len of no array", rt::arrLen, 0, kIntT, kIntArray, std::nullopt, {}, {0}, std::nullopt},
        {"get of no array", rt::arrGet, 0, kIntT, kIntArray, std::nullopt, {O::i(0)}, {0}, std::nullopt},
        {"get -1", rt::arrGet, 0, kIntT, kIntArray, abc, {O::i(-1)}, {30}, abc},
        {"get past the end", rt::arrGet, 0, kIntT, kIntArray, abc, {O::i(3)}, {0}, abc},
        {"get before the start", rt::arrGet, 0, kIntT, kIntArray, abc, {O::i(-4)}, {0}, abc},
        {"pop last", rt::arrPop, 0, kIntT, kIntArray, abc, {O::none()}, {30}, Words{10, 20}},
        {"pop first", rt::arrPop, 0, kIntT, kIntArray, abc, {O::i(0)}, {10}, Words{20, 30}},
        {"pop empty", rt::arrPop, 0, kIntT, kIntArray, Words{}, {O::none()}, {0}, Words{}},
        {"set grows",
         rt::arrSet,
         0,
         0,
         kIntArray,
         Words{1, 2},
         {O::i(5), O::i(7)},
         {},
         Words{1, 2, 0, 0, 0, 7}},
        {"set -1", rt::arrSet, 0, 0, kIntArray, Words{1, 2}, {O::i(-1), O::i(9)}, {}, Words{1, 9}},
        {"set -3", rt::arrSet, 0, 0, kIntArray, Words{1, 2}, {O::i(-3), O::i(9)}, {}, Words{1, 2}},
        {"insert past the end",
         rt::arrInsert,
         0,
         0,
         kIntArray,
         Words{1, 2},
         {O::i(5), O::i(9)},
         {},
         Words{1, 2, 0, 0, 0, 9}},
        {"insert -1", rt::arrInsert, 0, 0, kIntArray, Words{1, 2}, {O::i(-1), O::i(9)}, {}, Words{1, 9, 2}},
        {"insert -5", rt::arrInsert, 0, 0, kIntArray, Words{1, 2}, {O::i(-5), O::i(9)}, {}, Words{9, 1, 2}},
        {"resize negative", rt::arrResize, 0, 0, kIntArray, abc, {O::i(-3)}, {}, Words{}},
        {"remove first match",
         rt::arrRemoveValue,
         0,
         kIntT,
         kIntArray,
         Words{1, 2, 1},
         {O::i(1)},
         {1},
         Words{2, 1}},
        {"remove no match",
         rt::arrRemoveValue,
         0,
         kIntT,
         kIntArray,
         Words{1, 2},
         {O::i(3)},
         {0},
         Words{1, 2}},
        {"find zero among negative zero",
         rt::arrFind,
         0,
         kIntT,
         kFloatArray,
         Words{f(-0.0f)},
         {O::f(0.0f)},
         {w(-1)},
         std::nullopt},
        {"find", rt::arrFind, 0, kIntT, kIntArray, abc, {O::i(20)}, {1}, std::nullopt},
        {"push makes an array", rt::arrPush, 0, 0, kIntArray, std::nullopt, {O::i(4)}, {}, Words{4}},
        {"push of an invalid array", rt::arrPush, 1, 0, kIntArray, std::nullopt, {O::i(0)}, {}, Words{}},
        {"sum wraps",
         rt::arrReduce,
         0,
         kIntT,
         kIntArray,
         Words{w(intMax), 1},
         {},
         {w(std::numeric_limits<int32_t>::min())},
         std::nullopt},
        {"avg of ints", rt::arrReduce, 3, kFloatT, kIntArray, Words{1, 2}, {}, {f(1.5f)}, std::nullopt},
        {"avg of none", rt::arrReduce, 3, kFloatT, kIntArray, Words{}, {}, {0}, std::nullopt},
        {"sum of vectors",
         rt::arrReduce,
         0,
         kVecT,
         kVecT | kArrayFlag,
         Words{f(1), f(2), f(3), f(10), f(20), f(30)},
         {},
         {f(11), f(22), f(33)},
         std::nullopt},
        {"min of floats",
         rt::arrReduce,
         1,
         kFloatT,
         kFloatArray,
         Words{f(3), f(-2), f(5)},
         {},
         {f(-2)},
         std::nullopt},
        {"max of ints", rt::arrReduce, 2, kIntT, kIntArray, Words{3, w(-2), 5}, {}, {5}, std::nullopt},
        {"valid index -1", rt::arrValidIndex, 0, kIntT, kIntArray, abc, {O::i(-1)}, {0}, std::nullopt},
        {"valid index 2", rt::arrValidIndex, 0, kIntT, kIntArray, abc, {O::i(2)}, {1}, std::nullopt},
    };
}

// The array operand's register, and a helper to place an array in lane 0.
int32_t placeArray(Executor& ex, int32_t reg, const Words& words) {
    // The handle goes into lane 0 alone, so tests that use this helper look at lane 0 or run one
    // lane.
    const int32_t handle = ex.newArray();
    ex.arrays[handle].assign(words.begin(), words.end());
    ex.reg(reg)[0] = static_cast<uint32_t>(handle);
    return handle;
}

Words arrayOf(Executor& ex, int32_t reg) {
    // A handle without an array gives a null slot and reads as an empty list, so this helper
    // cannot tell a missing array from an empty one.
    const ArraySlot* slot = ex.array(static_cast<int32_t>(ex.reg(reg)[0]));
    return slot ? Words(slot->begin(), slot->end()) : Words{};
}

TEST(RuntimeArrays, CasesGiveTheirResults) {
    for (const ArrayCase& row : cases()) {
        std::vector<Operand> operands;
        if (row.resultType) {
            operands.push_back(Operand::result(row.resultType));
        }
        // The operand starts as handle 0, which stands for no array; a row without array words
        // leaves it that way. The type is replaced afterwards because Operand::i would mark it as
        // a plain int.
        operands.push_back(Operand::i(0));
        operands.back().type = row.arrayType;
        operands.insert(operands.end(), row.args.begin(), row.args.end());
        RuntimeRig rig(row.fn, row.cls, operands);
        // A result operand comes first and pushes the array to position 1.
        const size_t arrayOperand = row.resultType ? 1 : 0;
        if (row.array) {
            placeArray(rig.ex(), rig.reg(arrayOperand), *row.array);
        }
        Executor& ex = rig.run();
        for (size_t c = 0; c < row.result.size(); ++c) {
            EXPECT_EQ(rig.word(0, 0, static_cast<int>(c)), row.result[c]) << row.what << " component " << c;
        }
        if (row.after) {
            EXPECT_EQ(arrayOf(ex, rig.reg(arrayOperand)), *row.after) << row.what;
        }
    }
}

Operand arrayOperand(Type type) {
    Operand o = Operand::i(0);
    o.type = type;
    return o;
}

std::vector<std::string> stringsOf(Executor& ex, const Words& words) {
    std::vector<std::string> out;
    for (const uint32_t index : words) {
        out.emplace_back(ex.strings.get(static_cast<int32_t>(index)).c_str());
    }
    return out;
}

// Growing a string array must fill the gap with entries that read as empty strings. Setting index
// 3 of {"p"} creates positions 1 and 2 on the way, and resizing a variable without an array to 2
// creates both of its elements.
TEST(RuntimeArrays, StringArraysGrowWithEmptyStrings) {
    constexpr Type kStringArray = kStringT | kArrayFlag;
    RuntimeRig set(rt::arrSet, 0, {arrayOperand(kStringArray), Operand::i(3), Operand::s("x")});
    // The string is added to the rig's own executor, since the array stores an index into that
    // executor's strings.
    placeArray(set.ex(), set.reg(0), {static_cast<uint32_t>(set.ex().addString("p"))});
    Executor& ex = set.run();
    EXPECT_EQ(stringsOf(ex, arrayOf(ex, set.reg(0))), (std::vector<std::string>{"p", "", "", "x"}));
    RuntimeRig resize(rt::arrResize, 0, {arrayOperand(kStringArray), Operand::i(2)});
    Executor& rex = resize.run();
    EXPECT_EQ(stringsOf(rex, arrayOf(rex, resize.reg(0))), (std::vector<std::string>{"", ""}));
}

TEST(RuntimeArrays, AppendingAnArrayToItselfDoublesIt) {
    testing::ProgramBuilder b(2);
    // Source and destination are the same register, hence the same storage. The append has to cope
    // with the source growing or moving while it is read, and must stop after the two original
    // elements.
    b.call(rt::arrPush, {1, 1}, {kIntArray, kIntArray}, 1);
    b.end();
    Executor ex(b.program(), nullptr);
    placeArray(ex, 1, {1, 2});
    ex.run(1);
    EXPECT_EQ(arrayOf(ex, 1), (Words{1, 2, 1, 2}));
}

TEST(RuntimeArrays, SortAndArgsort) {
    RuntimeRig sort(rt::arrSort, 0, {Operand::result(kIntArray), arrayOperand(kIntArray)});
    placeArray(sort.ex(), sort.reg(1), {3, 1, 2});
    Executor& ex = sort.run();
    EXPECT_EQ(arrayOf(ex, sort.reg(0)), (Words{1, 2, 3}));
    // The source keeps its order: sorting writes to a new array.
    EXPECT_EQ(arrayOf(ex, sort.reg(1)), (Words{3, 1, 2}));

    RuntimeRig argsort(rt::arrArgsort, 0, {Operand::result(kIntArray), arrayOperand(kIntArray)});
    // Equal values keep their index order: the ones sit at 1 and 3, the fives at 0 and 2, so the
    // result is {1, 3, 0, 2}.
    placeArray(argsort.ex(), argsort.reg(1), {5, 1, 5, 1});
    EXPECT_EQ(arrayOf(argsort.run(), argsort.reg(0)), (Words{1, 3, 0, 2}));

    constexpr Type kVecArray = kVecT | kArrayFlag;
    RuntimeRig vectors(rt::arrSort, 0, {Operand::result(kVecArray), arrayOperand(kVecArray)});
    // Vectors sort as whole elements, by first component and then by the next. (1, 2, 9) comes
    // before (1, 5, 0) because 2 is less than 5, and the components of a vector stay together.
    placeArray(vectors.ex(), vectors.reg(1), {f(1), f(5), f(0), f(1), f(2), f(9), f(0), f(7), f(7)});
    EXPECT_EQ(arrayOf(vectors.run(), vectors.reg(0)),
              (Words{f(0), f(7), f(7), f(1), f(2), f(9), f(1), f(5), f(0)}));

    constexpr Type kStringArray = kStringT | kArrayFlag;
    RuntimeRig strings(rt::arrSort, 0, {Operand::result(kStringArray), arrayOperand(kStringArray)});
    Executor& sex = strings.ex();
    // The order comes from the text and not from the pool index, which follows the order of
    // adding. Capital letters precede small ones, and "ab" precedes the longer "abc".
    placeArray(sex, strings.reg(1),
               {static_cast<uint32_t>(sex.addString("abc")), static_cast<uint32_t>(sex.addString("b")),
                static_cast<uint32_t>(sex.addString("ab")), static_cast<uint32_t>(sex.addString("B"))});
    strings.run();
    EXPECT_EQ(stringsOf(sex, arrayOf(sex, strings.reg(0))),
              (std::vector<std::string>{"B", "ab", "abc", "b"}));
}

TEST(RuntimeArrays, CopyGivesTheDestinationItsOwnWords) {
    testing::ProgramBuilder b(3);
    b.call(rt::arrCopy, {1, 2}, {kIntArray, kIntArray});
    b.end();
    Executor ex(b.program(), nullptr);
    placeArray(ex, 2, {4, 5});
    ex.run(1);
    EXPECT_EQ(arrayOf(ex, 1), (Words{4, 5}));
    // Different handles show that the copy did not just share the source's array; otherwise
    // clearing the source below would change the destination by itself.
    EXPECT_NE(ex.reg(1)[0], ex.reg(2)[0]);
    ex.arrays[ex.reg(2)[0]].clear();
    ex.run(1);  // an empty source empties the destination
    EXPECT_EQ(arrayOf(ex, 1), Words{});
    // Both registers now name one array. Clearing the destination before reading the source would
    // lose the 7.
    ex.reg(2)[0] = ex.reg(1)[0];
    ex.arrays[ex.reg(1)[0]].assign({7});
    ex.run(1);  // onto itself: nothing
    EXPECT_EQ(arrayOf(ex, 1), Words{7});
}

TEST(RuntimeArrays, ResizeBeyondTheBudgetStopsWithoutAllocating) {
    constexpr Type kMatArray = kMatT | kArrayFlag;
    // The element count still fits an int, but multiplied by the words of a matrix it does not, so
    // the size must be worked out in a wider type before it meets the budget.
    RuntimeRig rig(rt::arrResize, 0, {arrayOperand(kMatArray), Operand::i(2147483647)});
    placeArray(rig.ex(), rig.reg(0), {});
    // Measured after the array is placed, so the comparison at the end covers the failed resize
    // alone.
    const uint64_t live = MemoryTracker::liveBytes();
    try {
        rig.run();
        FAIL() << "no stop";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message,
                     "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits");
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

TEST(RuntimeArrays, InactiveLanesAreLeftAlone) {
    RuntimeRig rig(rt::arrPush, 0, {arrayOperand(kIntArray), Operand::i(1)});
    Executor& ex = rig.ex();
    // Lanes 0 to 3 run. Lane 3 must receive a handle and lane 4, the first one outside, must keep
    // its 0.
    ex.run(4);
    EXPECT_NE(rig.word(0, 3), 0u);
    EXPECT_EQ(rig.word(0, 4), 0u);
}

}  // namespace
}  // namespace zv::wrangle
