/*
 * Checks how the C API hands out session ids, in which order it tests arguments and sessions, what
 * it accepts as timeline and time, and what its memory counters report. Tests about ids open
 * sessions through a helper and close them themselves, while the timeline tests use the session
 * that the CapiSession fixture opens and closes around them. The session table is shared by the
 * whole process, so a session left open changes which slots later tests get. Refusals are judged
 * by the result code and, for the timeline, by reading the state back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "capi/capi_test_support.h"

// Declared with C linkage, which must agree with its definition or the program does not link. It
// returns a plain int that is compared with a result code below.
extern "C" int zvStatusOfNegativeTypeFromC(void);

namespace {

// The caller owns the session and must close it. If creation fails, the id stays -1 and the cast
// turns it into the largest uint32_t, which names no session.
uint32_t openSession() {
    int32_t id = -1;
    EXPECT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    return static_cast<uint32_t>(id);
}

// Neighbouring ids are expected because a new session takes the lowest free slot. With ids 0, 1
// and 2 open, closing 1 makes the next session 1 again, and the one after that is appended as 3.
TEST(SessionTable, ReusesTheFirstEmptySlotAndPrintsIds) {
    const uint32_t a = openSession();
    const uint32_t b = openSession();
    const uint32_t c = openSession();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(zvCloseSession(b), ZV_RESULT_SUCCESS);
    const uint32_t reused = openSession();
    // The capture has to end before the next session is opened, or its creation line would be part
    // of the compared text.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(reused, b);
    EXPECT_EQ(printed, "Close Zorvan Session " + std::to_string(b) + "\nCreate Zorvan Session " +
                           std::to_string(b) + "\n");
    const uint32_t appended = openSession();
    EXPECT_EQ(appended, c + 1);
    for (uint32_t id : {a, reused, c, appended}) {
        EXPECT_EQ(zvCloseSession(id), ZV_RESULT_SUCCESS);
    }
}

// A closed id and an id the table never reached give the same result. The distance of 1000 assumes
// that far fewer sessions are open at once.
TEST(SessionTable, ClosingTwiceAndIdsBeyondTheTableGive400) {
    const uint32_t id = openSession();
    EXPECT_EQ(zvCloseSession(id), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvCloseSession(id), ZV_RESULT_INVALID_SESSION);
    double t = 0;
    EXPECT_EQ(zvGetTime(id, &t), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvGetTime(id + 1000, &t), ZV_RESULT_INVALID_SESSION);
}

TEST(SessionTable, CreateWithNullPointerFailsAndCreatesNothing) {
    // A null pointer gives ZV_RESULT_FAILURE here, unlike zvGetTime, which answers one with
    // ZV_RESULT_INVALID_ARGUMENT.
    EXPECT_EQ(zvCreateSession(nullptr), ZV_RESULT_FAILURE);
    const uint32_t first = openSession();
    const uint32_t second = openSession();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(zvCloseSession(second), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvCloseSession(first), ZV_RESULT_SUCCESS);
}

// Argument checks that need no session come before the session lookup.
TEST(ResultOrder, NullPointersAndBadArgumentsWinOverAClosedSession) {
    // With a closed session, a call that reaches the session lookup must give
    // ZV_RESULT_INVALID_SESSION. Any other code therefore shows that the argument check came
    // first.
    const uint32_t closed = openSession();
    ASSERT_EQ(zvCloseSession(closed), ZV_RESULT_SUCCESS);
    int32_t value = 0;
    double seconds = 0;
    char buffer[8];
    struct Case {
        const char* call;
        ZV_Result result;
        ZV_Result expected;
    };
    // The calls run while this array is being filled, and the loop below only compares. A bad
    // argument does not always give ZV_RESULT_INVALID_ARGUMENT: a null id pointer for zvCreateNode
    // and node -1 for zvCookNode give ZV_RESULT_INVALID_NODE. zvGetTimelineOptions looks up the
    // session before it tests its pointer, so null gives ZV_RESULT_INVALID_SESSION here. The rows
    // after it pass valid arguments and show that the lookup is reached.
    const Case cases[] = {
        {"zvGetTime null", zvGetTime(closed, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvCreateNode null id", zvCreateNode(closed, 0, "geo", "g", 0, nullptr), ZV_RESULT_INVALID_NODE},
        {"zvRenameNode empty", zvRenameNode(closed, 1, ""), ZV_RESULT_INVALID_ARGUMENT},
        {"zvConnectNodeInput -1", zvConnectNodeInput(closed, 1, -1, 2, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvDisconnectNodeInput -1", zvDisconnectNodeInput(closed, -1, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvCookNode -1", zvCookNode(closed, -1, nullptr), ZV_RESULT_INVALID_NODE},
        {"zvGetCookState null", zvGetCookState(closed, 1, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvIsNodeDirty null", zvIsNodeDirty(closed, 1, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetStatus type 3", zvGetStatus(closed, static_cast<ZV_StatusType>(3), &value),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetStatusString size 0", zvGetStatusString(closed, ZV_STATUSTYPE_COOK_STATE, buffer, 0),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetConsoleMessages null", zvGetConsoleMessages(closed, 0, nullptr, 0, 1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetStringBufLength null", zvGetStringBufLength(closed, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetNodeInfo null", zvGetNodeInfo(closed, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetComposedChildNodeList -1", zvGetComposedChildNodeList(closed, 0, nullptr, -1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetGeoInfo null", zvGetGeoInfo(closed, 1, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetVertexList null", zvGetVertexList(closed, 1, 0, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetFaceCounts start -1", zvGetFaceCounts(closed, 1, 0, &value, -1, 1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetAttributeFloatData null data",
         zvGetAttributeFloatData(closed, 1, 0, "P", nullptr, 0, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetGroupMembership null name",
         zvGetGroupMembership(closed, 1, 0, 0, nullptr, nullptr, &value, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetTimelineOptions null", zvGetTimelineOptions(closed, nullptr), ZV_RESULT_INVALID_SESSION},
        {"zvGetTime", zvGetTime(closed, &seconds), ZV_RESULT_INVALID_SESSION},
        {"zvCookNode 1", zvCookNode(closed, 1, nullptr), ZV_RESULT_INVALID_SESSION},
        {"zvWaitCook", zvWaitCook(closed, 1, 0), ZV_RESULT_INVALID_SESSION},
        {"zvGetStatus", zvGetStatus(closed, ZV_STATUSTYPE_COOK_STATE, &value), ZV_RESULT_INVALID_SESSION},
        {"zvClearConsole", zvClearConsole(closed), ZV_RESULT_INVALID_SESSION},
        {"zvGetVertexList", zvGetVertexList(closed, 1, 0, &value, 0, 1), ZV_RESULT_INVALID_SESSION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.call;
    }
    EXPECT_EQ(zvStatusOfNegativeTypeFromC(), ZV_RESULT_INVALID_ARGUMENT);
}

// On an open session a null record gives ZV_RESULT_FAILURE for reading and for writing. The first
// read after that shows the values of a fresh session, so it must come before the timeline is
// changed.
TEST_F(CapiSession, TimelineNullRecordsGiveFailure) {
    EXPECT_EQ(zvGetTimelineOptions(session, nullptr), ZV_RESULT_FAILURE);
    EXPECT_EQ(zvSetTimelineOptions(session, nullptr), ZV_RESULT_FAILURE);
    ZV_TimelineOptions options{};
    ASSERT_EQ(zvGetTimelineOptions(session, &options), ZV_RESULT_SUCCESS);
    EXPECT_EQ(options.fps, 60.0);
    EXPECT_EQ(options.endTime, 4.0);
    // The members are, in order, fps, startTime and endTime.
    const ZV_TimelineOptions changed{24.0, 1.0, 2.0};
    ASSERT_EQ(zvSetTimelineOptions(session, &changed), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvGetTimelineOptions(session, &options), ZV_RESULT_SUCCESS);
    EXPECT_EQ(options.fps, 24.0);
    EXPECT_EQ(options.startTime, 1.0);
    ASSERT_EQ(zvSetTime(session, 1.5), ZV_RESULT_SUCCESS);
    double t = 0;
    ASSERT_EQ(zvGetTime(session, &t), ZV_RESULT_SUCCESS);
    EXPECT_EQ(t, 1.5);
}

// Timeline, time and graph text are recorded first, then every refused value is tried, and all
// three must read back unchanged. Values other than the defaults are set beforehand, so a reset to
// the defaults would be noticed too.
TEST_F(CapiSession, TimelineAndTimeRefuseValuesThatAreNotFinite) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const ZV_TimelineOptions kept{30.0, 1.0, 3.0};
    ASSERT_EQ(zvSetTimelineOptions(session, &kept), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvSetTime(session, 2.0), ZV_RESULT_SUCCESS);
    int32_t length = 0;
    ASSERT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
    // The length counts the terminator, and it stays in both strings; that does no harm, since
    // they are only compared with each other.
    std::string before(static_cast<size_t>(length), '\0');
    ASSERT_EQ(zvGetGraphString(session, before.data(), length), ZV_RESULT_SUCCESS);

    const struct {
        const char* what;
        ZV_TimelineOptions options;
        ZV_Result expected;
    } cases[] = {
        {"fps NaN", {kNaN, 0.0, 4.0}, ZV_RESULT_INVALID_ARGUMENT},
        {"infinite fps", {kInf, 0.0, 4.0}, ZV_RESULT_INVALID_ARGUMENT},
        {"start NaN", {24.0, kNaN, 4.0}, ZV_RESULT_INVALID_ARGUMENT},
        {"start minus infinity", {24.0, -kInf, 4.0}, ZV_RESULT_INVALID_ARGUMENT},
        {"end infinity", {24.0, 0.0, kInf}, ZV_RESULT_INVALID_ARGUMENT},
        {"end NaN", {24.0, 0.0, kNaN}, ZV_RESULT_INVALID_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zvSetTimelineOptions(session, &c.options), c.expected) << c.what;
        // The value is refused before the session is looked up.
        EXPECT_EQ(zvSetTimelineOptions(session + 1000, &c.options), c.expected) << c.what;
    }
    // Both infinities and NaN are tried because a plain range comparison treats them differently:
    // any ordering comparison with NaN is false.
    for (const double time : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(zvSetTime(session, time), ZV_RESULT_INVALID_ARGUMENT) << time;
        EXPECT_EQ(zvSetTime(session + 1000, time), ZV_RESULT_INVALID_ARGUMENT) << time;
    }
    ZV_TimelineOptions now{};
    ASSERT_EQ(zvGetTimelineOptions(session, &now), ZV_RESULT_SUCCESS);
    EXPECT_EQ(now.fps, kept.fps);
    EXPECT_EQ(now.startTime, kept.startTime);
    EXPECT_EQ(now.endTime, kept.endTime);
    double t = 0.0;
    ASSERT_EQ(zvGetTime(session, &t), ZV_RESULT_SUCCESS);
    EXPECT_EQ(t, 2.0);
    ASSERT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
    std::string after(static_cast<size_t>(length), '\0');
    ASSERT_EQ(zvGetGraphString(session, after.data(), length), ZV_RESULT_SUCCESS);
    // The text also covers saved state that the two getters do not return.
    EXPECT_EQ(after, before);

    // A finite time, however far out, is accepted.
    EXPECT_EQ(zvSetTime(session, -1e300), ZV_RESULT_SUCCESS);
}

// Every finite timeline is stored as given, and a saved document carries it into another session.
TEST_F(CapiSession, FiniteTimelinesAreStoredAsGivenAndSurviveTheDocument) {
    // Reversed ranges, zero and negative rates and extreme magnitudes are all legal; only values
    // that are not finite are refused. Clamping or swapping the ends would break these cases.
    const struct {
        const char* what;
        ZV_TimelineOptions options;
    } cases[] = {
        {"end before start", {24.0, 3.0, 1.0}},
        {"negative fps", {-5.0, 0.0, 4.0}},
        {"negative fps, end before start", {-30.0, 2.5, -2.5}},
        {"fps 0, empty range", {0.0, 2.0, 2.0}},
        {"negative zero fps", {-0.0, -1.0, 1.0}},
        {"tiny fps, huge range", {1e-300, -1e300, 1e300}},
        {"ordinary", {29.97, 0.5, 10.25}},
    };
    // One second session serves all cases, so each load must also replace the timeline left by the
    // case before it.
    const uint32_t other = openSession();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(zvSetTimelineOptions(session, &c.options), ZV_RESULT_SUCCESS);
        ZV_TimelineOptions stored{};
        ASSERT_EQ(zvGetTimelineOptions(session, &stored), ZV_RESULT_SUCCESS);
        // A byte comparison tells -0.0 from 0.0, which == treats as equal. The checks after the
        // load use ==, so they compare values and not the sign of a zero.
        EXPECT_EQ(std::memcmp(&stored, &c.options, sizeof stored), 0);

        ASSERT_EQ(zvLoadGraphString(other, graphText().c_str(), 0), ZV_RESULT_SUCCESS);
        // The whole text must match, so a load that succeeds but reports anything else fails the
        // case.
        EXPECT_EQ(callResultOf(other), "Graph loaded");
        ZV_TimelineOptions loaded{};
        ASSERT_EQ(zvGetTimelineOptions(other, &loaded), ZV_RESULT_SUCCESS);
        EXPECT_EQ(loaded.fps, c.options.fps);
        EXPECT_EQ(loaded.startTime, c.options.startTime);
        EXPECT_EQ(loaded.endTime, c.options.endTime);
    }
    EXPECT_EQ(zvCloseSession(other), ZV_RESULT_SUCCESS);
}

// Either pointer may be null, and both may be. Creating a session must raise the allocated count,
// so the first reading has to be taken before the session is opened; the live count may equal the
// allocated one but not pass it.
TEST(MemoryStats, LiveBytesNeverExceedAllocatedAndNullPointersAreSkipped) {
    EXPECT_EQ(zvGetMemoryStats(nullptr, nullptr), ZV_RESULT_SUCCESS);
    uint64_t before = 0;
    ASSERT_EQ(zvGetMemoryStats(&before, nullptr), ZV_RESULT_SUCCESS);
    const uint32_t id = openSession();
    uint64_t allocated = 0, live = 0;
    ASSERT_EQ(zvGetMemoryStats(&allocated, &live), ZV_RESULT_SUCCESS);
    EXPECT_GT(allocated, before);
    EXPECT_LE(live, allocated);
    EXPECT_EQ(zvCloseSession(id), ZV_RESULT_SUCCESS);
}

}  // namespace
