/*
 * Checks Revolve on a profile small enough to work out by hand: one segment at radius 1 beside the
 * y axis. The fixture connects a source holding that profile to the node, and each test sets
 * parameters, cooks through cookFailure, which returns the failure text or "no failure", and reads
 * the output. The tests cover the placing of the rings, closure, texture coordinates, stretching,
 * the order of the failure checks, memory use and interruption. Parameters stay set on the node
 * between cooks within a test, so later steps build on earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "nodes/stop_lookup.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/revolve.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

// A polyline of two points at x = 1, from y = 0 to y = 1.
void setProfile(geo::Detail& d) {
    sop_test::setPolylines(d, {{1, 0, 0}, {1, 1, 0}}, {{0, 1}});
}

// A node with one output that is not a geometry operator.
class ObjectLevelNode : public NodeBase {
public:
    ObjectLevelNode() : NodeBase(6, TrackedString("obj"), -1, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return true; }
    // This type is what sets the node apart from a geometry operator. Connecting it succeeds, so
    // the failure has to come from the cook.
    int nodeType() const override { return kObjectLevel; }
};

// Owns a source with the two-point profile and a Revolve node fed by it, rebuilt for each test.
// The string table comes first among the members because the other two take its address.
class RevolveTest : public testing::Test {
protected:
    void SetUp() override {
        setProfile(*source.output());
        node.connect(0, &source, 0);
    }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // Angles in degrees, rounded to 1e-6, of the output points on y = 0,
    // measured from +x towards -z.
    std::set<double> anglesAtBase() const {
        std::set<double> angles;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            const math::Vec3<float> v = position(out(), p);
            // Points on the axis have no angle of their own and are left out, as are those of the
            // upper rim at y = 1.
            if (std::fabs(v.y) < 1e-6 && std::hypot(v.x, v.z) > 1e-6) {
                double a = std::atan2(-v.z, v.x) * 180 / std::numbers::pi;
                // Brings angles into 0 to 360, so -90 becomes 270. The small tolerance keeps a 0
                // that came out slightly negative from turning into nearly 360.
                a = a < -1e-3 ? a + 360 : a;
                // Rounding to four decimals absorbs float error, so that values such as 22.5
                // compare equal in a set.
                angles.insert(std::round(a * 1e4) / 1e4);
            }
        }
        return angles;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings, 4};
    Revolve node{1, TrackedString("revolve1"), &strings, 0};
};

// Values are clamped when they are set, as no cook runs here. Only the lower ends of "divs" and
// "maxstretcharoundturns" bite, turning 0 and 0.2 into 1; the other values are stored unchanged.
TEST_F(RevolveTest, StrictEndsClamp) {
    const struct {
        const char* name;
        double set, stored;
    } clamps[] = {{"divs", 0, 1},
                  {"divs", 80, 80},
                  {"maxstretcharoundturns", 0.2, 1},
                  {"origin", 7, 7},
                  {"angle", 720, 720}};
    for (const auto& c : clamps) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->values[0], c.stored) << c.name;
    }
}

// A ring holds two points. A full turn in 12 divisions gives 12 rings and 24 points, while an open
// arc in 4 divisions needs 5 rings, one at each end, and so 10 points. Type 2 has two points more,
// which add no angle to the set. With type 0 the start angle shifts the rings and the end angle
// does not shorten the turn. Types outside the range act as the nearest valid one: 7 as 2 and -2
// as 0.
TEST_F(RevolveTest, TurnsTheProfileByType) {
    const struct {
        int type;
        int divs;
        double start, end;
        std::set<double> angles;
        int64_t points;
    } cases[] = {
        {0, 12, 0, 360, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}, 24},
        {1, 4, 0, 90, {0, 22.5, 45, 67.5, 90}, 10},
        {0, 4, 45, 90, {45, 135, 225, 315}, 8},
        {2, 4, 0, 90, {0, 22.5, 45, 67.5, 90}, 12},
        {7, 4, 0, 90, {0, 22.5, 45, 67.5, 90}, 12},
        {-2, 4, 45, 90, {45, 135, 225, 315}, 8},
    };
    for (const auto& c : cases) {
        // All four parameters are written for every case, since the node still holds those of the
        // case before.
        setParm(node, "type", 0, c.type);
        setParm(node, "divs", 0, c.divs);
        setParm(node, "angle", 0, c.start);
        setParm(node, "angle", 1, c.end);
        ASSERT_EQ(cookFailure(node), "no failure") << c.type;
        EXPECT_EQ(out().pointCount(), c.points) << c.type;
        EXPECT_EQ(anglesAtBase(), c.angles) << c.type;
    }
}

TEST_F(RevolveTest, ClosedRevolutionClosesOnItself) {
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().pointCount(), 24);
    EXPECT_EQ(out().primitiveCount(), 12);
    // Counts the uses of each edge, keyed by its smaller point and then its larger one, so that
    // the two quads sharing an edge meet in one entry whichever way they run.
    std::map<std::pair<int64_t, int64_t>, int> edges;
    for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
        const std::vector<int64_t> p = sop_test::primPoints(out(), prim);
        ASSERT_EQ(p.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            ++edges[{std::min(p[k], p[(k + 1) % 4]), std::max(p[k], p[(k + 1) % 4])}];
        }
    }
    // A band: every edge between two quads but the 24 along the two rims.
    int rims = 0;
    for (const auto& [edge, count] : edges) {
        rims += count == 1 ? 1 : 0;
        EXPECT_LE(count, 2);
    }
    // The 12 quads have 48 sides: 24 on the rims, used once, and 12 shared edges used twice. A
    // band left open at the seam would show 26 single edges, two of them at its ends.
    EXPECT_EQ(rims, 24);
}

TEST_F(RevolveTest, TextureCoordinatesThroughItsSweep) {
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Attribute* uv = out().findAttribute(geo::AttributeOwner::Vertex, "uv");
    ASSERT_NE(uv, nullptr);
    std::set<double> us;
    std::set<double> vs;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        // The values are read per vertex because the seam points are shared: one point there
        // carries the first v for one quad and the last v for another.
        us.insert(uv->getAsDouble(v, 0));
        vs.insert(uv->getAsDouble(v, 1));
    }
    EXPECT_EQ(us, (std::set<double>{0, 1}));
    // One v per ring of the revolution and one for the closing seam.
    EXPECT_EQ(vs.size(), 13u);
    EXPECT_EQ(*vs.begin(), 0);
    sop_test::setParm(node, "computeuvs", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    // The earlier cook left "uv" on this output, so its absence also shows that nothing is carried
    // over.
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Vertex, "uv"), nullptr);
}

TEST_F(RevolveTest, AxisDirectionAndStretch) {
    setParm(node, "divs", 0, 4);
    // Turning the axis round reverses the sense of rotation, but four rings a quarter turn apart
    // fall on the same four angles.
    setParm(node, "dir", 1, -1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(anglesAtBase(), (std::set<double>{0, 90, 180, 270}));
    // Stretched around the turns: the profile moves out by 1 / cos 45.
    setParm(node, "dir", 1, 1);
    setParm(node, "stretcharoundturns", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    const math::Vec3<float> v = position(out(), 0);
    EXPECT_NEAR(std::hypot(v.x, v.z), std::sqrt(2.0), 1e-5);
    // The limit of 1.2 lies below the 1.414 that the quarter turns ask for, so the radius stops at
    // 1.2.
    setParm(node, "maxstretcharoundturns", 0, 1.2);
    ASSERT_EQ(cookFailure(node), "no failure");
    const math::Vec3<float> w = position(out(), 0);
    EXPECT_NEAR(std::hypot(w.x, w.z), 1.2, 1e-5);
}

TEST_F(RevolveTest, FailuresAndMessages) {
    EXPECT_EQ(cookFailure(node), "no failure");
    setText(node, "group", "2a");
    EXPECT_EQ(cookFailure(node), "Invalid group pattern.");
    // No geometry, checked before the group pattern is read: nothing
    // connected, a source without output geometry, a node that is not a
    // geometry operator.
    ObjectLevelNode objectLevel;
    // The bad pattern "2a" stays set through all three rounds, so getting the message about
    // sources shows which check runs first.
    for (int input = 0; input < 3; ++input) {
        node.disconnectAll();
        // Takes the geometry away in round 1 alone and gives it back in round 2, which leaves the
        // source usable after the loop.
        source.setHasGeometry(input != 1);
        if (input == 1) {
            node.connect(0, &source, 0);
        } else if (input == 2) {
            ASSERT_TRUE(node.connect(0, &objectLevel, 0));
        }
        EXPECT_EQ(cookFailure(node), "Not enough sources specified.") << input;
    }
    // Also takes objectLevel off the node, as this local is destroyed before the fixture's
    // members.
    node.disconnectAll();
    node.connect(0, &source, 0);
    setText(node, "group", "");
    // The count itself fits a 32-bit int, but with two points per ring the output would need
    // 4,000,000,000 points.
    setParm(node, "divs", 0, 2000000000);
    const uint64_t before = MemoryTracker::liveBytes();
    // Restarts the peak at the present level, so that it measures this cook alone. Staying within
    // 64 MiB shows that the count is refused before storage for it is allocated.
    MemoryTracker::peak_usage.store(before);
    EXPECT_EQ(cookFailure(node), "Too many elements.");
    EXPECT_LT(MemoryTracker::peak_usage.load() - before, uint64_t{64} << 20);
}

// The counter goes up on success, on a bad pattern and on a missing source alike.
TEST_F(RevolveTest, EveryCookCountsAlsoOneThatFails) {
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.cookCount(), 1);
    setText(node, "group", "2a");
    ASSERT_EQ(cookFailure(node), "Invalid group pattern.");
    EXPECT_EQ(node.cookCount(), 2);
    node.disconnectAll();
    ASSERT_EQ(cookFailure(node), "Not enough sources specified.");
    EXPECT_EQ(node.cookCount(), 3);
}

// Stored values that are not whole numbers: a toggle is on for any value but
// 0, as the private sweep is handed it.
TEST_F(RevolveTest, AToggleIsOnForAnyValueButZero) {
    setParm(node, "divs", 0, 4);
    setParm(node, "computeuvs", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().findAttribute(geo::AttributeOwner::Vertex, "uv"), nullptr);
    const math::Vec3<float> plain = position(out(), 0);
    // Baseline without stretching: radius 1, against the square root of 2 expected below once the
    // toggle is on with four divisions.
    ASSERT_NEAR(std::hypot(plain.x, plain.z), 1.0, 1e-5);
    for (const double value : {0.5, -0.25}) {
        // Written straight into the stored values, past setParm. Both 0.5 and -0.25 become 0 when
        // cut to an integer, so a toggle read that way would seem off.
        node.findParm("computeuvs")->values[0] = value;
        node.findParm("stretcharoundturns")->values[0] = value;
        ASSERT_EQ(cookFailure(node), "no failure") << value;
        EXPECT_NE(out().findAttribute(geo::AttributeOwner::Vertex, "uv"), nullptr) << value;
        const math::Vec3<float> v = position(out(), 0);
        EXPECT_NEAR(std::hypot(v.x, v.z), std::sqrt(2.0), 1e-5) << value;
    }
}

TEST_F(RevolveTest, LiveBytesComeBackAfterEachCook) {
    ASSERT_EQ(cookFailure(node), "no failure");
    // The first cook may leave buffers and output behind, so the level after it is the baseline: a
    // second equal cook must add nothing. Failing cooks are compared among themselves for the same
    // reason.
    const uint64_t afterFirst = MemoryTracker::liveBytes();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(MemoryTracker::liveBytes(), afterFirst);
    setText(node, "group", "2a");
    ASSERT_EQ(cookFailure(node), "Invalid group pattern.");
    const uint64_t afterFailure = MemoryTracker::liveBytes();
    ASSERT_EQ(cookFailure(node), "Invalid group pattern.");
    EXPECT_EQ(MemoryTracker::liveBytes(), afterFailure);
}

// The private sweep looks at the session's stop, so a stop at any of its
// looks fails the revolution; without a stop it cooks.
TEST_F(RevolveTest, ThePrivateSweepSeesTheSessionsStop) {
    // Each round lets one more look pass before the stop is raised, so the interruption lands at a
    // later point of the cook.
    for (const int64_t polls : {0, 1, 2}) {
        const zv::test::StopAfterPolls asked(polls);
        StopLookup lookup(asked.stop());
        node.setNodeLookup(&lookup);
        EXPECT_EQ(sop_test::cookFailure(node), kCookInterrupted) << polls;
    }
    // The lookup of each round is gone by now, so the node must let go of its address before it
    // cooks again.
    node.setNodeLookup(nullptr);
    EXPECT_EQ(sop_test::cookFailure(node), "no failure");
    EXPECT_GT(out().primitiveCount(), 0);
}

}  // namespace
}  // namespace zv
