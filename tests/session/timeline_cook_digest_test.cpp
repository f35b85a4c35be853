// Cooks that read the timeline: frame and time variables, keys and a
// wrangle's time bindings.
#include <gtest/gtest.h>

#include <cstdint>

#include "nodes/sop_node.h"
#include "session/graph_test_support.h"
#include "support/detail_digest.h"

namespace zv::test {
namespace {

// A box whose size and centre follow the timeline variables and whose scale is
// keyed, into a wrangle that writes its time bindings to the colour.
constexpr const char* kTimelineGraph = R"({"format": "zorvan.graph", "version": 1, "nodes": [
{"path": "/obj/geo1", "type": "geo"},
{"path": "/obj/geo1/box1", "type": "box", "parms": {
 "size": [{"expr": "$FSTART * 0.5 + 2"}, {"expr": "$FEND * 0.25"}, {"expr": "$FPS / 7"}],
 "t": [{"expr": "$F"}, {"expr": "$FF * 0.5"}, {"expr": "$T * 3"}],
 "scale": {"keys": [{"t": 0, "v": 1}, {"t": 1, "v": 2.5}]}}},
{"path": "/obj/geo1/wrangle1", "type": "attribwrangle",
 "parms": {"snippet": "@Cd = set(@Time, @Frame, @TimeInc); @P.y += @Frame * 0.01;"},
 "inputs": [{"input": 0, "from": "/obj/geo1/box1", "output": 0}]}
]})";

struct TimelineCookCase {
    const char* label;
    TimelineOptions timeline;
    double time;
    uint64_t digest;
};

class TimelineCookDigest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_EQ(loadGraph(session, kTimelineGraph, false), Result::Success) << message();
        std::lock_guard lock(session.nodeTableMutex());
        wrangle = session.nodeIdLocked(
            session.resolveNodePathLocked(session.getNodeLocked(0), "/obj/geo1/wrangle1"));
    }

    uint64_t cookDigest(const TimelineOptions& timeline, double time) {
        EXPECT_EQ(session.setTimelineOptions(&timeline), Result::Success);
        EXPECT_EQ(session.setTime(time), Result::Success);
        EXPECT_EQ(cookAndWait(wrangle), static_cast<int32_t>(CookState::Done)) << message();
        const geo::Detail* out = node<SopNode>(wrangle).outputGeo(0);
        return out ? DetailDigest(*out).value() : 0;
    }

    int32_t wrangle = -1;
};

TEST_F(TimelineCookDigest, StoredTimelinesCookAsPinned) {
    // Each case follows the one before it: a rate of 0 keeps the rate of the previous case.
    const TimelineCookCase cases[] = {
        {"default at 2 s", {60.0, 0.0, 4.0}, 2.0, 16547092548863826562ull},
        {"film at 1.25 s", {24.0, 0.0, 10.0}, 1.25, 13538814701280235098ull},
        {"film between frames", {24.0, 0.0, 10.0}, 0.7, 9704328708933508758ull},
        {"rate 0 keeps 24", {0.0, 1.0, 3.0}, 0.7, 13827215872942444558ull},
        {"video with a negative start", {29.97, -1.0, 3.0}, -0.5, 13814374358309286694ull},
        {"empty range", {30.0, 2.0, 2.0}, 2.0, 743123262556542618ull},
        {"large range", {120.0, -1e6, 1e6}, 12345.678, 18332769772884883954ull},
    };
    for (const TimelineCookCase& c : cases) {
        EXPECT_EQ(cookDigest(c.timeline, c.time), c.digest) << c.label;
    }
}

TEST_F(TimelineCookDigest, ARateThatIsNotPositiveCooksAtTheLastPositiveRate) {
    const struct {
        const char* label;
        TimelineOptions timeline;
    } cases[] = {
        {"negative", {-5.0, 0.0, 10.0}},
        {"zero", {0.0, 0.0, 10.0}},
        {"negative zero", {-0.0, 0.0, 10.0}},
    };
    for (const auto& c : cases) {
        const uint64_t film = cookDigest({24.0, 0.0, 10.0}, 1.3);
        EXPECT_EQ(cookDigest(c.timeline, 1.3), film) << c.label;
    }
    // An end before the start cooks with the frame variables as stored.
    EXPECT_NE(cookDigest({24.0, 10.0, 0.0}, 1.3), cookDigest({24.0, 0.0, 10.0}, 1.3));
}

}  // namespace
}  // namespace zv::test
