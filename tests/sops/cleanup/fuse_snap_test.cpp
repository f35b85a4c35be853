/*
 * Checks which points the fuse operator pairs up and what they become. It covers both search
 * algorithms, the snap distance and per-point radius, attribute matching, targets named by an
 * attribute, and a second input that supplies the targets. Most tests read the snapped_to
 * attribute, which shows each decision directly, and then positions or the point count for its
 * effect. The last one cooks a separate node through runInternalCook instead of the fixture's.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "sops/cleanup/fuse_test_support.h"

namespace zv::fuse_test {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// Neighbours are 0.0008 apart, within the default tol3d, while the two ends at 0.0016 are not;
// this is what lets the algorithms differ.
const Points kLine = {{0, 0, 0}, {0.0008, 0, 0}, {0.0016, 0, 0}};

TEST_F(FuseTest, ThreePointsOnALineInBothModes) {
    struct Case {
        int algorithm;
        std::vector<int64_t> snappedTo;
        std::vector<double> fusedX;
    };
    // Algorithm 0 lets point 0 claim point 1, which leaves point 2 alone although point 1 is
    // 0.0008 away. Algorithm 1 gives each point its nearest: point 1 is equally far from 0 and 2
    // and takes 0, point 2 takes 1, and the chain fuses all three at their mean, 0.0008.
    const Case cases[] = {
        {0, {0, 0, -1}, {0.0004, 0.0016}},
        {1, {1, 0, 1}, {0.0008}},
    };
    for (const Case& c : cases) {
        setPoints(input(), kLine);
        set("algorithm", c.algorithm);
        set("createsnappedattrib", 1);
        set("consolidatesnappedpoints", 0);
        cook();
        EXPECT_EQ(snappedTo(), c.snappedTo) << c.algorithm;
        set("consolidatesnappedpoints", 1);
        cook();
        ASSERT_EQ(out().pointCount(), static_cast<int64_t>(c.fusedX.size())) << c.algorithm;
        for (size_t i = 0; i < c.fusedX.size(); ++i) {
            EXPECT_NEAR(x(static_cast<int64_t>(i)), c.fusedX[i], 1e-9) << c.algorithm;
        }
    }
}

TEST_F(FuseTest, SnapDistanceOffReachesEveryPoint) {
    setPoints(input(), {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    set("usetol3d", 0);
    set("positionsnapmethod", 1);
    cook();
    ASSERT_EQ(out().pointCount(), 1);
    // Method 1 keeps the x of the lowest point; an average would give 5.
    EXPECT_EQ(x(0), 0);
}

// A snap distance that evaluates to NaN (an expression such as 0/0) passes
// no distance test: coincident points stay apart in both algorithms.
TEST_F(FuseTest, NaNSnapDistanceSnapsNothing) {
    // Both passes share the fixture's node, so fusing is switched back on at the end of each.
    for (const int algorithm : {0, 1}) {
        setPoints(input(), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
        fuse.findParm("tol3d")->values[0] = std::numeric_limits<double>::quiet_NaN();
        set("algorithm", algorithm);
        set("createsnappedattrib", 1);
        cook();
        EXPECT_EQ(out().pointCount(), 4) << algorithm;
        set("consolidatesnappedpoints", 0);
        cook();
        EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, -1, -1})) << algorithm;
        set("consolidatesnappedpoints", 1);
    }
}

// Without useradiusattrib the pscale values have no effect and only 10.0005 is close enough. With
// it, the radius of 0.5 takes in the point at 0.4 but not the one at 0.6.
TEST_F(FuseTest, RadiusOnOneTargetWidensItsReach) {
    connectTarget();
    setPoints(second(), {{0, 0, 0}, {10, 0, 0}});
    pointAttribute(second(), "pscale", Storage::Float, {0.5, 0});
    setPoints(input(), {{0.4, 0, 0}, {0.6, 0, 0}, {10.0005, 0, 0}});
    pointAttribute(input(), "pscale", Storage::Float, {0, 0, 0});
    set("createsnappedattrib", 1);
    cook();
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, 1}));
    set("useradiusattrib", 1);
    cook();
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{0, -1, 1}));
    EXPECT_EQ(x(0), 0);
}

// Target 1 is nearer in plain distance, 0.25 against 0.45, yet target 0 is expected.
TEST_F(FuseTest, ClosestRanksDistancesDividedByTheRadius) {
    connectTarget();
    setPoints(second(), {{0, 0, 0}, {0.7, 0, 0}});
    pointAttribute(second(), "pscale", Storage::Float, {0.5, 0.1});
    setPoints(input(), {{0.45, 0, 0}});
    set("useradiusattrib", 1);
    set("algorithm", 1);
    set("createsnappedattrib", 1);
    cook();
    // 0.45 / 0.5 = 0.9 ranks ahead of 0.25 / 0.1 = 2.5.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{0}));
}

TEST_F(FuseTest, MatchAttributes) {
    struct Case {
        const char* what;
        int mismatch;
        double tolerance;
        double queryValue;
        double targetValue;
        bool onTarget;
        bool stringOnQuery;
        bool snaps;
    };
    // A condition that cannot be compared, because the target lacks the attribute or text meets a
    // number, is ignored and the point snaps. The mismatch setting inverts the test. 1 and 1.25
    // differ by 0.25, inside the tolerance of 0.5.
    const Case cases[] = {
        {"equal", 0, 0, 1, 1, true, false, true},
        {"different", 0, 0, 1, 2, true, false, false},
        {"within tolerance", 0, 0.5, 1, 1.25, true, false, true},
        {"mismatch of equal", 1, 0, 1, 1, true, false, false},
        {"mismatch of different", 1, 0, 1, 2, true, false, true},
        {"missing on input 1", 0, 0, 1, 2, false, false, true},
        {"string against numeric", 0, 0, 1, 2, true, true, true},
    };
    for (const Case& c : cases) {
        connectTarget();
        setPoints(second(), {{0, 0, 0}});
        setPoints(input(), {{0.0005, 0, 0}});
        if (c.onTarget) {
            pointAttribute(second(), "name", Storage::Float, {c.targetValue});
        }
        if (c.stringOnQuery) {
            geo::Attribute* a =
                input().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
            a->setFromDouble(0, 0, a->addString("a"));
        } else {
            pointAttribute(input(), "name", Storage::Float, {c.queryValue});
        }
        set("usematchattrib", 1);
        set("matchtype", c.mismatch);
        set("matchtol", c.tolerance);
        set("createsnappedattrib", 1);
        cook();
        EXPECT_EQ(snappedTo()[0], c.snaps ? 0 : -1) << c.what;
    }
}

TEST_F(FuseTest, StringMatchComparesTexts) {
    setPoints(input(), {{0, 0, 0}, {0.0005, 0, 0}, {0.0006, 0, 0}});
    geo::Attribute* a = input().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    a->setFromDouble(0, 0, a->addString("a"));
    a->setFromDouble(1, 0, a->addString("b"));
    a->setFromDouble(2, 0, a->addString("a"));
    set("usematchattrib", 1);
    set("createsnappedattrib", 1);
    set("consolidatesnappedpoints", 0);
    cook();
    // Point 2 passes over point 1, only 0.0001 away, for point 0, which has the same text.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{0, -1, 0}));
}

TEST_F(FuseTest, SpecifiedPointsThatDoNotSnap) {
    setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    pointAttribute(input(), "snap_to", Storage::Int, {-1, 9, 4, 3, 0});
    geo::ElementGroup* g = input().addGroup(AttributeOwner::Point, "targets", false, false);
    // The end of the range is exclusive: points 0 to 3 become members and point 4 does not.
    g->setRange(0, 4, true);
    set("snaptype", 2);
    set("usetargetgroup", 1);
    setString("targetgroup", "targets");
    set("createsnappedattrib", 1);
    set("consolidatesnappedpoints", 0);
    cook();
    // -1, past the count, a non-member and the point itself; only 4 -> 0 snaps.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, -1, -1, 0}));
    EXPECT_EQ(x(4), 0);
    EXPECT_EQ(x(2), 2);
}

// The points of kLine would fuse among themselves without a second input; with one connected, only
// its points are targets, so the geometry must come out unchanged.
TEST_F(FuseTest, FarSecondInputSnapsNothing) {
    connectTarget();
    setPoints(second(), {{100, 0, 0}});
    setPoints(input(), kLine);
    addPrimitive(input(), {0, 1, 2}, true);
    cook();
    sop_test::expectSameGeometry(out(), input(), 0);
}

TEST_F(FuseTest, EmptyTargetGroupWithASecondInputTakesEveryPoint) {
    connectTarget();
    setPoints(second(), {{5, 0, 0}, {0, 0, 0}});
    setPoints(input(), {{0.0001, 0, 0}, {5.0001, 0, 0}});
    set("createsnappedattrib", 1);
    cook();
    // The numbers refer to the second input, which stores its points in the opposite order, so
    // they cross over.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(x(0), 0);
    EXPECT_EQ(x(1), 5);
}

TEST_F(FuseTest, QueryPointsOnOneTargetFuseIntoTheLowest) {
    connectTarget();
    setPoints(second(), {{2, 0, 0}});
    setPoints(input(), {{5, 0, 0}, {2.0005, 0, 0}, {1.9995, 0, 0}});
    addPrimitive(input(), {0, 1, 2}, false);
    cook();
    ASSERT_EQ(out().pointCount(), 2);
    EXPECT_EQ(x(1), 2);
    // Points 1 and 2 become one, so the polyline 0, 1, 2 turns into 0, 1, 1 and the repeated
    // vertex is dropped.
    EXPECT_EQ(primitives(), (std::vector<std::vector<int64_t>>{{0, 1}}));
}

TEST_F(FuseTest, OneTargetValueByMethod) {
    struct Case {
        int method;
        double weight;
        double expected;
    };
    // Only the target's x of 2 and its weight enter, not the query's 2.0005: method 8 gives 2 * 2
    // = 4 and method 11 gives 0.5 * 2 = 1. With weight 0, method 10 has no weight to divide by and
    // must yield 0.
    const Case cases[] = {{0, 0.5, 2}, {8, 0.5, 4}, {9, 0.5, 2}, {11, 0.5, 1}, {10, 0.5, 2}, {10, 0, 0}};
    for (const Case& c : cases) {
        connectTarget();
        setPoints(second(), {{2, 0, 0}});
        pointAttribute(second(), "weight", Storage::Float, {c.weight});
        setPoints(input(), {{2.0005, 0, 0}});
        set("consolidatesnappedpoints", 0);
        set("positionsnapmethod", c.method);
        cook();
        EXPECT_EQ(x(0), c.expected) << "method " << c.method << " weight " << c.weight;
    }
}

// A value of 7 acts as 2, which fails here because the points have no snap_to attribute; -1 acts
// as 0 and fuses kLine into two points.
TEST_F(FuseTest, SnapTypeOutOfRangeIsClamped) {
    setPoints(input(), kLine);
    set("snaptype", 7);
    EXPECT_EQ(failure(), "Invalid attribute specification: \"snap_to\".");
    set("snaptype", -1);
    cook();
    EXPECT_EQ(out().pointCount(), 2);
}

TEST_F(FuseTest, SpecifiedCyclesFuseIntoTheirLowestPoint) {
    struct Case {
        std::vector<double> snapTo;
        int64_t points;
        double keptX;  // the kept point takes its final target's position
    };
    // The walk from point 0 ends at the last point before the cycle closes: in the second row 0,
    // 1, 2 leads to x = 2. In the last row point 3 points into the cycle and joins it, so one
    // point is left.
    const Case cases[] = {
        {{1, 0, -1, -1}, 3, 1},
        {{1, 2, 0, -1}, 2, 2},
        {{1, 2, 0, 2}, 1, 2},
    };
    for (const Case& c : cases) {
        setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        addPrimitive(input(), {0, 1, 2, 3}, true);
        addPrimitive(input(), {0, 3}, false);
        pointAttribute(input(), "snap_to", Storage::Int, c.snapTo);
        set("snaptype", 2);
        set("deldegen", 0);
        cook();
        ASSERT_EQ(out().pointCount(), c.points);
        // With deldegen 0 the collapsed primitives are kept, so their vertices can still be
        // checked for valid point numbers.
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            const int64_t p = out().vertexPoint.get(v, 0);
            EXPECT_GE(p, 0);
            EXPECT_LT(p, out().pointCount());
        }
        EXPECT_EQ(x(0), c.keptX);
    }
}

TEST_F(FuseTest, PrivateCookSettingOnlyGroupAndDistance) {
    TrackedPtr<InternalSource> feed = makeInternalSource(100, &strings);
    setPoints(*feed->output(), {{0, 0, 0}, {1e-11, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    addPrimitive(*feed->output(), {0, 2, 3}, true);
    addPrimitive(*feed->output(), {1, 3, 2}, true);
    feed->output()->addGroup(AttributeOwner::Point, "seam", false, false)->setRange(0, 2, true);
    Fuse inner(101, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(inner.connect(0, feed.get(), 0));
    // The fixture's set and setString act on its own node, so this node's parameters are written
    // directly.
    inner.findParm("querygroup")->setString(0, TrackedString("seam"));
    inner.findParm("tol3d")->setNumeric(0, 1e-10);
    TrackedString error;
    ASSERT_TRUE(runInternalCook(inner, error)) << error;
    const geo::Detail& d = *inner.outputGeo(0);
    EXPECT_EQ(d.pointCount(), 3);
    // Point 1 fuses into 0 and points 2 and 3 move down to 1 and 2, so the triangle 1, 3, 2 reads
    // 0, 2, 1.
    EXPECT_EQ(sop_test::primPoints(d, 1), (std::vector<int64_t>{0, 2, 1}));
}

}  // namespace
}  // namespace zv::fuse_test
