/*
 * Exercises the lowest layer of the compiler: handing out registers, pooling constants and
 * strings, and emitting moves, calls and diagnostics. The tests call these methods directly on a
 * CompilerRig and compare the listing or the program's tables. Register numbers build up within a
 * test, so the order of the calls decides the expected t and p numbers, and inserting a call
 * shifts those after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_listing.h"

namespace zv::wrangle {
namespace {

using testing::CompilerRig;
using Lines = std::vector<std::string>;
using Value = Compiler::Value;

// These plain numbers have to agree with the type codes of the compiler. TypeNames below ties two
// of them down: 7 is matrix3, and 9 with the array flag is string[].
constexpr Type kInt = 1, kFloat = 2, kVec = 4, kMat3 = 7, kString = 9;

TEST(WrangleCompilerEmit, RegistersAllocateAndReset) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    // A count of zero or less reserves nothing and returns the current top, which starts at 1.
    EXPECT_EQ(c.alloc(0), 1);
    EXPECT_EQ(c.alloc(-3), 1);
    EXPECT_EQ(c.regTop, 1);
    EXPECT_EQ(c.regMax, 1);
    c.regTop = 5;
    EXPECT_EQ(c.alloc(3), 5);
    EXPECT_EQ(c.regTop, 8);
    EXPECT_EQ(c.regMax, 8);
    // Lowering regTop gives temporaries back, but regMax keeps the highest top reached, here 5 + 3
    // = 8.
    c.regTop = 5;
    EXPECT_EQ(c.regMax, 8);
    EXPECT_EQ(c.perm(2), kPermanentBase);
    EXPECT_EQ(c.perm(1), kPermanentBase + 2);
    EXPECT_EQ(c.permCount, 3);
    // A matrix3 takes nine registers, so from 5 the top moves to 14.
    const Value t = c.temp(kMat3);
    EXPECT_EQ(t.reg, 5);
    EXPECT_EQ(c.regTop, 14);
}

TEST(WrangleCompilerEmit, ConstantsShareByBitPattern) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    // Int 0 and float 0.0 have the same bits and share p0, while each Value keeps its own type.
    // Asking for a constant emits no code; only zero() does, as it copies the constant into a
    // temporary. Minus zero equals zero in a comparison but has the sign bit set, so it needs a
    // second entry.
    const Value i0 = c.cInt(0);
    const Value f0 = c.cFloat(0.0f);
    const Value z = c.zero(kInt);
    const Value negative = c.cFloat(-0.0f);
    EXPECT_EQ(i0.reg, f0.reg);
    EXPECT_EQ(i0.type, kInt);
    EXPECT_EQ(f0.type, kFloat);
    EXPECT_EQ(rig.code(), (Lines{"kMov t1 p0 m m"}));
    EXPECT_NE(negative.reg, i0.reg);
    ASSERT_EQ(rig.program.constants.size(), 2u);
    EXPECT_EQ(rig.program.constants[1].bits, 0x80000000u);
    EXPECT_EQ(z.reg, 1);
}

TEST(WrangleCompilerEmit, StringPoolFollowsFirstUse) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    const Value a = c.cString("abc");
    const Value b = c.cString("abc");
    EXPECT_EQ(a.reg, b.reg);
    EXPECT_EQ(a.type, kString);
    EXPECT_EQ(rig.program.strings, (std::vector<std::string>{"abc"}));
    EXPECT_EQ(c.stringIndex(""), 1u);
    EXPECT_EQ(rig.program.strings.size(), 2u);
    // The string's register holds its id: 0 shares with the int 0.
    EXPECT_EQ(a.reg, c.cInt(0).reg);
}

TEST(WrangleCompilerEmit, ZeroOfEachShape) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    // Taking id 0 for "x" first pushes the empty string to id 1. That shows that the zero of a
    // string is the id of "" and not simply the number 0.
    c.cString("x");
    c.zero(kString);
    EXPECT_EQ(rig.code(), (Lines{"kMov t1 p1 m m"}));
    EXPECT_EQ(rig.program.constants[1].bits, 1u);  // id of "" after "x"
    const size_t before = rig.program.instrs.size();
    c.zero(kMat3);
    const Lines matrix = rig.code(before);
    ASSERT_EQ(matrix.size(), 9u);
    for (const std::string& line : matrix) {
        EXPECT_EQ(line.substr(0, 6), "kMov t") << line;
        EXPECT_EQ(line.substr(line.size() - 7), " p0 m m") << line;
    }
    const size_t arrays = rig.program.instrs.size();
    // An array takes one register whatever its element type. The string used t1 and the matrix t2
    // to t10, so this one lands in t11.
    const Value array = c.zero(kFloat | kArrayFlag);
    EXPECT_EQ(rig.code(arrays), (Lines{"kMov t11 p0 m m"}));
    EXPECT_EQ(array.type, kFloat | kArrayFlag);
}

TEST(WrangleCompilerEmit, MoveCopyAndComponent) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    // Moving a value onto its own register emits nothing. With the flag set, the moves become
    // kMovM, one for each component. An array is copied by a runtime call instead, and the flag
    // does not change that call.
    c.move(5, {kVec, 5, false}, false);
    EXPECT_TRUE(rig.code().empty());
    c.move(5, {kVec, 9, false}, true);
    EXPECT_EQ(rig.code(), (Lines{"kMovM t5 t9 m m", "kMovM t6 t10 m m", "kMovM t7 t11 m m"}));
    const size_t before = rig.program.instrs.size();
    c.move(3, {kInt | kArrayFlag, 4, false}, true);
    EXPECT_EQ(rig.code(before), (Lines{"Call arrCopy t3 t4"}));
    const size_t copies = rig.program.instrs.size();
    // The new array register is set to the zero value before arrCopy gets it as its target, so the
    // two lines must stay in this order.
    const Value copied = c.copy({kFloat | kArrayFlag, 4, false});
    EXPECT_EQ(rig.code(copies), (Lines{"kMov t1 p0 m m", "Call arrCopy t1 t4"}));
    EXPECT_EQ(copied.reg, 1);
    // A component of a scalar is the scalar itself and keeps its type, int here. Component 3 of
    // the four-part type lies at 7 + 3 = 10 and is a float.
    const Value i = Compiler::component({kInt, 7, false}, 0);
    EXPECT_EQ(i.type, kInt);
    EXPECT_EQ(i.reg, 7);
    const Value w = Compiler::component({5, 7, false}, 3);
    EXPECT_EQ(w.type, kFloat);
    EXPECT_EQ(w.reg, 10);
}

TEST(WrangleCompilerEmit, BroadcastSpreadsAScalar) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    // The int is converted once into t1, and the matrix occupies t2 to t10. Its diagonal is every
    // fourth element, so t2, t6 and t10 read t1 while the rest read the constant p1.
    const Value two = c.cInt(2);
    const Value m = c.broadcast(two, kMat3, {});
    EXPECT_EQ(m.type, kMat3);
    EXPECT_EQ(rig.code(), (Lines{"kI2F t1 p0 m m", "kMov t2 t1 m m", "kMov t3 p1 m m", "kMov t4 p1 m m",
                                 "kMov t5 p1 m m", "kMov t6 t1 m m", "kMov t7 p1 m m", "kMov t8 p1 m m",
                                 "kMov t9 p1 m m", "kMov t10 t1 m m"}));
    const size_t before = rig.program.instrs.size();
    c.broadcast({kFloat, 3, false}, kVec, {});
    EXPECT_EQ(rig.code(before), (Lines{"kMov t11 t3 m m", "kMov t12 t3 m m", "kMov t13 t3 m m"}));
    EXPECT_FALSE(c.broadcast({}, kVec, {}).usable());
}

TEST(WrangleCompilerEmit, TypeNames) {
    EXPECT_EQ(std::string(typeName(kMat3)), "matrix3");
    EXPECT_EQ(std::string(typeName(kString | kArrayFlag)), "string[]");
    EXPECT_EQ(std::string(typeName(12)), "?");
    EXPECT_EQ(std::string(typeName(0)), "void");
}

TEST(WrangleCompilerEmit, CallWithListsResultThenArguments) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    const Value r{kInt, 3, false}, a{kString, 4, false}, b{kFloat, 5, false};
    // The result register, if there is one, comes before the arguments in both lists; with a null
    // result the lists hold the arguments alone. The call instruction's target is the index of its
    // descriptor, 1 for the second call. jump() returns the index of its own instruction, which is
    // 2 after two calls.
    const CallDesc& withResult = c.callWith(rt::strLen, {2, 7}, &r, {a, b});
    EXPECT_EQ(withResult.regs, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(withResult.types, (std::vector<Type>{kInt, kString, kFloat}));
    EXPECT_EQ(withResult.loc.line, 2);
    EXPECT_EQ(withResult.loc.column, 7);
    const CallDesc& without = c.callWith(rt::strLen, {}, nullptr, {a, b});
    EXPECT_EQ(without.regs, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(rig.program.instrs.back().target, 1);
    EXPECT_EQ(c.jump(Op::JumpIfNone, 0), 2);
}

TEST(WrangleCompilerEmit, FirstErrorOnlyAndWarningsOncePerPlace) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    c.error({1, 2}, "first");
    c.error({3, 4}, "second");
    ASSERT_EQ(rig.diagnostics.size(), 1u);
    EXPECT_EQ(rig.error(), "first");
    EXPECT_TRUE(c.hasError);
    // A warning is dropped only if both place and text were seen before. Of these four, just the
    // second is a repeat, and the earlier error does not stop them from being recorded.
    c.warning({1, 1}, "w");
    c.warning({1, 1}, "w");
    c.warning({1, 2}, "w");
    c.warning({1, 1}, "v");
    EXPECT_EQ(rig.warnings(), (Lines{"w", "w", "v"}));
}

}  // namespace
}  // namespace zv::wrangle
