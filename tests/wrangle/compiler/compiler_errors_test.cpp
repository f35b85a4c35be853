/*
 * Runs whole sources through compile() and checks which are rejected, with what message and at
 * what place. A rejected source must leave exactly one diagnostic, an accepted one none at all.
 * Warnings are separate: they are read from the program and do not make compile() fail. Many
 * rejected forms have a close relative among the accepted ones, and together the two lists mark
 * where a rule ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile.h"

namespace zv::wrangle {
namespace {

// Line and column both count from 1.
struct ErrorCase {
    std::string source;
    std::string message;
    int line;
    int column;
};

TEST(WrangleCompilerErrors, OneDiagnosticAtItsPlace) {
    // The column tells which token is blamed. Component, subscript and ++ errors point at the
    // operator after the operand: in "vector v; v.xq;" the dot is at 12. Binary errors point at
    // the operator as well, declarations at the name, and a bad initializer at its opening brace,
    // even if a single element is wrong. A foreach type mismatch points at the keyword, but a
    // missing array at the expression. A bad subscript is worded differently when it is assigned
    // to.
    const std::vector<ErrorCase> cases = {
        // Names and places.
        {"int x = x + 1;", "Undefined variable 'x'", 1, 9},
        {"int a; int a;", "Redefinition of variable 'a'", 1, 12},
        {"M_PI = 3;", "Undefined variable 'M_PI'", 1, 1},
        {"1 = 2;", "Invalid assignment target", 1, 1},
        {"int a[]; a[0].x = 1;", "Invalid component assignment", 1, 14},
        {"vector v; v.x[0] = 1;", "Invalid indexed assignment", 1, 14},
        {"float f; f[0] = 1;", "Invalid subscript of float", 1, 11},
        {"string s; s++;", "Invalid operand of ++/--", 1, 12},
        {"int a[]; a++;", "Invalid operand of ++/--", 1, 11},
        {"foo(1);", "Call to undefined function 'foo'", 1, 1},
        {"void();", "Call to undefined function 'void'", 1, 1},
        // Components and subscripts.
        {"vector v; v.xyzw;", "Invalid component .xyzw of vector", 1, 12},
        {"vector v; v.xq;", "Invalid component .xq of vector", 1, 12},
        {"vector v; v.xxxxx;", "Too many components", 1, 12},
        {"vector v; v.xxxxx = 1;", "Too many components", 1, 12},
        {"matrix2 m; m.yz;", "Invalid matrix component .yz", 1, 13},
        {"matrix2 m; m.x = 1;", "Invalid matrix component .x", 1, 13},
        {"int a[]; a.x;", "Components of int[] are not accessible", 1, 11},
        {"int i; i.x;", "Components of int are not accessible", 1, 9},
        {"vector v; v.x.x = 1;", "Components of float are not accessible", 1, 14},
        {"float f; f[0];", "Invalid subscript for type float", 1, 11},
        {"matrix3 m; m[0];", "Invalid subscript for type matrix3", 1, 13},
        // Initializers.
        {"vector a = {1, 2};", "Invalid initializer for vector", 1, 12},
        {"matrix2 a = {1, 2, 3};", "Invalid initializer for matrix2", 1, 13},
        {"vector a = {{1, 2}};", "Invalid initializer for vector", 1, 12},
        {"int a[] = {\"x\"};", "Cannot convert string to int", 1, 11},
        // Statements.
        {"void v;", "Variable of type void", 1, 6},
        {"float f; foreach (float x; f) ;", "foreach requires an array", 1, 28},
        {"int a[]; foreach (string s; a) ;", "foreach variable type does not match the array", 1, 10},
        {"vector a[]; foreach (matrix m; a) ;", "foreach variable type does not match the array", 1, 13},
        {"break;", "'break' outside of a loop", 1, 1},
        {"if (1) { continue; }", "'continue' outside of a loop", 1, 10},
        {"return 1;", "Return with a value in a void function", 1, 1},
        {"string s; if (s - s) ;", "Invalid string operator '-'", 1, 17},
        {"int a[]; if (a + 1) ;", "Invalid operands of '+': int[] and int", 1, 16},
        // Only the first of two errors; the second statement is not compiled.
        {"int a = q;\nint b = r;", "Undefined variable 'q'", 1, 9},
        {"float f(float x) {return x;} float f(float y) {return y;}", "Redefinition of function f()", 1, 36},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        Program program;
        std::vector<Diagnostic> diagnostics;
        EXPECT_FALSE(compile(c.source, CompileOptions{}, program, diagnostics));
        // This has to be an ASSERT, because the lines below index the first diagnostic.
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(diagnostics[0].message, c.message);
        EXPECT_EQ(diagnostics[0].loc.line, c.line);
        EXPECT_EQ(diagnostics[0].loc.column, c.column);
    }
}

TEST(WrangleCompilerErrors, AcceptedForms) {
    // An initializer sees the outer x, since the new one is not declared until after it. M_PI can
    // be declared as a variable although it cannot be assigned without that. Subscripts are not
    // checked against the size when compiling, so v[5] and v[-1] pass. Overloads differ by
    // parameter types or count, not by parameter names, and the i of a for loop ends with the
    // loop, leaving the name free.
    const std::vector<std::string> sources = {
        "int a; { int a; }",
        "float M_PI = 3; float b = M_PI;",
        "int x = 1; { int x = x + 1; }",
        "vector4 p; vector4 q = p.xyzw; vector v = p.rgb;",
        "matrix3 m; float e = m.yz; m.zx = 2;",
        "vector v; v.zyx.x = 1; v[5] = 1; float f = v[-1];",
        "string s = \"ab\"; string t = s[1];",
        "float f(float x) {return x;} float f(int x) {return x;} float f(float x, float y) {return y;}",
        "foreach (int i; float x; {1.0, 2.0, 3.0, 4.0, 5.0}) ;",
        "int a[] = {}; float b[] = {1, 2}; string c[] = {\"a\"};",
        "for (int i = 0; i < 3; i++) ; int i = 2;",
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        Program program;
        std::vector<Diagnostic> diagnostics;
        EXPECT_TRUE(compile(source, CompileOptions{}, program, diagnostics));
        // The message is only evaluated when the expectation fails, so an empty list is not
        // indexed here.
        EXPECT_TRUE(diagnostics.empty()) << diagnostics[0].message;
    }
}

TEST(WrangleCompilerErrors, WarningsOncePerPlace) {
    Program program;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(
        compile("vector v, w;\nint b = v < w;\nint i = 1.5;", CompileOptions{}, program, diagnostics));
    ASSERT_EQ(program.warnings.size(), 2u);
    EXPECT_EQ(program.warnings[0].message, "Implicit cast from vector to float. Use explicit cast instead.");
    EXPECT_EQ(program.warnings[0].loc.line, 2);
    EXPECT_EQ(program.warnings[1].message, "Implicit cast from float to int. Use explicit cast instead.");
    EXPECT_EQ(program.warnings[1].loc.line, 3);
}

}  // namespace
}  // namespace zv::wrangle
