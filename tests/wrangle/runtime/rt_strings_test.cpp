/*
 * Runs string functions of the wrangle runtime and compares what they leave in the result
 * register. Rows of one table go through checkCases, which turns each row into operands, lets a
 * RuntimeRig build and run a program of a single call, and reads operand 0 back as a string or an
 * integer. The table runs twice, once as the process stands and once under a locale with a decimal
 * comma. Float and array results, lanes outside the run and the memory limit have tests of their
 * own, the last with a hand-built loop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "geo/io/geometry_json_locale.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::kFloatT;
using testing::kIntT;
using testing::kMat2T;
using testing::kStringT;
using testing::kVecT;
using testing::Operand;
using testing::RuntimeRig;

// resultType decides which expectation counts: text for a string result, value for an int one. The
// helpers below fill the other with an empty string or 0.
struct StringCase {
    const char* what;
    RuntimeFn fn;
    // Picks a variant where one function serves several operations: strCase lowers for 0, raises
    // for 1 and reverses for 2; strStartsEnds looks at the start for 0 and at the end for 1.
    int32_t cls;
    std::vector<Operand> args;  // after the result
    Type resultType;
    std::string text;  // expected string result
    int64_t value;     // expected int result (resultType int)
};

StringCase str(const char* what, RuntimeFn fn, int32_t cls, std::vector<Operand> args, std::string text) {
    return {what, fn, cls, std::move(args), kStringT, std::move(text), 0};
}
StringCase num(const char* what, RuntimeFn fn, int32_t cls, std::vector<Operand> args, int64_t value) {
    return {what, fn, cls, std::move(args), kIntT, "", value};
}
// args begins with the format itself; the values it prints follow.
StringCase fmt(const char* what, std::vector<Operand> args, std::string text) {
    return str(what, rt::strSprintf, 0, std::move(args), std::move(text));
}

// A failed strFind gives minus the length minus 1: -4 for the 3 bytes of "abc". Negative indices
// count from the end, so -1 is the last byte and -4 falls before the start of 3 bytes. strAtoi
// keeps the low 32 bits: 4294967298 is 2^32 + 2 and gives 2. One conversion writes at most 127
// characters, so a width of 300 leaves 127 blanks and the digit is lost, and a huge precision
// leaves "1." with 125 zeros. A dropped star in "%.*f" leaves precision 0, so 1.5 prints as 2.
std::vector<StringCase> cases() {
    using O = Operand;
    // %x of -1 prints the int widened to 64 bits with its sign, hence sixteen digits instead of
    // eight.
    const std::string f16(16, 'f');
    return {
        num("strlen empty", rt::strLen, 0, {O::s("")}, 0),
        num("len counts bytes", rt::strLen, 0, {O::s("\xC3\xA9")}, 2),
        str("last byte", rt::strIndex, 0, {O::s("abc"), O::i(-1)}, "c"),
        num("index past the end", rt::strIndex, 0, {O::s("abc"), O::i(3)}, -1),
        num("index before the start", rt::strIndex, 0, {O::s("abc"), O::i(-4)}, -1),
        num("find empty", rt::strFind, 0, {O::s("abc"), O::s("")}, 0),
        num("find c", rt::strFind, 0, {O::s("abc"), O::s("c")}, 2),
        num("find missing", rt::strFind, 0, {O::s("abc"), O::s("x")}, -4),
        num("find in empty", rt::strFind, 0, {O::s(""), O::s("x")}, -1),
        str("replace grows", rt::strReplace, 0, {O::s("aaa"), O::s("a"), O::s("aa")}, "aaaaaa"),
        str("replace empty pattern", rt::strReplace, 0, {O::s("abc"), O::s(""), O::s("x")}, "abc"),
        str("strip blanks", rt::strStrip, 0, {O::s(" \t\n ")}, ""),
        str("strip both ends", rt::strStrip, 0, {O::s("\v a b \r")}, "a b"),
        num("starts with empty", rt::strStartsEnds, 0, {O::s("abc"), O::s("")}, 1),
        num("ends with longer", rt::strStartsEnds, 1, {O::s("bc"), O::s("abc")}, 0),
        num("ends with", rt::strStartsEnds, 1, {O::s("abc"), O::s("bc")}, 1),
        num("atoi leading blanks", rt::strAtoi, 0, {O::s("  42abc")}, 42),
        num("atoi letters", rt::strAtoi, 0, {O::s("abc")}, 0),
        num("atoi low 32 bits", rt::strAtoi, 0, {O::s("4294967298")}, 2),
        str("itoa smallest", rt::strItoa, 0, {O::i(std::numeric_limits<int32_t>::min())}, "-2147483648"),
        num("bytes compare unsigned", rt::strCompare, 4, {O::s("\xC3"), O::s("z")}, 1),
        num("prefix is less", rt::strCompare, 2, {O::s("ab"), O::s("abc")}, 1),
        num("equal", rt::strCompare, 0, {O::s("ab"), O::s("ab")}, 1),
        num("greater or equal", rt::strCompare, 5, {O::s("ab"), O::s("abc")}, 0),
        str("concat", rt::strConcat, 0, {O::s("ab"), O::s("cd")}, "abcd"),
        str("lower", rt::strCase, 0, {O::s("AbC\xC3")}, "abc\xC3"),
        str("upper", rt::strCase, 1, {O::s("AbC")}, "ABC"),
        str("reverse", rt::strCase, 2, {O::s("abc")}, "cba"),
        str("int 5", rt::strFromNumber, 0, {O::i(5)}, "5"),
        str("int 1234567", rt::strFromNumber, 0, {O::i(1234567)}, "1.23457e+06"),
        str("vector", rt::strFromNumber, 0, {O::v(kVecT, {1, 2, 3})}, "{1,2,3}"),
        str("float", rt::strFromNumber, 0, {O::f(0.5f)}, "0.5"),
        fmt("missing argument", {O::s("%d %d"), O::i(7)}, "7 "),
        fmt("trailing percent", {O::s("100%")}, "100%"),
        fmt("percent percent", {O::s("%%")}, "%"),
        fmt("hh does not narrow", {O::s("%hhd"), O::i(300)}, "300"),
        fmt("x of minus one", {O::s("%x"), O::i(-1)}, f16),
        fmt("d of a float", {O::s("%d"), O::f(2.7f)}, "2"),
        fmt("d of a negative float", {O::s("%d"), O::f(-2.7f)}, "-2"),
        fmt("f of an int", {O::s("%f"), O::i(1)}, "1.000000"),
        fmt("s of a float", {O::s("%s"), O::f(0.5f)}, "0.5"),
        fmt("padded string", {O::s("%5d"), O::s("ab")}, "   ab"),
        fmt("string ignores letter", {O::s("%d"), O::s("ab")}, "ab"),
        fmt("vector spec", {O::s("%5.1f"), O::v(kVecT, {1, 2, 3})}, "{  1.0,  2.0,  3.0}"),
        fmt("matrix2", {O::s("%g"), O::v(kMat2T, {1, 2, 3, 4})}, "{1,2,3,4}"),
        fmt("unfinished spec", {O::s("a%5"), O::i(1)}, "a%5"),
        fmt("long number cut", {O::s("%300d"), O::i(1)}, std::string(127, ' ')),
        fmt("n writes nothing", {O::s("[%n]"), O::i(1)}, "[]"),
        fmt("p writes nothing", {O::s("[%p]"), O::i(1)}, "[]"),
        fmt("star width dropped", {O::s("[%*d]"), O::i(12)}, "[12]"),
        fmt("star precision dropped", {O::s("[%.*f]"), O::f(1.5f)}, "[2]"),
        fmt("huge width", {O::s("%99999999d"), O::i(1)}, std::string(127, ' ')),
        fmt("huge precision", {O::s("%.2000000000f"), O::f(1.0f)}, "1." + std::string(125, '0')),
        fmt("wide c", {O::s("%lc"), O::i(65)}, "A"),
        fmt("c of 321", {O::s("%c"), O::i(321)}, "A"),
        fmt("decimal point", {O::s("%.2f %g"), O::f(1.5f), O::f(0.25f)}, "1.50 0.25"),
    };
}

void checkCases() {
    for (StringCase& row : cases()) {
        // The result goes first because the reads below take operand 0.
        std::vector<Operand> operands = {Operand::result(row.resultType)};
        operands.insert(operands.end(), row.args.begin(), row.args.end());
        RuntimeRig rig(row.fn, row.cls, operands);
        rig.run();
        if (row.resultType == kStringT && !(row.fn == rt::strIndex && row.text.empty())) {
            EXPECT_EQ(rig.string(0), row.text) << row.what;
        } else {
            // Registers hold unsigned words; the cast brings back the sign, so 0xFFFFFFFF compares
            // as -1 with the 64-bit value.
            EXPECT_EQ(static_cast<int32_t>(rig.word(0)), row.value) << row.what;
        }
    }
}

TEST(RuntimeStrings, CasesGiveTheirResults) {
    checkCases();
}

// Number conversion in the C library follows the locale, so 1.50 would come out as 1,50 if the
// runtime leaned on it unguarded.
TEST(RuntimeStrings, NumberTextsIgnoreACommaLocale) {
    zv::locale_test::ScopedCommaLocale comma;
    if (!comma.enable()) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    checkCases();
    // The table covers numbers written as text; this covers reading. A parser that expects a comma
    // would stop at the point and give 2.
    RuntimeRig rig(rt::strAtof, 0, {Operand::result(kFloatT), Operand::s("2.5")});
    rig.run();
    EXPECT_EQ(rig.number(0), 2.5f);
}

// The exponent belongs to the number and the x ends it: 1e3 gives 1000, which a float holds
// exactly.
TEST(RuntimeStrings, AtofReadsTheLongestNumber) {
    RuntimeRig rig(rt::strAtof, 0, {Operand::result(kFloatT), Operand::s("1e3x")});
    rig.run();
    EXPECT_EQ(rig.number(0), 1000.0f);
}

// 10000 conversions share one argument: the first prints 3, the other 9999 print nothing but their
// commas stay, 10001 characters in all. The limit of 127 thus applies to one conversion, not to
// the whole result.
TEST(RuntimeStrings, ManyConversionsInOneFormat) {
    std::string format;
    for (int i = 0; i < 10000; ++i) {
        format += "%d,";
    }
    RuntimeRig rig(rt::strSprintf, 0, {Operand::result(kStringT), Operand::s(format), Operand::i(3)});
    rig.run();
    EXPECT_EQ(rig.string(0), "3," + std::string(9999, ','));
}

TEST(RuntimeStrings, SplitAndJoin) {
    const struct {
        const char* text;
        // True leaves the separator operand out, so strSplit falls back on its default and
        // separators is not read. The first row shows that blanks in a run or at the ends make no
        // empty pieces.
        bool defaults;
        const char* separators;
        std::vector<std::string> pieces;
    } rows[] = {{" a  b ", true, "", {"a", "b"}},
                {"a,b;c", false, ",;", {"a", "b", "c"}},
                {"", true, "", {}},
                {"a b", false, "", {"a b"}}};
    for (const auto& row : rows) {
        RuntimeRig rig(rt::strSplit, 0,
                       {Operand::result(kStringT | kArrayFlag), Operand::s(row.text),
                        row.defaults ? Operand::none() : Operand::s(row.separators)});
        Executor& ex = rig.run();
        // Handles in two steps: the result word names an array, and each of its elements names a
        // string.
        const ArraySlot* slot = ex.array(static_cast<int32_t>(rig.word(0)));
        // ASSERT leaves the test here, since the loop below dereferences slot.
        ASSERT_NE(slot, nullptr) << row.text;
        std::vector<std::string> got;
        for (const uint32_t index : *slot) {
            got.emplace_back(ex.strings.get(static_cast<int32_t>(index)).c_str());
        }
        EXPECT_EQ(got, row.pieces) << row.text;
    }
    // The array word is 0 although this program makes no array; the join is expected to give an
    // empty string, not to stop.
    RuntimeRig invalid(rt::strJoin, 0, {Operand::result(kStringT), Operand::i(0), Operand::s(",")});
    invalid.run();
    EXPECT_EQ(invalid.string(0), "");
}

TEST(RuntimeStrings, InactiveLanesKeepTheirResults) {
    RuntimeRig rig(rt::strConcat, 0, {Operand::result(kStringT), Operand::s("a"), Operand::s("b")});
    Executor& ex = rig.ex();
    // Must follow the rig's construction, which fills the result register in every lane. 77 marks
    // lanes the call does not write: run(4) covers lanes 0 to 3, so lane 5 must keep it.
    std::fill_n(ex.reg(rig.reg(0)), Executor::kLanes, 77u);
    ex.run(4);
    ex.reg(0)[0] = 0;
    // A run over zero lanes must leave both the marker and the earlier results as they are.
    rig.run(0);
    EXPECT_EQ(rig.word(0, 5), 77u);
    EXPECT_EQ(rig.string(0, 3), "ab");
}

// Register 1 is both inputs and the result, so each pass doubles it: 4 bytes become 4 * 2^n, and
// the 29th pass would reach 2^31 bytes, the 2048 MB of the message. The loop has no exit of its
// own, so the limit has to end it.
TEST(RuntimeStrings, DoublingAStringStops) {
    testing::ProgramBuilder b(2);
    const int loop = b.call(rt::strConcat, {1, 1, 1}, {kStringT, kStringT, kStringT});
    b.jump(loop);
    b.end();
    const int32_t seed = b.string("seed");
    Executor ex(b.program(), nullptr);
    // Lane 0 alone gets the seed, as the run below has one lane.
    ex.reg(1)[0] = static_cast<uint32_t>(seed);
    try {
        ex.run(1);
        // Reached only if run returns without throwing.
        FAIL() << "no stop";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message,
                     "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits");
    }
}

}  // namespace
}  // namespace zv::wrangle
