/*
 * Checks the code and messages the Compiler produces for operators, without running any of that
 * code. A test hands the compiler in a CompilerRig operands that name made-up registers, then
 * compares the emitted instructions and calls, the result type and the diagnostics with expected
 * ones. The rig collects its output across calls, so temporaries and instructions carry on
 * wherever a test reuses one. Short sequences are compared line by line, long unrolled ones only
 * by the number of instructions per kernel.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_listing.h"
#include "wrangle/compiler/lexer.h"
#include "wrangle/compiler/type_names.h"

namespace zv::wrangle {
namespace {

using testing::CompilerRig;
using testing::countKernel;
using Lines = std::vector<std::string>;
using Value = Compiler::Value;

int op(Tok t) {
    return static_cast<int>(t);
}

// The left operand lives from register 100 on, the right from 200 on; type
// void stands for the void value.
Value operand(Type type, int32_t reg) {
    // The void value has no register, hence -1. It is not the same as a default Value{}: void
    // operands are reported as errors, a default one passes silently. A kMat fills 100 to 115, so
    // the two operands never overlap.
    return type == kVoid ? Value{kVoid, -1, true} : Value{type, reg, false};
}

struct ListingCase {
    Tok op;
    Type a;
    Type b;
    // An instruction line names the kernel, its destination and up to three sources. In these rows
    // p0 is a constant zero, and m fills a position the kernel does not use.
    Lines code;
    Type result;
    // Empty means that no warning may appear, not that warnings are ignored.
    std::string warning = "";
};

TEST(WrangleCompilerOperators, BinaryListings) {
    const std::string vecToFloat = "Implicit cast from vector to float. Use explicit cast instead.";
    // Vectors under '<' shrink to their first component, with a warning, while '==' compares every
    // component and joins the results with kIAnd. '!=' inverts that joined result, so a NaN
    // component makes two vectors unequal. '&&' and '||' get both sides already evaluated and
    // reduce each to a truth value first; a string counts as true when its length is not zero.
    const std::vector<ListingCase> cases = {
        {Tok::Plus, kInt, kInt, {"kIAdd t1 t100 t200 m"}, kInt},
        {Tok::Slash, kInt, kInt, {"kIDiv t1 t100 t200 m"}, kInt},
        {Tok::Percent, kInt, kInt, {"kIMod t1 t100 t200 m"}, kInt},
        {Tok::Plus, kInt, kFloat, {"kI2F t1 t100 m m", "kFAdd t2 t1 t200 m"}, kFloat},
        {Tok::Star,
         kVec,
         kInt,
         {"kI2F t1 t200 m m", "kFMul t2 t100 t1 m", "kFMul t3 t101 t1 m", "kFMul t4 t102 t1 m"},
         kVec},
        {Tok::Slash,
         kFloat,
         kVec,
         {"kFDiv t1 t100 t200 m", "kFDiv t2 t100 t201 m", "kFDiv t3 t100 t202 m"},
         kVec},
        {Tok::Plus,
         kVec2,
         kVec,
         {"kMov t1 t100 m m", "kMov t2 t101 m m", "kMov t3 p0 m m", "kFAdd t4 t1 t200 m",
          "kFAdd t5 t2 t201 m", "kFAdd t6 t3 t202 m"},
         kVec},
        {Tok::Less, kVec, kVec, {"kFLt t1 t100 t200 m"}, kInt, vecToFloat},
        {Tok::GreaterEq, kInt, kInt, {"kIGe t1 t100 t200 m"}, kInt},
        {Tok::LessEq, kInt, kFloat, {"kI2F t1 t100 m m", "kFLe t2 t1 t200 m"}, kInt},
        {Tok::EqEq, kInt, kInt, {"kIEq t1 t100 t200 m"}, kInt},
        {Tok::NotEq,
         kVec2,
         kVec2,
         {"kFEq t1 t100 t200 m", "kFEq t2 t101 t201 m", "kIAnd t1 t1 t2 m", "kINot t1 t1 m m"},
         kInt},
        {Tok::EqEq,
         kVec2,
         kInt,
         {"kI2F t1 t200 m m", "kMov t2 t1 m m", "kMov t3 t1 m m", "kFEq t4 t100 t2 m", "kFEq t5 t101 t3 m",
          "kIAnd t4 t4 t5 m"},
         kInt},
        {Tok::Plus, kString, kString, {"Call strConcat t1 t100 t200"}, kString},
        {Tok::Less, kString, kString, {"Call strCompare t1 t100 t200"}, kInt},
        {Tok::Amp,
         kFloat,
         kInt,
         {"kF2I t1 t100 m m", "kIAnd t2 t1 t200 m"},
         kInt,
         "Implicit cast from float to int. Use explicit cast instead."},
        {Tok::ShiftRight, kInt, kInt, {"kIShr t1 t100 t200 m"}, kInt},
        {Tok::AndAnd, kFloat, kFloat, {"kFNe t1 t100 p0 m", "kFNe t2 t200 p0 m", "kIAnd t3 t1 t2 m"}, kInt},
        {Tok::OrOr,
         kInt,
         kString,
         {"kIBool t1 t100 m m", "Call strLen t2 t200", "kIBool t3 t2 m m", "kIOr t4 t1 t3 m"},
         kInt},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(std::string(tokenName(c.op)) + " " + std::string(typeName(c.a)) + " " +
                     std::string(typeName(c.b)));
        // A fresh rig restarts the temporaries at t1, which the expected lines rely on.
        CompilerRig rig;
        const Value r = rig.compiler.binary(op(c.op), operand(c.a, 100), operand(c.b, 200), {2, 5});
        EXPECT_EQ(rig.code(), c.code);
        EXPECT_EQ(rig.error(), "");
        EXPECT_EQ(r.type, c.result);
        EXPECT_EQ(rig.warnings(), c.warning.empty() ? Lines{} : Lines{c.warning});
    }
}

// The six comparisons share one runtime function and differ only in the number kept in cls.
// Listings do not show that number, so a mix-up of two modes would pass BinaryListings.
TEST(WrangleCompilerOperators, StringCompareModes) {
    const std::pair<Tok, int> modes[] = {{Tok::EqEq, 0},   {Tok::NotEq, 1},   {Tok::Less, 2},
                                         {Tok::LessEq, 3}, {Tok::Greater, 4}, {Tok::GreaterEq, 5}};
    for (const auto& [tok, mode] : modes) {
        CompilerRig rig;
        rig.compiler.binary(op(tok), operand(kString, 100), operand(kString, 200), {});
        ASSERT_EQ(rig.program.calls.size(), 1u);
        EXPECT_EQ(rig.program.calls[0].cls, mode);
        EXPECT_EQ(rig.program.calls[0].fn, &rt::strCompare);
    }
}

struct CountCase {
    Tok op;
    Type a;
    Type b;
    std::vector<std::pair<Kernel, int>> counts;
    // Catches kernels that counts leaves out: any extra instruction makes the total wrong.
    size_t total;
    Type result;
};

TEST(WrangleCompilerOperators, UnrolledCounts) {
    // A product element is one kFMul plus kFMadd steps: matrix times matrix has 16 elements of 1 +
    // 3, so 64. A vector times a 4x4 matrix takes w as 1 and adds the last row with three kFAdd,
    // whereas a vector4 multiplies that row by its own w. Comparing a matrix3 with an int converts
    // once, copies to nine registers, compares nine pairs and joins them: 1 + 9 + 9 + 8 = 27.
    const std::vector<CountCase> cases = {
        {Tok::Star, kMat, kMat, {{Kernel::kFMul, 16}, {Kernel::kFMadd, 48}}, 64, kMat},
        {Tok::Star, kMat3, kMat3, {{Kernel::kFMul, 9}, {Kernel::kFMadd, 18}}, 27, kMat3},
        {Tok::Star, kVec, kMat, {{Kernel::kFMul, 3}, {Kernel::kFMadd, 6}, {Kernel::kFAdd, 3}}, 12, kVec},
        {Tok::Star, kMat, kVec, {{Kernel::kFMul, 3}, {Kernel::kFMadd, 6}, {Kernel::kFAdd, 3}}, 12, kVec},
        {Tok::Star, kVec, kMat3, {{Kernel::kFMul, 3}, {Kernel::kFMadd, 6}}, 9, kVec},
        {Tok::Star, kVec4, kMat, {{Kernel::kFMul, 4}, {Kernel::kFMadd, 12}}, 16, kVec4},
        {Tok::Plus, kMat3, kMat3, {{Kernel::kFAdd, 9}}, 9, kMat3},
        {Tok::Minus, kMat3, kMat3, {{Kernel::kFSub, 9}}, 9, kMat3},
        {Tok::Plus, kMat3, kInt, {{Kernel::kI2F, 1}, {Kernel::kFAdd, 9}}, 10, kMat3},
        {Tok::Slash, kMat2, kInt, {{Kernel::kI2F, 1}, {Kernel::kFDiv, 4}}, 5, kMat2},
        {Tok::EqEq,
         kMat3,
         kInt,
         {{Kernel::kI2F, 1}, {Kernel::kMov, 9}, {Kernel::kFEq, 9}, {Kernel::kIAnd, 8}},
         27,
         kInt},
        {Tok::EqEq, kVec, kVec, {{Kernel::kFEq, 3}, {Kernel::kIAnd, 2}}, 5, kInt},
        {Tok::NotEq, kVec, kVec, {{Kernel::kFEq, 3}, {Kernel::kIAnd, 2}, {Kernel::kINot, 1}}, 6, kInt},
        {Tok::Plus, kVec, kVec4, {{Kernel::kMov, 4}, {Kernel::kFAdd, 4}}, 8, kVec4},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(std::string(tokenName(c.op)) + " " + std::string(typeName(c.a)) + " " +
                     std::string(typeName(c.b)));
        CompilerRig rig;
        const Value r = rig.compiler.binary(op(c.op), operand(c.a, 100), operand(c.b, 200), {});
        for (const auto& [kernel, count] : c.counts) {
            EXPECT_EQ(countKernel(rig.program, kernel), count)
                << testing::kernelName(static_cast<uint16_t>(kernel));
        }
        EXPECT_EQ(rig.program.instrs.size(), c.total);
        EXPECT_EQ(r.type, c.result);
        EXPECT_EQ(rig.error(), "");
    }
}

// Both calls place the vector at 100 and the matrix at 200 and swap only the argument order, so
// equal listings show that the side of the matrix makes no difference.
TEST(WrangleCompilerOperators, MatrixTimesVectorEqualsVectorTimesMatrix) {
    CompilerRig left, right;
    left.compiler.binary(op(Tok::Star), operand(kVec, 100), operand(kMat, 200), {});
    right.compiler.binary(op(Tok::Star), operand(kMat, 200), operand(kVec, 100), {});
    EXPECT_EQ(left.code(), right.code());
    // Rows are four registers wide, so 214 is 200 + 3 * 4 + 2, the z entry of that row.
    EXPECT_EQ(left.code().back(), "kFAdd t3 t3 t214 m");  // row 3 is the translation
}

struct OperatorErrorCase {
    Tok op;
    Type a;
    Type b;
    std::string error;
};

TEST(WrangleCompilerOperators, BinaryErrors) {
    // The operator and both types decide the text. Void beside a scalar or another void is
    // reported as a void value, but beside a vector as invalid operands. Comparisons and '&' try
    // to convert a matrix and name the conversion that failed, where '+' names both types.
    const std::vector<OperatorErrorCase> cases = {
        {Tok::Slash, kMat2, kMat2, "Invalid matrix operation"},
        {Tok::Percent, kMat, kMat, "Invalid matrix operation"},
        {Tok::Star, kMat2, kMat3, "Matrix sizes differ"},
        {Tok::Plus, kMat2, kMat3, "Invalid operands of '+': matrix2 and matrix3"},
        {Tok::Plus, kVec, kMat3, "Invalid operands of '+': vector and matrix3"},
        {Tok::Star, kVec2, kMat, "Vector size does not match the matrix size"},
        {Tok::Minus, kString, kString, "Invalid string operator '-'"},
        {Tok::Plus, kString, kInt, "Invalid operands for a string operation: string and int"},
        {Tok::Plus, kInt, kString, "Invalid operands for a string operation: int and string"},
        {Tok::Plus, kInt, kInt | kArr, "Invalid operands of '+': int and int[]"},
        {Tok::Star, kFloat | kArr, kInt, "Invalid operands of '*': float[] and int"},
        {Tok::Amp, kMat3, kInt, "Cannot convert matrix3 to int"},
        {Tok::Less, kMat2, kFloat, "Cannot convert matrix2 to float"},
        {Tok::EqEq, kVec, kMat3, "Cannot convert matrix3 to vector"},
        {Tok::Plus, kVoid, kInt, "Void value used in an expression"},
        {Tok::Star, kFloat, kVoid, "Void value used in an expression"},
        {Tok::Minus, kVoid, kVoid, "Void value used in an expression"},
        {Tok::Plus, kVoid, kVec, "Invalid operands of '+': void and vector"},
        {Tok::Less, kVoid, kInt, "Void value used in an expression"},
        {Tok::Assign, kInt, kInt, "Invalid binary operator '='"},
    };
    for (const OperatorErrorCase& c : cases) {
        SCOPED_TRACE(c.error);
        CompilerRig rig;
        const Value r = rig.compiler.binary(op(c.op), operand(c.a, 100), operand(c.b, 200), {4, 9});
        EXPECT_FALSE(r.usable());
        ASSERT_EQ(rig.diagnostics.size(), 1u);
        EXPECT_EQ(rig.diagnostics[0].message, c.error);
        EXPECT_EQ(rig.diagnostics[0].loc.line, 4);
        EXPECT_EQ(rig.diagnostics[0].loc.column, 9);
    }
}

// Unusable operands yield an unusable result with no message and no code, so one mistake inside a
// larger expression is not reported again at each operator around it.
TEST(WrangleCompilerOperators, InvalidOperandsGiveNoFurtherMessage) {
    CompilerRig rig;
    EXPECT_FALSE(rig.compiler.binary(op(Tok::Plus), Value{}, operand(kString, 200), {}).usable());
    EXPECT_FALSE(rig.compiler.unary(op(Tok::Minus), Value{}, {}).usable());
    EXPECT_FALSE(rig.compiler.matMul(operand(kMat, 100), Value{}, {}).usable());
    EXPECT_TRUE(rig.diagnostics.empty());
    EXPECT_TRUE(rig.code().empty());
}

// The calls share one rig, so temporaries run on: the matrix takes t1 to t9, the int operators t10
// and t11, the string test t12 to t14. Inserting a call that needs a temporary shifts the names
// expected after it.
TEST(WrangleCompilerOperators, Unary) {
    CompilerRig rig;
    Compiler& c = rig.compiler;
    const Value neg = c.unary(op(Tok::Minus), operand(kMat3, 100), {});
    EXPECT_EQ(countKernel(rig.program, Kernel::kFNeg), 9);
    EXPECT_EQ(neg.type, kMat3);
    const size_t ints = rig.program.instrs.size();
    c.unary(op(Tok::Minus), operand(kInt, 100), {});
    c.unary(op(Tok::Tilde), operand(kInt, 100), {});
    EXPECT_EQ(rig.code(ints), (Lines{"kINeg t10 t100 m m", "kIBNot t11 t100 m m"}));
    const size_t strings = rig.program.instrs.size();
    // Unary plus hands back its operand, register included, and emits nothing; the listing below
    // starts before this call and would show any instruction.
    const Value same = c.unary(op(Tok::Plus), operand(kString, 100), {});
    EXPECT_EQ(same.reg, 100);
    EXPECT_EQ(same.type, kString);
    const Value notString = c.unary(op(Tok::Not), operand(kString, 100), {});
    EXPECT_EQ(rig.code(strings), (Lines{"Call strLen t12 t100", "kIBool t13 t12 m m", "kINot t14 t13 m m"}));
    EXPECT_EQ(notString.type, kInt);

    const std::vector<std::pair<Value, std::string>> errors = {
        {operand(kString, 100), "Invalid operand of unary '-'"},
        {operand(kInt | kArr, 100), "Invalid operand of unary '-'"},
    };
    for (const auto& [v, message] : errors) {
        CompilerRig bad;
        EXPECT_FALSE(bad.compiler.unary(op(Tok::Minus), v, {}).usable());
        EXPECT_EQ(bad.error(), message);
    }
    // Unlike binary '&', which casts a float with a warning, '~' refuses it.
    CompilerRig tilde;
    EXPECT_FALSE(tilde.compiler.unary(op(Tok::Tilde), operand(kFloat, 100), {}).usable());
    EXPECT_EQ(tilde.error(), "Operator '~' requires an int");
    CompilerRig other;
    EXPECT_FALSE(other.compiler.unary(op(Tok::Star), operand(kFloat, 100), {}).usable());
    EXPECT_EQ(other.error(), "Invalid unary operator");
}

// The first pair starts the sum with kFMul and the rest accumulate into the same t1. A matrix3 is
// treated as nine components, giving 1 kFMul and 8 kFMadd.
TEST(WrangleCompilerOperators, DotSumsEveryRegister) {
    CompilerRig rig;
    const Value d = rig.compiler.dot(operand(kVec, 100), operand(kVec, 200));
    EXPECT_EQ(rig.code(),
              (Lines{"kFMul t1 t100 t200 m", "kFMadd t1 t101 t201 t1", "kFMadd t1 t102 t202 t1"}));
    EXPECT_EQ(d.type, kFloat);
    CompilerRig matrix;
    matrix.compiler.dot(operand(kMat3, 100), operand(kMat3, 200));
    EXPECT_EQ(countKernel(matrix.program, Kernel::kFMadd), 8);
}

}  // namespace
}  // namespace zv::wrangle
