/*
 * Checks casts, written as calls or in C style, from the compile error down to the value or
 * runtime call they produce. Each case goes through a SnippetRun built from the source text. Its
 * ok() and error() are looked at first, and only a snippet that compiled is executed or has its
 * program inspected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/compile_rig.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;

// The whole message has to match. In vector(1, "a", 3) the target named is float, since each
// argument fills one float component, and matrix3() is a wrong count, not a zero matrix.
TEST(WrangleCasts, Errors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"int a[] = {1, 2, 3, 4, 5}; string s = string(a);", "Cannot convert int[] to string"},
        {"void h() { } string s = string(h());", "Cannot convert void to string"},
        {"int i = int(1, 2);", "Invalid number of arguments for int"},
        {"matrix3 m = matrix3();", "Invalid number of arguments for matrix3"},
        {"vector v = vector(1, 2);", "Invalid number of arguments for vector"},
        {"vector v = vector(1, \"a\", 3);", "Cannot convert string to float"},
    };
    for (const auto& [source, message] : cases) {
        SCOPED_TRACE(source);
        SnippetRun run(source);
        EXPECT_FALSE(run.ok());
        EXPECT_EQ(run.error(), message);
    }
}

struct CastCase {
    std::string source;
    std::vector<float> value;  // v@v, or f@a when it has one component
};

TEST(WrangleCasts, ValuesOnTheExecutor) {
    // (float)i / 2 with i = 7 gives 3.5, where an integer division would give 3. m.yx means row y,
    // column x of values given row by row, so it reads the third argument.
    const std::vector<CastCase> cases = {
        {"v@v = vector(1, 2, 3);", {1, 2, 3}},
        {"v@v = vector(2);", {2, 2, 2}},
        {"int i = 7; f@a = (float)i / 2;", {3.5f}},
        {"f@a = int(2.75);", {2}},
        {"matrix2 m = matrix2(1, 2, 3, 4); f@a = m.yx;", {3}},
        {"v@v = vector(vector4(1, 2, 3, 4));", {1, 2, 3}},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(1);
        if (c.value.size() == 1) {
            EXPECT_FLOAT_EQ(run.getFloat("a", 0), c.value[0]);
        } else {
            EXPECT_EQ(run.getFloats("v", 0), c.value);
        }
    }
}

TEST(WrangleCasts, StringOfANumberCallsTheRuntime) {
    SnippetRun run("string s = string(3); string t = string(\"x\");");
    ASSERT_TRUE(run.ok()) << run.error();
    // Only string(3) needs a call; string("x") already has its type and adds none. The types list
    // the result before the argument, hence String, then Int.
    ASSERT_EQ(run.program().calls.size(), 1u);
    const CallDesc& call = run.program().calls[0];
    EXPECT_EQ(call.fn, &rt::strFromNumber);
    EXPECT_EQ(call.types,
              (std::vector<Type>{static_cast<Type>(BaseType::String), static_cast<Type>(BaseType::Int)}));
}

}  // namespace
}  // namespace zv::wrangle
