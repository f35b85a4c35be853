/*
 * Checks how cook activity and the last API message become status values and texts, and how those
 * texts reach a caller's buffer. A cook activity is handed in on each call, while the StatusTexts
 * object holds the API message and one cached text per status type. Reading a text takes two calls
 * in order: caching composes it and reports the length with its terminator, then copying hands out
 * that stored text. The parameterized cases cover the mapping from activity to value and text, and
 * the plain tests cover refusals, buffer sizes and how long a cached text lasts.
 */
#include "session/status_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace zv {
namespace {

// Runs the cache call and the copy call as a client would, with a buffer of exactly the reported
// length. A refusal comes back as a marker text, so a comparison in the caller fails with a
// readable message instead of reading an unset buffer.
std::string cachedText(StatusTexts& status, const CookActivity& activity, int32_t type) {
    int32_t length = 0;
    if (!status.cacheStatusString(activity, type, ZV_STATUSVERBOSITY_ALL, &length)) {
        return "<refused>";
    }
    std::vector<char> buffer(static_cast<std::size_t>(length), '#');
    if (!status.copyCachedStatusString(type, buffer.data(), length)) {
        return "<copy refused>";
    }
    // The reported length counts the terminator: "Ready" has 5 characters and must report 6. The
    // '#' fill makes a text that ends early or late show up here.
    EXPECT_EQ(std::strlen(buffer.data()) + 1, static_cast<std::size_t>(length));
    return buffer.data();
}

// One activity with the values and texts it must give. The first three numbers are the input, and
// the rest is expected output.
struct ActivityCase {
    std::string name;
    int32_t queued;
    int32_t active;
    int32_t lastCookResult;
    int32_t cookResultValue;
    int32_t cookStateValue;
    std::string cookResultText;
    std::string cookStateText;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const ActivityCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusActivityTest : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(StatusActivityTest, ValuesAndTextsFollowTheCookActivity) {
    const ActivityCase& c = GetParam();
    CookActivity activity;
    activity.queuedCount = c.queued;
    activity.activeCount = c.active;
    activity.lastCookResult = c.lastCookResult;
    StatusTexts status;

    EXPECT_EQ(StatusTexts::getStatus(activity, ZV_STATUSTYPE_CALL_RESULT), 0);
    EXPECT_EQ(StatusTexts::getStatus(activity, ZV_STATUSTYPE_COOK_RESULT), c.cookResultValue);
    EXPECT_EQ(StatusTexts::getStatus(activity, ZV_STATUSTYPE_COOK_STATE), c.cookStateValue);
    // The free function and the status query must agree on the cook state, so a change to one has
    // to be made in the other.
    EXPECT_EQ(sessionCookState(activity), c.cookStateValue);

    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_CALL_RESULT), "Last API call succeeded");
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_COOK_RESULT), c.cookResultText);
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_COOK_STATE), c.cookStateText);
    EXPECT_EQ(status.composeStatusString(activity, ZV_STATUSTYPE_COOK_STATE), c.cookStateText.c_str());
}

// Pending work outranks an earlier failure. OnlyActive has a failed last cook and one running, so
// its state is 4 while its result stays 1; FailedAndIdle has the same result with both counts at 0
// and gets state 2. A single queued cook is enough for state 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusActivityTest,
    ::testing::Values(
        ActivityCase{"NewSession", 0, 0, 0, 0, 0, "Last cook succeeded", "Ready"},
        ActivityCase{"OneRunningTwoWaiting", 2, 1, 0, 0, 4, "Last cook succeeded",
                     "Cooking (queued: 2, active: 1)"},
        ActivityCase{"OnlyQueued", 1, 0, 0, 0, 4, "Last cook succeeded", "Cooking (queued: 1, active: 0)"},
        ActivityCase{"OnlyActive", 0, 1, 1, 1, 4, "Last cook failed", "Cooking (queued: 0, active: 1)"},
        ActivityCase{"FailedAndIdle", 0, 0, 1, 1, 2, "Last cook failed", "Ready with cook errors"},
        ActivityCase{"LargeCounts", 12345, 678, 0, 0, 4, "Last cook succeeded",
                     "Cooking (queued: 12345, active: 678)"}),
    [](const ::testing::TestParamInfo<ActivityCase>& info) { return info.param.name; });

TEST(StatusTexts, UnknownTypesAreRefused) {
    CookActivity activity;
    StatusTexts status;
    // A value that no successful call would report, so the check after the refusals can tell that
    // none of them wrote to it.
    int32_t length = -7;
    for (int32_t type : {-1, 3, 100}) {
        EXPECT_EQ(StatusTexts::getStatus(activity, type), ZV_RESULT_INVALID_ARGUMENT) << "type " << type;
        EXPECT_EQ(status.composeStatusString(activity, type), "Invalid status type") << "type " << type;
        EXPECT_FALSE(status.cacheStatusString(activity, type, ZV_STATUSVERBOSITY_ALL, &length))
            << "type " << type;
        char buffer[64] = "untouched";
        EXPECT_FALSE(status.copyCachedStatusString(type, buffer, sizeof buffer)) << "type " << type;
        EXPECT_STREQ(buffer, "untouched");
    }
    for (int32_t verbosity : {-1, 3}) {
        EXPECT_FALSE(status.cacheStatusString(activity, ZV_STATUSTYPE_COOK_STATE, verbosity, &length))
            << "verbosity " << verbosity;
    }
    EXPECT_FALSE(
        status.cacheStatusString(activity, ZV_STATUSTYPE_COOK_STATE, ZV_STATUSVERBOSITY_ALL, nullptr));
    EXPECT_EQ(length, -7);
    // These calls succeed and overwrite length, so they have to follow the check for -7.
    for (int32_t verbosity : {0, 1, 2}) {
        EXPECT_TRUE(status.cacheStatusString(activity, ZV_STATUSTYPE_COOK_STATE, verbosity, &length));
    }
}

TEST(StatusTexts, CopyNeedsTheFullLength) {
    CookActivity activity;
    activity.queuedCount = 3;
    StatusTexts status;
    int32_t length = 0;
    ASSERT_TRUE(
        status.cacheStatusString(activity, ZV_STATUSTYPE_COOK_STATE, ZV_STATUSVERBOSITY_ERRORS, &length));
    const std::string expected = "Cooking (queued: 3, active: 0)";
    // The text has 30 characters, so the length is 31 and a copy offered 30 must be refused.
    ASSERT_EQ(length, static_cast<int32_t>(expected.size() + 1));

    std::vector<char> buffer(64, '#');
    // Ends the '#' run inside the buffer, so building a string from it after a refused copy stops
    // at 63 characters and does not run past the end.
    buffer.back() = '\0';
    EXPECT_FALSE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_STATE, buffer.data(), length - 1));
    EXPECT_EQ(std::string(buffer.data()), std::string(63, '#')) << "a refused copy writes nothing";
    EXPECT_FALSE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_STATE, buffer.data(), 0));
    EXPECT_FALSE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_STATE, nullptr, length));
    EXPECT_TRUE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_STATE, buffer.data(), length));
    EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST(StatusTexts, CopiesTheTextAsComposedUntilRecomposed) {
    CookActivity activity;
    StatusTexts status;
    // Starts with a visible text, so an empty result proves that the copy wrote a terminator.
    char buffer[64] = "untouched";
    ASSERT_TRUE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_RESULT, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "") << "a type never composed copies an empty text";

    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_COOK_RESULT), "Last cook succeeded");
    // Changing the activity alone must not alter the cached text; the next copy still gives the
    // success text until the type is cached again.
    activity.lastCookResult = 1;
    ASSERT_TRUE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_RESULT, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Last cook succeeded");
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_COOK_RESULT), "Last cook failed");

    // Each type keeps its own text.
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_COOK_STATE), "Ready with cook errors");
    ASSERT_TRUE(status.copyCachedStatusString(ZV_STATUSTYPE_COOK_RESULT, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Last cook failed");
}

TEST(StatusTexts, CallResultShowsTheLastApiMessage) {
    CookActivity activity;
    StatusTexts status;
    status.setLastApiMessage("Graph loaded");
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_CALL_RESULT), "Graph loaded");
    // The value takes no account of the message, since the static query receives just the
    // activity.
    EXPECT_EQ(StatusTexts::getStatus(activity, ZV_STATUSTYPE_CALL_RESULT), 0);
    status.setLastApiMessage("Invalid geometry.");
    EXPECT_EQ(status.composeStatusString(activity, ZV_STATUSTYPE_CALL_RESULT), "Invalid geometry.");
    // An empty message brings back the default success text.
    status.setLastApiMessage("");
    EXPECT_EQ(cachedText(status, activity, ZV_STATUSTYPE_CALL_RESULT), "Last API call succeeded");
}

}  // namespace
}  // namespace zv
