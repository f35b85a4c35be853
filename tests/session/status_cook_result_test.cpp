/*
 * Tests how node messages become one status text and how that text is handed out through a
 * caller's buffer. Composing filters by verbosity and adds a prefix to each line, store keeps the
 * result and returns its length including the terminator, and copy writes as much as the given
 * size allows.
 */
#include "session/status_cook_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "zorvan.h"

namespace zv {
namespace {

// Kind 0 comes out as a warning and kind 1 as an error. Composing takes this local struct
// directly, so it depends on the members and not on one message type.
struct NodeMessage {
    uint8_t kind;
    std::string text;
};

struct ComposeCase {
    std::string name;
    std::vector<NodeMessage> messages;
    int32_t verbosity;
    std::string expected;
};

// Found by gtest through the argument's namespace, so it has to stay next to ComposeCase; failures
// then print the case name.
void PrintTo(const ComposeCase& c, std::ostream* os) {
    *os << c.name;
}

class CookResultComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(CookResultComposeTest, BuildsOneLinePerPassingMessage) {
    const ComposeCase& c = GetParam();
    ComposedCookResult result;
    const int32_t length = result.store(ComposedCookResult::composeText(c.messages, c.verbosity));
    ASSERT_EQ(length, static_cast<int32_t>(c.expected.size() + 1));
    // Exactly the reported length, filled with a character other than zero, so the terminator can
    // come only from copy.
    std::vector<char> buffer(static_cast<std::size_t>(length), '#');
    ASSERT_TRUE(result.copy(buffer.data(), length));
    EXPECT_EQ(std::string(buffer.data()), c.expected);
}

const std::vector<NodeMessage> kWarningThenError = {{0, "Check the input."}, {1, "Too many points."}};

// Lines are joined by a newline with none at the end, and an empty message still yields its
// prefix. The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookResultComposeTest,
    ::testing::Values(
        ComposeCase{"ErrorsOnly", kWarningThenError, ZV_STATUSVERBOSITY_ERRORS, "Error: Too many points."},
        ComposeCase{"Warnings", kWarningThenError, ZV_STATUSVERBOSITY_WARNINGS,
                    "Warning: Check the input.\nError: Too many points."},
        ComposeCase{"All", kWarningThenError, ZV_STATUSVERBOSITY_ALL,
                    "Warning: Check the input.\nError: Too many points."},
        ComposeCase{"NoMessages", {}, ZV_STATUSVERBOSITY_ALL, ""},
        ComposeCase{"OnlyWarningsAtErrorVerbosity", {{0, "a"}, {0, "b"}}, ZV_STATUSVERBOSITY_ERRORS, ""},
        ComposeCase{"ErrorsKeepListOrder",
                    {{1, "b"}, {0, "w"}, {1, "a"}},
                    ZV_STATUSVERBOSITY_ERRORS,
                    "Error: b\nError: a"},
        ComposeCase{"EmptyText", {{1, ""}}, ZV_STATUSVERBOSITY_ALL, "Error: "}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

TEST(ComposedCookResult, CopyCutsToTheBuffer) {
    ComposedCookResult result;
    // "Error: broken" has 13 characters, plus one for the terminator.
    ASSERT_EQ(result.store(TrackedString("Error: broken")), 14);
    const struct {
        int32_t size;
        bool ok;
        const char* expected;
    } cases[] = {{14, true, "Error: broken"}, {100, true, "Error: broken"}, {6, true, "Error"}, {1, true, ""},
                 {0, false, "####"},          {-3, false, "####"}};
    for (const auto& c : cases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof buffer);
        // Ends the filler after four characters, so a buffer that copy leaves alone reads "####".
        // Size 6 leaves room for "Error" and the terminator, and size 1 for the terminator only.
        buffer[4] = '\0';
        EXPECT_EQ(result.copy(buffer, c.size), c.ok) << "size " << c.size;
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
    }
    EXPECT_FALSE(result.copy(nullptr, 10));
}

TEST(ComposedCookResult, TheNextCompositionReplacesTheText) {
    ComposedCookResult result;
    char buffer[64] = "untouched";
    // Copying before anything was stored succeeds and writes an empty string over the old content.
    ASSERT_TRUE(result.copy(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "") << "nothing composed yet";
    result.store(TrackedString("Warning: first"));
    // An empty text still counts its terminator and fully replaces the longer one before it.
    EXPECT_EQ(result.store(TrackedString("")), 1);
    ASSERT_TRUE(result.copy(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace zv
