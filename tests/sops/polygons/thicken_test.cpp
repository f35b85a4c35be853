/*
 * Cooks a Thicken node on small grids and checks the shell it makes. The fixture connects a source
 * holding one quad to the node; tests change that input or the parameters, cook, and read the
 * output again. Geometry is judged by counts, closedness, signed volume and bounds, and groups by
 * their members and by the absence of working names. The later tests cover the node's conduct
 * around a cook: errors and the output kept after them, memory held between cooks, and
 * interruption by the session.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "nodes/stop_lookup.h"
#include "sops/polygons/thicken.h"
#include "sops/sop_test_support.h"
#include "support/stop_requests.h"

namespace zv::sop_test {
namespace {

using geo::AttributeOwner;

// The first of these also serves as a user-chosen name in OutputGroupNamesThatPublishNothing,
// where it must publish nothing.
constexpr const char* kWorkingNames[] = {"_thi_thickenBack",      "_thi_thickenFront",
                                         "_thi_thickenSide",      "_thi_thickenBackSeam",
                                         "_thi_thickenFrontSeam", "_thi_thickenMiddleSeam"};

// One unit quad in the z = 0 plane, its normal along -z.
class ThickenTest : public testing::Test {
public:
    ThickenTest() : source(&strings, 9), node(12, TrackedString("thicken1"), &strings, 0) {}

    // Runs before each test, so a test that wants another input calls setQuadGrid on it again
    // before its first cook.
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        setQuadGrid(input(), 1, 1);
    }

    // The source's own geometry, not a copy: edits made here are what the next cook reads.
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { setParm(node, name, 0, value); }
    // An ASSERT in a helper leaves only the helper. After a failed cook the test is marked failed,
    // but its following lines still run.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    // No group of any kind carries a working name.
    void expectNoWorkingGroups() const {
        for (const char* name : kWorkingNames) {
            for (const AttributeOwner o :
                 {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive}) {
                EXPECT_FALSE(groupMembers(out(), o, name)) << name;
            }
            // Edge groups need their own lookup, as they are not reached through an attribute
            // owner.
            EXPECT_FALSE(edgeGroupEdges(out(), name)) << name;
        }
    }

    StringsTable strings;
    SourceSop source;
    Thicken node;
};

// The sign of enclosedVolume depends on the winding, so a unit cube serves as the reference.
// Multiplied by this result, a shell wound like the cube gives a positive volume, and one turned
// inside out a negative one.
double outwardVolumeSign(StringsTable& strings) {
    geo::Detail cube(&strings);
    setUnitCube(cube);
    return enclosedVolume(cube) > 0 ? 1.0 : -1.0;
}

TEST_F(ThickenTest, OneDirectionMakesAnOutwardShellBehindTheNormals) {
    cook();
    // The quad's 4 points plus 4 moved ones; the faces are front, back and one side for each of
    // the 4 edges.
    EXPECT_EQ(out().pointCount(), 8);
    EXPECT_EQ(out().primitiveCount(), 6);
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    // Unit area times the default depth of 0.1.
    EXPECT_NEAR(enclosedVolume(out()) * outwardVolumeSign(strings), 0.1, 1e-6);
    const PointBounds b = pointBounds(out());
    // Compared exactly because the input side stays in place; the moved side is computed and gets
    // a tolerance.
    EXPECT_EQ(b.min[2], 0.0);
    EXPECT_NEAR(b.max[2], 0.1, 1e-6);
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    expectNoWorkingGroups();
    // The middle seam has no effect in one direction.
    const int64_t prims = out().primitiveCount();
    set("dissolve_middle_edge", 0);
    cook();
    EXPECT_EQ(out().primitiveCount(), prims);
}

TEST_F(ThickenTest, BothDirectionsJoinTheHalvesAtTheMiddleSeam) {
    struct Case {
        int dissolve;
        int64_t points;
        int64_t primitives;
    };
    // Dissolving the middle seam also drops its points.
    for (const Case c : {Case{1, 8, 6}, Case{0, 12, 10}}) {
        SCOPED_TRACE(c.dissolve);
        set("both_directions", 1);
        set("dissolve_middle_edge", c.dissolve);
        cook();
        // Kept, the seam adds a ring of 4 points between the two outer quads: 12 points, and 2 + 2
        // * 4 = 10 faces. Dissolved, the sides on either half become one, giving 8 points and 2 +
        // 4 = 6 faces.
        EXPECT_EQ(out().pointCount(), c.points);
        EXPECT_EQ(out().primitiveCount(), c.primitives);
        EXPECT_TRUE(isClosedOrientedSurface(out()));
        // Twice the volume of the one-way shell, as the depth applies in each direction: z runs
        // from -0.1 to 0.1.
        EXPECT_NEAR(enclosedVolume(out()) * outwardVolumeSign(strings), 0.2, 1e-6);
        const PointBounds b = pointBounds(out());
        EXPECT_NEAR(b.min[2], -0.1, 1e-6);
        EXPECT_NEAR(b.max[2], 0.1, 1e-6);
        expectNoWorkingGroups();
    }
}

TEST_F(ThickenTest, PrimitiveNormalModeStillMakesTheShell) {
    set("extrusionmode", 0);
    set("depth", 0.25);
    cook();
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    EXPECT_NEAR(pointBounds(out()).max[2], 0.25, 1e-6);
}

// Two quads folded down along x = 1: the left one facing -z, the right one
// in the plane x = 1 facing -x.
void setFold(geo::Detail& d) {
    setQuadGrid(d, 2, 1);
    // Points run along x first, so 2 and 5 are the two ends of the right-hand edge. Moving them
    // from (2, y, 0) to (1, y, -1) stands the second quad upright.
    for (int64_t p : {2, 5}) {
        d.P()->setFromDouble(p, 0, 1);
        d.P()->setFromDouble(p, 2, -1);
    }
}

bool hasPointNear(const geo::Detail& d, const math::Vec3<double>& at) {
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const math::Vec3<float> q = position(d, p);
        // Positions are floats, and 1.1 as a float is not the double 1.1, so an exact comparison
        // would miss points that are right.
        if (std::abs(q.x - at.x) < 1e-6 && std::abs(q.y - at.y) < 1e-6 && std::abs(q.z - at.z) < 1e-6) {
            return true;
        }
    }
    return false;
}

TEST_F(ThickenTest, PrimitiveNormalModeMovesEachFaceAlongItsOwnNormal) {
    setFold(input());
    set("extrusionmode", 0);
    cook();
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    // Six points of the fold and six moved ones; the shared edge is not split.
    EXPECT_EQ(out().pointCount(), 12);
    // Each face lies at the depth from its plane; the fold edge meets both.
    const math::Vec3<double> moved[] = {{0, 0, 0.1},   {0, 1, 0.1},  {1.1, 0, 0.1},
                                        {1.1, 1, 0.1}, {1.1, 0, -1}, {1.1, 1, -1}};
    // For example, the fold point (1, 0, 0) goes to (1.1, 0, 0.1), while (1, 0, -1) touches only
    // the upright face and moves along x alone, to (1.1, 0, -1).
    for (const math::Vec3<double>& at : moved) {
        EXPECT_TRUE(hasPointNear(out(), at)) << at.x << " " << at.y << " " << at.z;
    }
    // Blurred point normals lean the far edges towards the fold instead.
    set("extrusionmode", 1);
    cook();
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    for (const math::Vec3<double>& at : moved) {
        EXPECT_FALSE(hasPointNear(out(), at)) << at.x << " " << at.y << " " << at.z;
    }
}

TEST_F(ThickenTest, UnselectedPartPassesThroughBehindTheShell) {
    setQuadGrid(input(), 2, 1);
    ASSERT_NE(input().addGroup(AttributeOwner::Primitive, "left", false, false), nullptr);
    input().groupTables[static_cast<size_t>(AttributeOwner::Primitive)].find("left")->add(0);
    setText(node, "group", "left");
    cook();
    // Six shell faces and the untouched quad, which comes last and so has index 6.
    EXPECT_EQ(out().primitiveCount(), 7);
    EXPECT_EQ(primPoints(out(), 6).size(), 4u);
    EXPECT_EQ(position(out(), primPoints(out(), 6)[1]).x, 2.0f);
    // Inverted, the other quad is thickened and the left one passes.
    set("negate", 1);
    cook();
    EXPECT_EQ(out().primitiveCount(), 7);
    // The right quad spans x from 1 to 2, so a corner at x = 0 can only belong to the left one.
    EXPECT_EQ(position(out(), primPoints(out(), 6)[0]).x, 0.0f);
}

// A blank group selects the whole input, and its inverse selects nothing, so the single quad comes
// out as it went in and the cook still succeeds.
TEST_F(ThickenTest, InvertedEmptyGroupThickensNothing) {
    set("negate", 1);
    cook();
    EXPECT_EQ(out().pointCount(), 4);
    EXPECT_EQ(out().vertexCount(), 4);
    EXPECT_EQ(out().primitiveCount(), 1);
}

TEST_F(ThickenTest, OutputGroupsNameTheShellParts) {
    struct Case {
        const char* toggle;
        const char* name;
        // Chooses the lookup: seams are edge groups, the other parts are primitive groups.
        bool edges;
        int64_t count;
    };
    const Case cases[] = {
        {"outputbackgrp", "thickenBack", false, 1},
        {"outputfrontgrp", "thickenFront", false, 1},
        {"outputsidegrp", "thickenSide", false, 4},
        {"outputbackseamgrp", "thickenBackSeam", true, 4},
        {"outputfrontseamgrp", "thickenFrontSeam", true, 4},
    };
    // Each toggle is switched off again at the end of its turn, so every part is tested with the
    // other groups disabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        set(c.toggle, 1);
        cook();
        if (c.edges) {
            const auto edges = edgeGroupEdges(out(), c.name);
            ASSERT_TRUE(edges);
            EXPECT_EQ(static_cast<int64_t>(edges->size()), c.count);
        } else {
            const auto members = groupMembers(out(), AttributeOwner::Primitive, c.name);
            ASSERT_TRUE(members);
            EXPECT_EQ(static_cast<int64_t>(members->size()), c.count);
        }
        expectNoWorkingGroups();
        set(c.toggle, 0);
    }
    // The back seam lies on the moved side, the front seam on the input.
    set("outputbackseamgrp", 1);
    set("outputfrontseamgrp", 1);
    cook();
    const auto back = edgeGroupEdges(out(), "thickenBackSeam");
    const auto front = edgeGroupEdges(out(), "thickenFrontSeam");
    ASSERT_TRUE(back && front);
    for (const auto& [a, b] : *back) {
        ASSERT_LT(b, out().pointCount());
        EXPECT_NEAR(position(out(), a).z, 0.1, 1e-6);
        EXPECT_NEAR(position(out(), b).z, 0.1, 1e-6);
    }
    for (const auto& [a, b] : *front) {
        ASSERT_LT(b, out().pointCount());
        EXPECT_EQ(position(out(), a).z, 0.0f);
        EXPECT_EQ(position(out(), b).z, 0.0f);
    }
    // The middle seam is only published when it is kept.
    set("outputmiddleseamgrp", 1);
    cook();
    // The toggle is on, but a one-way shell has no middle seam, so no group appears, not even an
    // empty one.
    EXPECT_FALSE(edgeGroupEdges(out(), "thickenMiddleSeam"));
    set("both_directions", 1);
    set("dissolve_middle_edge", 0);
    cook();
    const auto middle = edgeGroupEdges(out(), "thickenMiddleSeam");
    ASSERT_TRUE(middle);
    // One edge for each side of the quad.
    EXPECT_EQ(middle->size(), 4u);
    expectNoWorkingGroups();
}

TEST_F(ThickenTest, OutputGroupNamesThatPublishNothing) {
    // Blank, a working name, a leading digit, a hyphen and a space. None of them makes the cook
    // fail; the group is simply not published.
    const char* const names[] = {"", "_thi_thickenBack", "1back", "back-face", "back face"};
    set("outputbackgrp", 1);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        setText(node, "backgrp", name);
        cook();
        const auto& live = out().groupTables[static_cast<size_t>(AttributeOwner::Primitive)].live;
        // The input carries no groups, so any live primitive group here would have come from the
        // node.
        EXPECT_TRUE(live.empty());
        expectNoWorkingGroups();
    }
}

TEST_F(ThickenTest, PublishedGroupReplacesAnInputGroupOfItsKindOnly) {
    ASSERT_NE(input().addGroup(AttributeOwner::Primitive, "shell", false, false), nullptr);
    ASSERT_NE(input().addGroup(AttributeOwner::Point, "shell", false, false), nullptr);
    input().groupTables[static_cast<size_t>(AttributeOwner::Primitive)].find("shell")->add(0);
    input().groupTables[static_cast<size_t>(AttributeOwner::Point)].find("shell")->add(0);
    set("outputsidegrp", 1);
    setText(node, "sidegrp", "shell");
    cook();
    const auto sides = groupMembers(out(), AttributeOwner::Primitive, "shell");
    ASSERT_TRUE(sides);
    // Exactly the four sides: the input group is replaced rather than added to. The point group of
    // the same name, checked next, survives.
    EXPECT_EQ(sides->size(), 4u);
    EXPECT_TRUE(groupMembers(out(), AttributeOwner::Point, "shell"));
    // A later pair with the same name wins.
    set("outputbackgrp", 1);
    setText(node, "backgrp", "shell");
    set("outputfrontgrp", 1);
    setText(node, "frontgrp", "shell");
    cook();
    // Back and front hold one face each and sides four. A count of 4 shows that the side group,
    // published last, replaced the others; a union would hold 6.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "shell")->size(), 4u);
}

TEST_F(ThickenTest, FailuresPassTheInnerTextAndKeepTheOutput) {
    // A successful cook first, so that there is an output for the failing ones to preserve.
    cook();
    const int64_t points = out().pointCount();
    struct Case {
        int groupType;
        const char* group;
        const char* message;
    };
    const Case cases[] = {{1, "", "Breakpoint groups are not supported."},
                          {0, "@bad", "Unsupported group pattern: @bad"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        set("grouptype", c.groupType);
        setText(node, "group", c.group);
        const int64_t before = node.cookCount();
        EXPECT_EQ(cookFailure(node), c.message);
        // A failed cook counts as well, which proves that the node really ran and did not just
        // repeat an earlier message.
        EXPECT_EQ(node.cookCount(), before + 1);
        EXPECT_EQ(out().pointCount(), points);
        set("grouptype", 0);
        setText(node, "group", "");
    }
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

// Only the selection can make a private cook fail: every later one gets
// fixed settings that its checks accept, and the shell stays far below the
// element limits of the extrusion and of the merges for any input a test
// can hold. The successful cook runs every private operator of its
// settings.
TEST_F(ThickenTest, CooksLeaveNoPrivateOperatorBehind) {
    struct Setting {
        int both;
        int dissolve;
    };
    struct Failure {
        int groupType;
        const char* group;
        const char* message;
    };
    const Failure failures[] = {{1, "", "Breakpoint groups are not supported."},
                                {0, "@bad", "Unsupported group pattern: @bad"}};
    // One full round: both failures, then a success with the group settings restored. Ending each
    // round in the same state is what makes the byte counts comparable.
    const auto failThenCook = [&] {
        for (const Failure& f : failures) {
            set("grouptype", f.groupType);
            setText(node, "group", f.group);
            EXPECT_EQ(cookFailure(node), f.message);
        }
        set("grouptype", 0);
        setText(node, "group", "");
        cook();
        // As the session does after every cook.
        node.outputGeo(0)->purgeRetired();
    };
    // The fourth combination is left out because dissolving has no effect in one direction.
    for (const Setting s : {Setting{0, 1}, Setting{1, 1}, Setting{1, 0}}) {
        SCOPED_TRACE(testing::Message() << s.both << " " << s.dissolve);
        set("both_directions", s.both);
        set("dissolve_middle_edge", s.dissolve);
        // The first round sets up process-wide tables that stay.
        failThenCook();
        const uint64_t start = MemoryTracker::liveBytes();
        failThenCook();
        // Equality is exact: the second round replaces an output of the same settings, so even one
        // operator left behind by a failure or a success would raise the count.
        EXPECT_EQ(MemoryTracker::liveBytes(), start);
    }
}

// Reads the parameters back without cooking, so the limit of 180 is seen to apply when the value
// is evaluated, not in the geometry.
TEST_F(ThickenTest, CuspAngleClampsAndDepthDoesNot) {
    setParm(node, "cuspangle", 0, 200);
    EXPECT_EQ(node.findParm("cuspangle")->evalNumeric(0), 180);
    setParm(node, "depth", 0, 5);
    EXPECT_EQ(node.findParm("depth")->evalNumeric(0), 5);
}

// A 60 x 60 grid of quads thickened both ways: the private blur, fusing
// and dissolving look at the session's stop, so a stop at any of those
// looks fails the thickening.
TEST_F(ThickenTest, PrivateCooksSeeTheSessionsStop) {
    setQuadGrid(input(), 60, 60);
    set("both_directions", 1);
    // Different poll counts let the stop arrive at different points of the cook; each must end in
    // the same interruption text.
    for (const int64_t polls : {0, 2, 6}) {
        // Created anew in each pass, so its polls are counted from the start.
        const zv::test::StopAfterPolls asked(polls);
        StopLookup lookup(asked.stop());
        node.setNodeLookup(&lookup);
        EXPECT_EQ(cookFailure(node), kCookInterrupted) << polls;
    }
    // The lookups lived only inside the loop, so the node must let go of the last one before it
    // cooks again. The cook that follows shows that interruptions leave the node usable.
    node.setNodeLookup(nullptr);
    cook();
}

}  // namespace
}  // namespace zv::sop_test
