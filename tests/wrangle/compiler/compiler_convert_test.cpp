/*
 * Pins the conversion rules of the compiler by the exact instructions they emit. Each case hands a
 * made-up source value to convert() or truth() on a CompilerRig, then compares the listing, the
 * warnings and the error, and finally the state of the returned value. In a listing, t is a
 * temporary register, p a permanent one holding a constant, and m an operand that is not used.
 * conversionCost() is static and is checked as a plain table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_listing.h"
#include "wrangle/compiler/type_names.h"

namespace zv::wrangle {
namespace {

using testing::CompilerRig;
using Lines = std::vector<std::string>;
using Value = Compiler::Value;

// A source value: a type in register 100 on, the void value, or the invalid value.
enum class Source { Typed, VoidValue, Invalid };

// Code, warning and error are all compared, so an empty entry is an expectation too: nothing may
// be emitted or reported.
struct ConvertCase {
    Type from;
    Type to;
    bool explicitCast;
    Lines code;
    std::string warning;
    std::string error;
    Source source = Source::Typed;
};

// Register 100 lies far above the temporaries a new rig hands out from 1, so a listing shows at
// once whether an operand is the source or a result. The void value has no register, hence -1,
// while the invalid one is simply a default Value.
Value sourceValue(const ConvertCase& c) {
    switch (c.source) {
        case Source::VoidValue:
            return {kVoid, -1, true};
        case Source::Invalid:
            return {};
        default:
            return {c.from, 100, false};
    }
}

TEST(WrangleCompilerConvert, EachRule) {
    const std::string floatToInt = "Implicit cast from float to int. Use explicit cast instead.";
    // An explicit cast only silences the warning; matrix to float stays an error. Int to vector
    // converts once into t1 and copies that to t2, t3 and t4, so the result starts at t2. Vector
    // to float emits nothing, because the first component already sits in register 100. Matrices
    // are stored by rows: matrix to matrix2 takes 100, 101, 104 and 105, the upper left corner.
    // Matrix3 to matrix fills the new row and column from p0, except for the last diagonal
    // element, which comes from p1.
    const std::vector<ConvertCase> cases = {
        {kInt, kFloat, false, {"kI2F t1 t100 m m"}, "", ""},
        {kFloat, kInt, false, {"kF2I t1 t100 m m"}, floatToInt, ""},
        {kFloat, kInt, true, {"kF2I t1 t100 m m"}, "", ""},
        {kInt,
         kVec,
         false,
         {"kI2F t1 t100 m m", "kMov t2 t1 m m", "kMov t3 t1 m m", "kMov t4 t1 m m"},
         "",
         ""},
        {kFloat, kVec2, false, {"kMov t1 t100 m m", "kMov t2 t100 m m"}, "", ""},
        {kVec, kFloat, false, {}, "Implicit cast from vector to float. Use explicit cast instead.", ""},
        {kVec, kFloat, true, {}, "", ""},
        {kVec4,
         kInt,
         false,
         {"kF2I t1 t100 m m"},
         "Implicit cast from vector4 to int. Use explicit cast instead.",
         ""},
        {kVec,
         kVec4,
         false,
         {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 t102 m m", "kMov t4 p0 m m"},
         "",
         ""},
        {kVec2,
         kVec4,
         false,
         {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 p0 m m", "kMov t4 p0 m m"},
         "",
         ""},
        {kVec2, kVec, false, {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 p0 m m"}, "", ""},
        {kVec4, kVec, false, {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 t102 m m"}, "", ""},
        {kVec, kVec2, false, {"kMov t1 t100 m m", "kMov t2 t101 m m"}, "", ""},
        {kVec4, kMat2, false, {}, "", ""},
        {kMat2, kVec4, false, {}, "", "Cannot convert matrix2 to vector4"},
        {kVec, kMat3, false, {}, "", "Cannot convert vector to matrix3"},
        {kMat, kFloat, true, {}, "", "Cannot convert matrix to float"},
        {kMat,
         kMat2,
         false,
         {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 t104 m m", "kMov t4 t105 m m"},
         "",
         ""},
        {kMat3,
         kMat,
         false,
         {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 t102 m m", "kMov t4 p0 m m", "kMov t5 t103 m m",
          "kMov t6 t104 m m", "kMov t7 t105 m m", "kMov t8 p0 m m", "kMov t9 t106 m m", "kMov t10 t107 m m",
          "kMov t11 t108 m m", "kMov t12 p0 m m", "kMov t13 p0 m m", "kMov t14 p0 m m", "kMov t15 p0 m m",
          "kMov t16 p1 m m"},
         "",
         ""},
        {kInt, kString, false, {}, "", "Cannot convert int to string"},
        {kString, kInt, true, {}, "", "Cannot convert string to int"},
        {kInt | kArr, kInt, false, {}, "", "Cannot convert int[] to int"},
        {kFloat | kArr, kFloat, false, {}, "", "Cannot convert float[] to float"},
        {kInt | kArr, kInt | kArr, false, {}, "", ""},
        {kString, kVoid, false, {}, "", "Cannot convert string to void"},
        {kInt | kArr, kVoid, false, {}, "", "Cannot convert int[] to void"},
        {kVec, kVoid, false, {}, "", ""},
        {kVoid, kFloat, false, {}, "", "Cannot convert void to float"},
        {kVoid, kVoid, false, {}, "", "", Source::VoidValue},
        {kVoid, kFloat, false, {}, "", "Void value used in an expression", Source::VoidValue},
        {kVoid, kVoid | kArr, false, {}, "", "Void value used in an expression", Source::VoidValue},
        {kVoid, kFloat, false, {}, "", "", Source::Invalid},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(std::string(typeName(c.from)) + " to " + std::string(typeName(c.to)));
        // A new rig for each case restarts the numbering at t1 and p0, without which the expected
        // listings would depend on the order of the cases.
        CompilerRig rig;
        const Value v = sourceValue(c);
        const Value r = rig.compiler.convert(v, c.to, {3, 4}, c.explicitCast);
        EXPECT_EQ(rig.code(), c.code);
        EXPECT_EQ(rig.warnings(), c.warning.empty() ? Lines{} : Lines{c.warning});
        EXPECT_EQ(rig.error(), c.error);
        // An invalid source gives an unusable result without a message of its own, whereas a void
        // value used where one is needed does report an error.
        if (!c.error.empty() || c.source == Source::Invalid) {
            EXPECT_FALSE(r.usable());
            continue;
        }
        // Converting to void drops the value: the result is marked void even when the source was a
        // vector in registers, so its type and register are not compared.
        if (c.to == kVoid) {
            EXPECT_TRUE(r.isVoid);
            continue;
        }
        EXPECT_EQ(r.type, c.to);
        EXPECT_FALSE(r.isVoid);
        if (c.code.empty()) {
            EXPECT_EQ(r.reg, 100);  // reinterpreted or first component, no copy
        }
    }
}

TEST(WrangleCompilerConvert, ResizingConstants) {
    CompilerRig rig;
    rig.compiler.convert({kVec, 100, false}, kVec4, {}, false);
    ASSERT_EQ(rig.program.constants.size(), 1u);
    EXPECT_EQ(rig.program.constants[0].bits, 0x3f800000u);  // w = 1
    CompilerRig other;
    other.compiler.convert({kFloat, 100, false}, kMat, {}, false);
    // A scalar becomes a matrix with itself on the diagonal. Of the 16 moves, 4 read the source
    // register 100 and the other 12 read a constant.
    EXPECT_EQ(testing::countKernel(other.program, Kernel::kMov), 16);
    int fromFloat = 0;
    for (const Instr& in : other.program.instrs) {
        fromFloat += in.a == 100;
    }
    EXPECT_EQ(fromFloat, 4);
}

TEST(WrangleCompilerConvert, CostTable) {
    // Identical types cost 0 and -1 marks a pair that has no cost. A narrowing is dearer than a
    // widening: float to int costs 4, int to float 1. The table is not a mirror of convert(),
    // which accepts vector4 to matrix2 although the cost of that pair is -1.
    EXPECT_EQ(Compiler::conversionCost(kInt, kFloat), 1);
    EXPECT_EQ(Compiler::conversionCost(kFloat, kInt), 4);
    EXPECT_EQ(Compiler::conversionCost(kVec, kFloat), 5);
    EXPECT_EQ(Compiler::conversionCost(kVec2, kVec4), 3);
    EXPECT_EQ(Compiler::conversionCost(kInt, kMat), 2);
    EXPECT_EQ(Compiler::conversionCost(kMat2, kMat3), 3);
    EXPECT_EQ(Compiler::conversionCost(kVec4, kMat2), -1);
    EXPECT_EQ(Compiler::conversionCost(kMat, kVec4), -1);
    EXPECT_EQ(Compiler::conversionCost(kInt, kString), -1);
    EXPECT_EQ(Compiler::conversionCost(kInt, kInt | kArr), -1);
    EXPECT_EQ(Compiler::conversionCost(kString, kString), 0);
    EXPECT_EQ(Compiler::conversionCost(kInt | kArr, kInt | kArr), 0);
    EXPECT_EQ(Compiler::conversionCost(kVoid, kInt), -1);
}

struct TruthCase {
    Type type;
    Lines code;
    std::string warning;
    std::string error;
    Source source = Source::Typed;
};

TEST(WrangleCompilerConvert, Truth) {
    // The result is an int in each usable case. A string or an array is judged by its length, so
    // it takes a call first and kIBool on the returned count. A matrix3 is narrowed to its first
    // element, with the usual warning, and the other eight have no influence. A void value gives
    // the message for conditions, not the one convert() uses.
    const std::vector<TruthCase> cases = {
        {kInt, {"kIBool t1 t100 m m"}, "", ""},
        {kFloat, {"kFNe t1 t100 p0 m"}, "", ""},
        {kString, {"Call strLen t1 t100", "kIBool t2 t1 m m"}, "", ""},
        {kVec | kArr, {"Call arrLen t1 t100", "kIBool t2 t1 m m"}, "", ""},
        {kMat3, {"kFNe t1 t100 p0 m"}, "Implicit cast from matrix3 to float. Use explicit cast instead.", ""},
        {kVoid, {}, "", "Invalid condition", Source::VoidValue},
        {kVoid, {}, "", "", Source::Invalid},
    };
    for (const TruthCase& c : cases) {
        SCOPED_TRACE(typeName(c.type));
        CompilerRig rig;
        // sourceValue() reads only the source type and the kind of source, so the remaining fields
        // are fillers.
        const Value v = sourceValue({c.type, kVoid, false, {}, "", "", c.source});
        const Value r = rig.compiler.truth(v, {});
        EXPECT_EQ(rig.code(), c.code);
        EXPECT_EQ(rig.warnings(), c.warning.empty() ? Lines{} : Lines{c.warning});
        EXPECT_EQ(rig.error(), c.error);
        EXPECT_EQ(r.usable(), !c.code.empty());
        if (r.usable()) {
            EXPECT_EQ(r.type, kInt);
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
