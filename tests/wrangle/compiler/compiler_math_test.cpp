/*
 * Checks the math builtins on two levels. CallRig drives the compiler on one call expression and
 * keeps the resulting value, so result types, messages and the amount of emitted code can be
 * examined without running anything. SnippetRun compiles a whole snippet, runs it on a number of
 * lanes and reads attributes back, which checks the computed numbers. There the order is: compile,
 * set the inputs, run, read.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "wrangle/compiler/compile_rig.h"
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/parser.h"
#include "wrangle/compiler/type_names.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;
using Floats = std::vector<float>;

// Variables that the calls below use.
constexpr const char* kDecls =
    "vector v; vector2 w; matrix3 m; float fa[]; int ia[]; vector va[]; string sa[]; ";

// Compiles the declarations, then one call expression with an expected
// type, and keeps its value.
struct CallRig {
    // Parses the declarations and the call as one source, compiles the statements before the last
    // one as usual, and compiles the last as a bare expression so that its Value can be kept.
    // After a parse error value stays as it was built by default.
    explicit CallRig(const std::string& call, Type expected = kVoid) {
        ParseError parseError;
        if (!parse(kDecls + call + ";", ast, parseError)) {
            // A constructor cannot use gtest's fatal ASSERT macros, hence a recorded failure and
            // an explicit return.
            ADD_FAILURE() << parseError.message;
            return;
        }
        compiler.ast = &ast;
        // Opens the scope that the declared variables go into, so it has to come before the first
        // declaration.
        compiler.pushScope();
        // The condition i + 1 < size() stops before the call and, unlike size() - 1, does not wrap
        // round for an empty body.
        for (size_t i = 0; i + 1 < ast.body.size(); ++i) {
            compiler.stmt(ast.body[i]);
        }
        value = compiler.expr(ast.body.back()->expr, expected);
    }

    std::string error() const { return diagnostics.empty() ? "" : diagnostics.front().message; }

    Ast ast;
    Program program;
    CompileOptions options;
    std::vector<Diagnostic> diagnostics;
    // Declared after the program, options and diagnostics it is built from, since members are
    // initialised in declaration order.
    Compiler compiler{program, options, diagnostics};
    Compiler::Value value;
};

// A valid call with the type it must give, and a call that must be refused. Despite its name,
// wrongCount can also hold a wrong type, as in min("a", 1).
struct Row {
    std::string call;
    Type result;
    std::string wrongCount;
    // The type the context asks for, with kVoid for none. The cos({1, 2, 3}) row sets it so that
    // the literal is taken as a vector.
    Type expected = kVoid;
};

// Int arguments can keep an int result, as in min(1, 2), while a wider argument widens it: min(1,
// 2.5) is a float and min(1.0, v, 2) a vector. Averages leave the ints, sums do not: avg(ia) is a
// float, sum(ia) an int.
TEST(WrangleMathBuiltins, EveryNameTypesItsResultAndChecksItsCount) {
    const std::vector<Row> rows = {
        {"floor(2.5)", kFloat, "floor()"},
        {"ceil(v)", kVec, "ceil(1, 2)"},
        {"frac(1)", kFloat, "frac()"},
        {"rint(w)", kVec2, "rint(1, 2)"},
        {"trunc(m)", kMat3, "trunc()"},
        {"sqrt(2)", kFloat, "sqrt(1, 2)"},
        {"exp(v)", kVec, "exp()"},
        {"log(1)", kFloat, "log(1, 2)"},
        {"log10(1)", kFloat, "log10()"},
        {"sin(1)", kFloat, "sin(1, 2)"},
        {"cos({1, 2, 3})", kVec, "cos()", kVec},
        {"tan(1)", kFloat, "tan(1, 2)"},
        {"asin(1)", kFloat, "asin()"},
        {"acos(w)", kVec2, "acos(1, 2)"},
        {"sinh(1)", kFloat, "sinh()"},
        {"cosh(1)", kFloat, "cosh(1, 2)"},
        {"tanh(v)", kVec, "tanh()"},
        {"abs(-3)", kInt, "abs()"},
        {"abs(m)", kMat3, "abs(1, 2)"},
        {"sign(-3)", kInt, "sign()"},
        {"sign(w)", kVec2, "sign(1, 2)"},
        {"radians(90)", kFloat, "radians()"},
        {"degrees(v)", kVec, "degrees(1, 2)"},
        {"isnan(1.0)", kInt, "isnan()"},
        {"isfinite(v)", kInt, "isfinite(1, 2)"},
        {"atan(1)", kFloat, "atan2(1)"},
        {"atan(v, 1)", kVec, "atan2(1, 2, 3)"},
        {"atan2(1.0, v)", kVec, "atan2()"},
        {"pow(v, 2.0)", kVec, "pow(1)"},
        {"pow(2.0, v)", kVec, "pow(1, 2, 3)"},
        {"min(1, 2)", kInt, "min()"},
        {"min(1, 2.5)", kFloat, "min(1)"},
        {"min(1.0, v, 2)", kVec, "min(\"a\", 1)"},
        {"max(fa)", kFloat, "max()"},
        {"max(va)", kVec, "max(sa)"},
        {"min(ia)", kInt, "min(ia, 1)"},
        {"clamp(5, 0, 3)", kInt, "clamp(1, 2)"},
        {"clamp(v, 0, 1)", kVec, "clamp(1, 2, 3, 4)"},
        {"clamp(1, 0.5, 2)", kFloat, "clamp(\"a\", 0, 1)"},
        {"lerp(0.0, v, 0.5)", kVec, "lerp(1, 2)"},
        {"lerp(w, 1, 0.5)", kVec2, "lerp(\"a\", 1, 2)"},
        {"fit(1, 0, 2, 0, 1)", kFloat, "fit(1, 2, 3)"},
        {"fit(1, 0, 2, v, 1)", kVec, "fit(fa, 0, 1, 0, 1)"},
        {"efit(w, 0, 1, 0, 1)", kVec2, "efit(1, 2, 3, 4)"},
        {"fit01(1, 0, v)", kVec, "fit01(1, 2)"},
        {"fit10(1, 0, 1)", kFloat, "fit10(1, 2, 3, 4)"},
        {"fit11(m, 0, 1)", kMat3, "fit11()"},
        {"smooth(0, 1, v)", kVec, "smooth(0, 1)"},
        {"smooth(0, 1, 0.5, 7)", kFloat, "smooth(0, 1, 2, 3, 4)"},
        {"dot(v, v)", kFloat, "dot(w, v)"},
        {"dot(w, w)", kFloat, "dot(1.0, 2.0)"},
        {"length(v)", kFloat, "length()"},
        {"length(-2)", kFloat, "length(m)"},
        {"length2(w)", kFloat, "length2(fa)"},
        {"normalize(v)", kVec, "normalize(1, 2)"},
        {"normalize(-2)", kFloat, "normalize(m)"},
        {"distance(1, 4)", kFloat, "distance(w, v)"},
        {"distance(v, 0)", kFloat, "distance(1)"},
        {"distance2(m, m)", kFloat, "distance2(m, 1)"},
        {"cross(v, {0, 1, 0})", kVec, "cross(v)"},
        {"reflect(v, v)", kVec, "reflect(v, v, v)"},
        {"avg(v)", kFloat, "avg()"},
        {"avg(2.0)", kFloat, "avg(\"a\", 1)"},
        {"avg(v, 1, 2)", kVec, "avg(m)"},
        {"avg(1, 2)", kFloat, "avg(sa)"},
        {"avg(ia)", kFloat, "avg(v, fa)"},
        {"sum(w)", kFloat, "sum(1, 2)"},
        {"sum(ia)", kInt, "sum()"},
        {"sum(va)", kVec, "sum(m)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        CallRig valid(row.call, row.expected);
        // An unusable value ends the test with the compiler's message before its type is looked
        // at.
        ASSERT_TRUE(valid.value.usable()) << valid.error();
        EXPECT_FALSE(valid.value.isVoid);
        EXPECT_EQ(valid.value.type, row.result);
        CallRig wrong(row.wrongCount);
        EXPECT_FALSE(wrong.value.usable());
        // Cuts the name off before the first parenthesis, so clamp(1, 2) must be reported as
        // clamp. The name comes from the refused call because it can differ from the valid one, as
        // with atan2(1) beside atan(1).
        const std::string name = row.wrongCount.substr(0, row.wrongCount.find('('));
        EXPECT_EQ(wrong.error(), "Invalid arguments for function " + name + "()");
    }
}

// Some bad arguments give the generic message, while a failed conversion or an undefined variable
// reports itself. In clamp(v, m, 1) the first argument sets the type to vector, so the matrix is
// what cannot be converted.
TEST(WrangleMathBuiltins, ArgumentErrorsKeepTheirOwnMessage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sin(\"a\")", "Invalid arguments for function sin()"},
        {"sin(ia)", "Invalid arguments for function sin()"},
        {"abs(\"a\")", "Invalid arguments for function abs()"},
        {"pow(w, v)", "Invalid arguments for function pow()"},
        {"clamp(v, m, 1)", "Cannot convert matrix3 to vector"},
        {"fit(1, 0, 1, 0, \"a\")", "Cannot convert string to float"},
        {"sin(nothing)", "Undefined variable 'nothing'"},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        CallRig rig(call);
        EXPECT_FALSE(rig.value.usable());
        // One diagnostic exactly: the generic message must not follow the specific one.
        ASSERT_EQ(rig.diagnostics.size(), 1u);
        EXPECT_EQ(rig.error(), message);
    }
}

// The average of a single float is that float, so the value must come back in the very register of
// the constant.
TEST(WrangleMathBuiltins, AvgOfAFloatEmitsNoCode) {
    CallRig rig("avg(2.0)");
    // Both rigs compile the same declarations first, so equal totals mean that avg() added no
    // instruction.
    const size_t before = rig.program.instrs.size();
    CallRig same("2.0");
    EXPECT_EQ(before, same.program.instrs.size());
    EXPECT_EQ(rig.value.reg, same.value.reg);
}

struct Reduction {
    std::string source;
    // Picks the reduction: 0 is the sum, 1 the minimum, 2 the maximum and 3 the average.
    int32_t cls;
    Type result;
    Type array;
    float value;
};

// The call takes the result first and the array second, and the result type can differ from the
// element type: the average of the ints 1 and 2 is the float 1.5. The vector row averages {1, 2,
// 3} and {3, 4, 5} to {2, 3, 4} and checks y, which is 3.
TEST(WrangleMathBuiltins, ArrayReductionsCallTheRuntime) {
    const std::vector<Reduction> cases = {
        {"float a[] = {1, 3, 2}; f@r = max(a);", 2, kFloat, kFloat | kArr, 3},
        {"float a[] = {1, 3, 2}; f@r = min(a);", 1, kFloat, kFloat | kArr, 1},
        {"int a[] = {1, 2}; f@r = avg(a);", 3, kFloat, kInt | kArr, 1.5f},
        {"float a[] = {1, 2.5}; f@r = sum(a);", 0, kFloat, kFloat | kArr, 3.5f},
        {"vector a[] = {{1, 2, 3}, {3, 4, 5}}; vector m = avg(a); f@r = m.y;", 3, kVec, kVec | kArr, 3},
    };
    for (const Reduction& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const CallDesc* reduce = nullptr;
        // The program can hold other runtime calls as well, so the reduction is picked by its
        // function.
        for (const CallDesc& call : run.program().calls) {
            reduce = call.fn == rt::arrReduce ? &call : reduce;
        }
        ASSERT_NE(reduce, nullptr);
        EXPECT_EQ(reduce->cls, c.cls);
        EXPECT_EQ(reduce->types, (std::vector<Type>{c.result, c.array}));
        ASSERT_EQ(reduce->regs.size(), 2u);
        // The result must not land in the register of the array it is computed from.
        EXPECT_NE(reduce->regs[0], reduce->regs[1]);
        // A reduction has no attribute name, so both name fields stay unset.
        EXPECT_EQ(reduce->nameIsOperand, 0);
        EXPECT_TRUE(reduce->name.empty());
        run.run(1);
        EXPECT_FLOAT_EQ(run.getFloat("r", 0), c.value);
    }
    // Checked apart from the table because this result is read back as an int: 4 + 2 = 6.
    SnippetRun ints("int a[] = {4, 2}; i@r = sum(a);");
    ASSERT_TRUE(ints.ok()) << ints.error();
    ints.run(1);
    EXPECT_EQ(ints.getInt("r", 0), 6);
}

struct FloatCase {
    std::string expr;
    float value;
};

// smooth follows t * t * (3 - 2 * t): t = 0.25 gives 0.0625 * 2.5 = 0.15625, and a fourth argument
// of 9 leaves that unchanged. fit clamps and efit does not, so input 2 on the range 0 to 1 gives
// 10 and 20. A falling range works too: fit(3, 4, 2, 0, 10) has t = (3 - 4) / (2 - 4) = 0.5 and
// gives 5.
TEST(WrangleMathBuiltins, ScalarValuesOnTheExecutor) {
    const std::vector<FloatCase> cases = {
        {"smooth(0, 1, 0.5)", 0.5f},
        {"smooth(0, 1, 0.25)", 0.15625f},
        {"smooth(0, 1, 0.25, 9)", 0.15625f},
        {"smooth(2, 4, 5)", 1.0f},
        {"fit(0.5, 0, 1, 10, 20)", 15.0f},
        {"fit(2, 0, 1, 0, 10)", 10.0f},
        {"fit(3, 4, 2, 0, 10)", 5.0f},
        {"efit(2, 0, 1, 0, 10)", 20.0f},
        {"fit01(2, 0, 10)", 10.0f},
        {"fit01(0.25, 0, 10)", 2.5f},
        {"fit10(0.25, 0, 10)", 7.5f},
        {"fit11(0, 0, 10)", 5.0f},
        {"length(-2.0)", 2.0f},
        {"length({3, 4, 0})", 5.0f},
        {"length2({3, 4, 0})", 25.0f},
        {"normalize(-2.0)", -1.0f},
        {"distance(1, 4)", 3.0f},
        {"distance({1, 1, 1}, {1, 4, 5})", 5.0f},
        {"distance2(1, 4)", 9.0f},
        {"dot({1, 2, 3}, {4, 5, 6})", 32.0f},
        {"sum({1, 2, 3})", 6.0f},
        {"avg({1, 2, 3, 6})", 3.0f},
        {"avg(1, 2, 6)", 3.0f},
        {"lerp(2, 4, 0.25)", 2.5f},
        {"clamp(5.5, 0, 3)", 3.0f},
        {"min(4, 2.5, 3)", 2.5f},
        {"max(1, 2.5, 7)", 7.0f},
        {"pow(2, 3)", 8.0f},
        {"atan(1, 1)", 0.78539819f},
        {"degrees(radians(30))", 30.0f},
        {"floor(-1.5) + ceil(1.2)", 0.0f},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.expr);
        SnippetRun run("f@r = " + c.expr + ";");
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(1);
        // Results of pow, atan or the angle conversions need not match to the last bit, so a
        // tolerance is used.
        EXPECT_NEAR(run.getFloat("r", 0), c.value, 1e-5f);
    }
}

// efit(1, 2, 2, 5, 10) divides 1 - 2 by 2 - 2. The expected 5 is 5 + 0 * (10 - 5), so float
// division must yield 0 for a zero divisor. fit divides 1 by 0 and shows the same: an infinite t
// would be clamped to 1 and give 10.
TEST(WrangleMathBuiltins, FitOfAnEmptyRangeGivesTheDivisionKernelsResult) {
    // No guard: t = 0 / 0 is the float division's result for a zero divisor.
    SnippetRun run("f@r = efit(1, 2, 2, 5, 10); f@s = fit(3, 2, 2, 5, 10);");
    ASSERT_TRUE(run.ok()) << run.error();
    run.run(1);
    EXPECT_FLOAT_EQ(run.getFloat("r", 0), 5.0f);
    EXPECT_FLOAT_EQ(run.getFloat("s", 0), 5.0f);
}

// isfinite is not the opposite of isnan: infinity is neither NaN nor finite, so its lane expects 0
// from both.
TEST(WrangleMathBuiltins, NanAndInfinityTests) {
    SnippetRun run("i@nan = isnan(f@x); i@finite = isfinite(f@x);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Floats xs = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.5f};
    for (int lane = 0; lane < 3; ++lane) {
        run.setFloat("x", lane, xs[lane]);
    }
    run.run(3);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {0, 0}, {0, 1}};
    for (int lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(run.getInt("nan", lane), expected[lane].first) << lane;
        EXPECT_EQ(run.getInt("finite", lane), expected[lane].second) << lane;
    }
}

// Int arguments with the result stored in an int attribute. clamp is tried past both ends of its
// range, and sign(0) is 0, neither 1 nor -1.
TEST(WrangleMathBuiltins, IntResultsOnTheExecutor) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"abs(-3)", 3},         {"abs(4)", 4},       {"sign(-3)", -1},
        {"sign(0)", 0},         {"sign(7)", 1},      {"clamp(5, 0, 3)", 3},
        {"clamp(-2, 0, 3)", 0}, {"min(4, 2, 3)", 2}, {"max(4, 9, 3)", 9},
    };
    for (const auto& [expr, value] : cases) {
        SCOPED_TRACE(expr);
        SnippetRun run("i@r = " + expr + ";");
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(1);
        EXPECT_EQ(run.getInt("r", 0), value);
    }
}

struct VectorCase {
    std::string source;  // sets r
    Floats value;
};

// A scalar mixed with a vector serves every component, on either side: pow(2.0, {1, 2, 3}) gives
// {2, 4, 8}. reflect is v - 2 * dot(v, n) * n; for {1, -1, 0} and {0, 1, 0} the dot product is -1,
// which gives {1, 1, 0}.
TEST(WrangleMathBuiltins, VectorValuesOnTheExecutor) {
    const std::vector<VectorCase> cases = {
        {"v@r = normalize({3, 0, 4});", {0.6f, 0, 0.8f}},
        {"v@r = cross({1, 0, 0}, {0, 1, 0});", {0, 0, 1}},
        {"v@r = cross({1, 2, 3}, {4, 5, 6});", {-3, 6, -3}},
        {"v@r = reflect({1, -1, 0}, {0, 1, 0});", {1, 1, 0}},
        {"v@r = reflect({1, 2, 3}, {0, 0, 1});", {1, 2, -3}},
        {"v@r = lerp(0.0, {2, 4, 6}, 0.5);", {1, 2, 3}},
        {"v@r = clamp({-1, 0.5, 2}, 0, 1);", {0, 0.5f, 1}},
        {"v@r = min(1.0, {0, 2, 3});", {0, 1, 1}},
        {"v@r = max({0, 2, 3}, {1, 1, 4});", {1, 2, 4}},
        {"v@r = pow({1, 2, 3}, 2.0);", {1, 4, 9}},
        {"v@r = pow(2.0, {1, 2, 3});", {2, 4, 8}},
        {"v@r = abs({-1, 2, -3});", {1, 2, 3}},
        {"v@r = sign({-4, 0, 2});", {-1, 0, 1}},
        {"v@r = fit01(0.5, {0, 0, 0}, {2, 4, 6});", {1, 2, 3}},
        {"v@r = fit({1, 2, 3}, 0, 4, 0, 8);", {2, 4, 6}},
        {"v@r = smooth(0, 1, {0, 0.5, 1});", {0, 0.5f, 1}},
        {"v@r = avg({1, 2, 3}, {3, 4, 5});", {2, 3, 4}},
        // A scalar operand serves every element of a matrix.
        {"matrix2 a = {0, 2, 4, 6}; matrix2 z = 0; 2@r = lerp(z, a, 0.5);", {0, 1, 2, 3}},
        {"matrix2 a = {2, -1, 0.5, 3}; 2@r = clamp(a, 0, 1);", {1, 0, 0.5f, 1}},
        {"matrix2 a = {0, 1, 2, 4}; 2@r = fit(a, 0, 4, 0, 1);", {0, 0.25f, 0.5f, 1}},
        {"matrix2 a = {1, 2, 3, 4}; 2@r = pow(a, 2.0);", {1, 4, 9, 16}},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(1);
        const Floats r = run.getFloats("r", 0);
        // The loop indexes both lists, so their sizes must agree first: 3 values for a vector, 4
        // for a matrix2.
        ASSERT_EQ(r.size(), c.value.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_NEAR(r[i], c.value[i], 1e-5f) << "component " << i;
        }
    }
}

// Lanes get different inputs, so a value taken from the wrong lane shows up in r. In the last lane
// x = 3 lies past the range end 2 and is clamped to 20.
TEST(WrangleMathBuiltins, LanesComputeIndependently) {
    SnippetRun run("f@r = fit(f@x, 0, 2, 10, 20); v@n = normalize(@P);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Floats xs = {0, 1, 2, 3};
    for (int lane = 0; lane < 4; ++lane) {
        run.setFloat("x", lane, xs[lane]);
        // Adding 1 keeps P from having zero length in lane 0, so each lane normalizes to {0, 1,
        // 0}.
        run.setFloats("P", lane, {0, xs[lane] + 1, 0});
    }
    run.run(4);
    const Floats expected = {10, 15, 20, 20};
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_FLOAT_EQ(run.getFloat("r", lane), expected[lane]);
        EXPECT_EQ(run.getFloats("n", lane), (Floats{0, 1, 0}));
    }
}

}  // namespace
}  // namespace zv::wrangle
