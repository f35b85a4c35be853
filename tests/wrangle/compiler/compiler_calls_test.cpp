#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/compile_rig.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;

struct CallError {
    std::string source;
    std::string message;
};

TEST(WrangleCalls, DispatchAndOverloadErrors) {
    const std::vector<CallError> cases = {
        {"foo(1);", "Call to undefined function 'foo'"},
        {"void();", "Call to undefined function 'void'"},
        // A user function hides every builtin form of its name.
        {"float length(string s) { return 1; } vector v; float f = length(v);",
         "No matching function for length(vector)"},
        {"float f(float x) { return x; } f(1, \"s\");", "No matching function for f(int; string)"},
        {"float f(float a, int b) { return 1; } float f(int a, float b) { return 2; } f(1, 1);",
         "Ambiguous call to function f()"},
        {"int g(float a, int b) { return 1; } float g(int a, float b) { return 2; } g(1, 1);",
         "Ambiguous call to function g()"},
        {"int f(int x) { return f(x); } int y = f(1);", "Recursive function calls are not supported: f()"},
        {"int a(int x) { return b(x); } int b(int x) { return a(x); } int y = a(1);",
         "Recursive function calls are not supported: a()"},
        {"void h() { break; } for (int i = 0; i < 2; i++) { h(); }", "'break' outside of a loop"},
        {"void h(int x) { x = 1; } h(@ptnum);", "Assignment to the read-only variable 'x'"},
        {"void h() { } vector v = vector(h(), 1, 2);", "Void value used as an argument"},
    };
    for (const CallError& c : cases) {
        SCOPED_TRACE(c.source);
        Program program;
        std::vector<Diagnostic> diagnostics;
        EXPECT_FALSE(compile(c.source, CompileOptions{}, program, diagnostics));
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(diagnostics[0].message, c.message);
    }
}

TEST(WrangleCalls, FunctionNeverCalledIsNeverCompiled) {
    SnippetRun run("void h() { nothing = 1; } f@a = 1;");
    EXPECT_TRUE(run.ok()) << run.error();
}

TEST(WrangleCalls, InliningStaysWithinTheBounds) {
    std::string chain;
    for (int i = 0; i < 300; ++i) {
        chain += "int f" + std::to_string(i) + "() { return " +
                 (i == 0 ? std::string("1") : "f" + std::to_string(i - 1) + "()") + "; }\n";
    }
    chain += "int x = f299();";
    SnippetRun deep(chain);
    EXPECT_EQ(deep.error(), "Nesting deeper than 256 levels is not supported");

    std::string doubling = "float f0(float x) { return x + 1; }\n";
    for (int i = 1; i < 40; ++i) {
        const std::string prev = "f" + std::to_string(i - 1);
        doubling +=
            "float f" + std::to_string(i) + "(float x) { return " + prev + "(x) + " + prev + "(x); }\n";
    }
    doubling += "float y = f39(1);";
    SnippetRun large(doubling);
    EXPECT_EQ(large.error(), "Program too large");
}

struct RunCase {
    std::string source;
    std::vector<float> c;  // f@c per lane
    std::vector<float> a;  // f@a expected per lane
};

TEST(WrangleCalls, UserFunctionsRunOnTheExecutor) {
    const std::vector<RunCase> cases = {
        // Overloads by conversion cost.
        {"float f(float x) { return 1; } float f(int x) { return 2; } f@a = f(1) * 10 + f(1.5);", {0}, {21}},
        {"float f(vector v) { return v.y; } f@a = f(3);", {0}, {3}},
        // The expected type breaks the tie.
        {"int g(float a, int b) { return 1; } float g(int a, float b) { return 2; } float x = g(1, 1); f@a = "
         "x;",
         {0},
         {2}},
        {"float f(float x) { return x * 2; } f@a = f(M_PI);", {0}, {6.2831853f}},
        // By reference: active lanes only.
        {"void h(float x) { x = 1; } float a = 5; if (f@c > 0) { h(a); } f@a = a;", {1, 0}, {1, 5}},
        // Another type gets a converted copy; an expression is never changed.
        {"void h(float x) { x = 1; } int a = 5; h(a); f@a = a;", {0}, {5}},
        {"void h(float x) { x = 1; } float a = 5; h(a + 0); f@a = a;", {0}, {5}},
        // Lanes that return give the value, the others zero.
        {"float f(float x) { if (x > 0) { return 3; } } f@a = f(f@c);", {1, 0}, {3, 0}},
        {"float f(float x) { } f@a = f(f@c) + 1;", {1}, {1}},
        // A lane that returned keeps the caller's variables.
        {"void h(float x) { if (x > 0) { return; } a = 9; } float a = 0; h(f@c); f@a = a;", {1, 0}, {0, 9}},
        // The body reads the caller's visible variables.
        {"float k() { return b + 1; } float b = 4; f@a = k();", {0}, {5}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const int lanes = static_cast<int>(c.a.size());
        for (int lane = 0; lane < lanes && run.binding("c"); ++lane) {
            run.setFloat("c", lane, c.c[lane]);
        }
        run.run(lanes);
        for (int lane = 0; lane < lanes; ++lane) {
            EXPECT_NEAR(run.getFloat("a", lane), c.a[lane], 1e-5f) << "lane " << lane;
        }
    }
}

TEST(WrangleCalls, AttributesByReference) {
    SnippetRun whole("void h2(vector v) { v = {1, 2, 3}; } h2(v@P);");
    ASSERT_TRUE(whole.ok()) << whole.error();
    whole.setFloats("P", 0, {7, 8, 9});
    whole.run(1);
    EXPECT_TRUE(whole.binding("P")->written);
    EXPECT_EQ(whole.getFloats("P", 0), (std::vector<float>{1, 2, 3}));

    SnippetRun part("void h(float x) { x = 7; } h(v@P.x);");
    ASSERT_TRUE(part.ok()) << part.error();
    part.setFloats("P", 0, {1, 2, 3});
    part.run(1);
    EXPECT_FALSE(part.binding("P")->written);
    EXPECT_EQ(part.getFloats("P", 0), (std::vector<float>{1, 2, 3}));
}

}  // namespace
}  // namespace zv::wrangle
