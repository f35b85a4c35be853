#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;

struct DispatchError {
    std::string source;
    std::string message;
};

TEST(WrangleBuiltinDispatch, NamesThatNoBranchTakes) {
    const std::vector<DispatchError> cases = {
        {"atan();", "Call to undefined function 'atan'"},
        {"atan(1, 2, 3);", "Call to undefined function 'atan'"},
        {"void();", "Call to undefined function 'void'"},
        {"sine(1);", "Call to undefined function 'sine'"},
        {"atan2(1, 2, 3);", "Invalid arguments for function atan2()"},
        {"sum(1, 2);", "Invalid arguments for function sum()"},
        {"sum();", "Invalid arguments for function sum()"},
        {"sum(\"a\", nothing);", "Invalid arguments for function sum()"},
        // A snippet function hides every builtin form of its name.
        {"float length(string s) { return 1; } vector v; float f = length(v);",
         "No matching function for length(vector)"},
        {"float sin(string s) { return 1; } float f = sin(1.0);", "No matching function for sin(float)"},
    };
    for (const DispatchError& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        EXPECT_FALSE(run.ok());
        EXPECT_EQ(run.error(), c.message);
    }
}

struct DispatchRun {
    std::string source;
    float value;  // of f@r
};

TEST(WrangleBuiltinDispatch, BranchesByNameAndCount) {
    const std::vector<DispatchRun> cases = {
        {"f@r = atan(1);", 0.78539819f},
        {"f@r = atan(1, -1);", 2.3561945f},
        {"f@r = atan(1, -1) - atan2(1, -1);", 0.0f},
        {"f@r = sum({1, 2, 3});", 6.0f},
        {"float sin(float x) { return 7; } f@r = sin(1);", 7.0f},
        {"float length(vector v) { return -1; } f@r = length({3, 4, 0});", -1.0f},
        {"float rand(float x) { return x * 2; } f@r = rand(4);", 8.0f},
    };
    for (const DispatchRun& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(1);
        EXPECT_NEAR(run.getFloat("r", 0), c.value, 1e-6f);
    }
}

}  // namespace
}  // namespace zv::wrangle
