#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;
using Floats = std::vector<float>;

// Variables of every shape the builtins take.
const std::string kVariables =
    "vector v = {1, 2, 3}; vector4 q = {0, 0, 0, 1}; matrix2 m2 = 1; matrix3 m3 = 1; matrix m = 1; "
    "float f = 1; int i = 1; float arr[] = {1}; ";

std::string failureOf(const std::string& source) {
    SnippetRun run(kVariables + source);
    EXPECT_FALSE(run.ok()) << source;
    return run.error();
}

struct TypeCase {
    std::string call;
    std::string type;  // "void" for the void value
};

// The result's type shows in the failed conversion to a string.
TEST(WrangleAlgebra, ResultTypes) {
    const std::vector<TypeCase> cases = {
        {"set(1, 2)", "vector2"},       {"set(1)", "float"},
        {"set(v, 1.0)", "vector4"},     {"set(1, 2, 3, 4, 5, 6, 7, 8, 9)", "matrix3"},
        {"set(q, q, q, q)", "matrix"},  {"getcomp(v, 1)", "float"},
        {"getcomp(v, i)", "float"},     {"getcomp(m, 1, 2)", "float"},
        {"setcomp(v, 1, 0)", "void"},   {"ident()", "matrix"},
        {"transpose(m3)", "matrix3"},   {"determinant(m)", "float"},
        {"invert(m2)", "matrix2"},      {"invert(2)", "float"},
        {"translate(m, v)", "void"},    {"scale(m3, v)", "void"},
        {"rotate(m, 1, v)", "void"},    {"quaternion(1, v)", "vector4"},
        {"qmultiply(q, q)", "vector4"}, {"qrotate(q, v)", "vector"},
        {"qconvert(q)", "matrix3"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string expected =
            c.type == "void" ? "Void value used in an expression" : "Cannot convert " + c.type + " to string";
        EXPECT_EQ(failureOf("string s = " + c.call + ";"), expected);
    }
}

TEST(WrangleAlgebra, WrongArgumentCounts) {
    const std::vector<std::string> calls = {
        "set(1, 2, 3, 4, 5)", "getcomp(v)",       "getcomp(v, 0, 0, 0)", "setcomp(v, 1)",
        "ident(1)",           "transpose()",      "determinant(m, m)",   "invert()",
        "translate(m)",       "scale(m, v, v)",   "rotate(m, 1)",        "quaternion(1)",
        "qmultiply(q)",       "qrotate(q, v, v)", "qconvert()",
    };
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        const std::string name = call.substr(0, call.find('('));
        EXPECT_EQ(failureOf(call + ";"), "Invalid arguments for function " + name + "()");
    }
}

TEST(WrangleAlgebra, ArgumentFailures) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set();", "Invalid arguments for function set()"},
        {"set(\"a\");", "Invalid arguments for function set()"},
        {"set(arr);", "Invalid arguments for function set()"},
        {"getcomp(v, 3);", "Component index out of range"},
        {"getcomp(m2, 2, 0);", "Matrix index out of range"},
        {"getcomp(m, 0, 4);", "Matrix index out of range"},
        {"getcomp(m, 1);", "Invalid arguments for function getcomp()"},
        {"getcomp(f, 0);", "Invalid arguments for function getcomp()"},
        {"getcomp(arr, 0);", "Invalid arguments for function getcomp()"},
        {"getcomp(w, 0);", "Undefined variable 'w'"},
        {"transpose(v);", "Invalid arguments for function transpose()"},
        {"determinant(2.0);", "Invalid arguments for function determinant()"},
        {"invert(\"a\");", "Invalid arguments for function invert()"},
        {"qconvert(\"a\");", "Cannot convert string to vector4"},
        // The writers need a whole variable of a fitting type.
        {"setcomp(v.x, 1, 0);", "Invalid arguments for function setcomp()"},
        {"setcomp(v[0], 1, 0);", "Invalid arguments for function setcomp()"},
        {"setcomp(1, 1, 0);", "Invalid assignment target"},
        {"setcomp(v, 1, 0, 0);", "Invalid arguments for function setcomp()"},
        {"setcomp(m, 1, 0);", "Invalid arguments for function setcomp()"},
        {"setcomp(f, 1, 0);", "Invalid arguments for function setcomp()"},
        {"setcomp(v@opinput1_P, 1, 0);", "Assignment to the read-only variable 'P'"},
        {"translate(m3, v);", "Invalid arguments for function translate()"},
        {"translate(m.xx, v);", "Invalid arguments for function translate()"},
        {"scale(m2, v);", "Invalid arguments for function scale()"},
        {"rotate(v, 1, v);", "Invalid arguments for function rotate()"},
    };
    for (const auto& [source, message] : cases) {
        SCOPED_TRACE(source);
        EXPECT_EQ(failureOf(source), message);
    }
}

struct ValueCase {
    std::string source;  // sets @r
    Floats r;
};

void expectValues(const std::vector<ValueCase>& cases, const Floats& P = {1, 2, 3}) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        if (run.binding("P")) {
            run.setFloats("P", 0, P);
        }
        run.run(1);
        const Floats r = run.getFloats("r", 0);
        ASSERT_EQ(r.size(), c.r.size());
        for (size_t j = 0; j < r.size(); ++j) {
            EXPECT_NEAR(r[j], c.r[j], 1e-5f) << "component " << j;
        }
    }
}

TEST(WrangleAlgebra, SetAndIdentValues) {
    expectValues({
        {"v@r = set(1, 2);", {1, 2, 0}},
        {"v@r = set(1);", {1, 1, 1}},
        {"v@r = set();", {0, 0, 0}},
        {"v@r = set(1, 2, 3, 4, 5);", {1, 2, 3}},
        {"p@r = set(@P, 4);", {1, 2, 3, 4}},
        {"2@r = set(2);", {2, 0, 0, 2}},
        {"3@r = set(1, 2, 3, 4, 5, 6, 7, 8, 9);", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"f@r = set(5);", {5}},
        {"3@r = ident();", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"4@r = ident();", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Elsewhere ident() is 4 x 4: its determinant doubles four times.
        {"f@r = determinant(ident() * 2);", {16}},
    });
}

TEST(WrangleAlgebra, GetcompReadsComponentsAndElements) {
    SnippetRun run(
        "matrix3 n = {1, 2, 3, 4, 5, 6, 7, 8, 9}; f@lit = getcomp(@P, 2); f@dyn = getcomp(@P, i@i); "
        "f@el = getcomp(n, 2, 1); f@dynel = getcomp(n, i@i, i@j);");
    ASSERT_TRUE(run.ok()) << run.error();
    const std::vector<int> rows = {0, 1, 2, 7};
    const std::vector<int> columns = {2, 0, 1, 0};
    for (int lane = 0; lane < 4; ++lane) {
        run.setFloats("P", lane, {1, 2, 3});
        run.setInt("i", lane, rows[lane]);
        run.setInt("j", lane, columns[lane]);
    }
    run.run(4);
    const Floats dyn = {1, 2, 3, 1};    // index 7: component 0
    const Floats dynel = {3, 4, 8, 1};  // row 7: element 0
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(run.getFloat("lit", lane), 3);
        EXPECT_EQ(run.getFloat("dyn", lane), dyn[lane]);
        EXPECT_EQ(run.getFloat("el", lane), 8);
        EXPECT_EQ(run.getFloat("dynel", lane), dynel[lane]);
    }
}

TEST(WrangleAlgebra, GetcompOfALiteralIndexSharesTheRegister) {
    SnippetRun call("f@a = getcomp(@P, 1);");
    SnippetRun member("f@a = @P.y;");
    ASSERT_TRUE(call.ok()) << call.error();
    ASSERT_TRUE(member.ok()) << member.error();
    EXPECT_EQ(call.program().instrs.size(), member.program().instrs.size());
}

TEST(WrangleAlgebra, SetcompWritesActiveLanesOnly) {
    SnippetRun run(
        "vector v = {1, 2, 3}; if (f@c > 0) { setcomp(v, 9, i@i); } v@r = v; "
        "matrix3 n = 1; setcomp(n, 7, i@i, 2); 3@n = n;");
    ASSERT_TRUE(run.ok()) << run.error();
    const Floats c = {1, 0, 1, 1};
    const std::vector<int> index = {0, 1, 2, 5};
    for (int lane = 0; lane < 4; ++lane) {
        run.setFloat("c", lane, c[lane]);
        run.setInt("i", lane, index[lane]);
    }
    run.run(4);
    EXPECT_EQ(run.getFloats("r", 0), (Floats{9, 2, 3}));
    EXPECT_EQ(run.getFloats("r", 1), (Floats{1, 2, 3}));  // inactive
    EXPECT_EQ(run.getFloats("r", 2), (Floats{1, 2, 9}));
    EXPECT_EQ(run.getFloats("r", 3), (Floats{1, 2, 3}));  // out of range
    EXPECT_EQ(run.getFloats("n", 1), (Floats{1, 0, 0, 0, 1, 7, 0, 0, 1}));
    EXPECT_EQ(run.getFloats("n", 3), (Floats{1, 0, 0, 0, 1, 0, 0, 0, 1}));  // row 5: no element
}

TEST(WrangleAlgebra, SetcompOfABindingReadsAndWritesIt) {
    SnippetRun run("setcomp(@P, 5, 1);");
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_TRUE(run.binding("P")->read);
    EXPECT_TRUE(run.binding("P")->written);
    run.setFloats("P", 0, {1, 2, 3});
    run.run(1);
    EXPECT_EQ(run.getFloats("P", 0), (Floats{1, 5, 3}));
}

TEST(WrangleAlgebra, MatrixAlgebraValues) {
    const std::string m = "matrix a = {4, 7, 2, 3, 0, 5, 1, 2, 1, 0, 3, 6, 2, 1, 0, 1}; ";
    expectValues({
        {"3@r = transpose(matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));", {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        {m + "f@r = determinant(a);", {88}},
        {"f@r = determinant(matrix2(1, 2, 3, 4));", {-2}},
        {"f@r = invert(2);", {0.5f}},
        {m + "4@r = invert(a);",
         {15 / 88.0f, -3 / 11.0f, -1 / 44.0f, 15 / 88.0f, 1 / 88.0f, 2 / 11.0f, -3 / 44.0f, 1 / 88.0f,
          57 / 88.0f, -7 / 11.0f, 5 / 44.0f, -119 / 88.0f, -31 / 88.0f, 4 / 11.0f, 5 / 44.0f, 57 / 88.0f}},
        {m + "4@r = a * invert(a);", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    });
}

TEST(WrangleAlgebra, TransformsAppendOnTheRight) {
    expectValues({
        {"matrix m = 1; rotate(m, M_PI / 2, {0, 0, 1}); 4@r = m;",
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"matrix m = 1; rotate(m, M_PI / 2, {0, 0, 1}); v@r = set(1, 0, 0) * m;", {0, 1, 0}},
        {"matrix3 m = 1; rotate(m, M_PI, {0, 2, 0}); 3@r = m;", {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        {"matrix m = 1; rotate(m, 0, {1, 1, 0}); 4@r = m;", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Scale first, then move: P * 2 + (1, 0, 0).
        {"matrix m = 1; scale(m, {2, 2, 2}); translate(m, {1, 0, 0}); v@r = @P * m;", {3, 4, 6}},
        {"matrix3 m = 1; scale(m, {1, 2, 3}); v@r = @P * m;", {1, 4, 9}},
    });
}

TEST(WrangleAlgebra, TransformOfAnInactiveLaneKeepsTheVariable) {
    SnippetRun run("4@m = 1; if (f@c > 0) { translate(4@m, {1, 2, 3}); }");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloat("c", 0, 1);
    run.setFloat("c", 1, 0);
    run.run(2);
    EXPECT_EQ(run.getFloats("m", 0), (Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    EXPECT_EQ(run.getFloats("m", 1), (Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(WrangleAlgebra, QuaternionValues) {
    const std::string quarter = "vector4 a = quaternion(M_PI / 2, {0, 0, 1}); ";
    const float h = 0.70710678f;
    expectValues({
        {quarter + "p@r = a;", {0, 0, h, h}},
        {quarter + "3@r = qconvert(a);", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {"3@r = qconvert({0, 0, 0, 1});", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {quarter + "v@r = qrotate(a, {1, 0, 0});", {0, 1, 0}},
        {"v@r = qrotate(quaternion(M_PI / 2, {2, 0, 0}), {0, 1, 0});", {0, 0, 1}},
        {quarter + "p@r = qmultiply(a, a);", {0, 0, 1, 0}},
        // Hamilton products of the units: i j = k, j i = -k.
        {"p@r = qmultiply({1, 0, 0, 0}, {0, 1, 0, 0});", {0, 0, 1, 0}},
        {"p@r = qmultiply({0, 1, 0, 0}, {1, 0, 0, 0});", {0, 0, -1, 0}},
        {"p@r = qmultiply({0, 0, 0, 2}, {1, 2, 3, 4});", {2, 4, 6, 8}},
    });
}

}  // namespace
}  // namespace zv::wrangle
