/*
 * Checks the tube node: point and primitive layout, end caps, vertex normals, placement, and the
 * fit around a connected input. The tests share a fixture with one node, which keeps its
 * parameters and output between cooks, so several tests cook repeatedly to see that old results
 * are replaced or removed. By default there are two rings of 12 points, top ring first, wrapping
 * round the axis but not along it. A derived fixture connects a source node, and the tube then
 * takes its size and place from the source's points.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "sops/generators/tube.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;

// Evenly spaced indices; a negative step walks backwards, so run(11, 12, -1) is 11 down to 0.
std::vector<int64_t> run(int64_t first, int64_t count, int64_t step) {
    std::vector<int64_t> points;
    for (int64_t i = 0; i < count; ++i) {
        points.push_back(first + i * step);
    }
    return points;
}

class TubeTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        tube.cook();
        return *tube.outputGeo(0);
    }

    // Null when the output has no vertex normals, which several tests rely on.
    const geo::Attribute* vertexN() const {
        return tube.outputGeo(0)->findAttribute(geo::AttributeOwner::Vertex, "N");
    }

    StringsTable strings;
    Tube tube{7, TrackedString("tube1"), &strings, 0};
};

// Two rings make one band of 12 quads, so 48 vertices. Point 3 is a quarter turn on from point 0
// and lies on -z. Quad 11 wraps back to point 0 at the top and 12 at the bottom.
TEST_F(TubeTest, Defaults) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 24);
    ASSERT_EQ(d.primitiveCount(), 12);
    EXPECT_EQ(d.vertexCount(), 48);
    EXPECT_EQ(vertexN(), nullptr);
    sop_test::expectNear(position(d, 0), {1, 0.5, 0}, 1e-6);
    sop_test::expectNear(position(d, 12), {1, -0.5, 0}, 1e-6);
    sop_test::expectNear(position(d, 3), {0, 0.5, -1}, 1e-6);
    EXPECT_EQ(primPoints(d, 0), (std::vector<int64_t>{0, 1, 13, 12}));
    EXPECT_EQ(primPoints(d, 11), (std::vector<int64_t>{11, 0, 12, 23}));
    EXPECT_EQ(tube.inputLabel(0), "Bounding Source");
}

struct CapCase {
    const char* name;
    int surftype;
    // True lets the caps use the side's points; false gives each cap its own 12, raising the total
    // from 24 to 48.
    bool consolidate;
    int64_t points, prims, vertices;
    std::vector<int64_t> firstCap, secondCap;
    // The first primitive after the caps.
    std::vector<int64_t> firstSide;
    bool sideClosed;
};

class TubeCapTest : public TubeTest, public testing::WithParamInterface<CapCase> {};

// Caps are primitives 0 and 1 in every mode, so the sides start at primitive 2. The first cap runs
// round its ring backwards and the second forwards, which makes them face opposite ways. With
// separate points the reversal lies in the positions: point 24 + k copies 11 - k, so the indices
// themselves ascend.
TEST_P(TubeCapTest, CapsComeFirst) {
    const CapCase& c = GetParam();
    setParm(tube, "cap", 0, 1);
    setParm(tube, "consolidatepts", 0, c.consolidate);
    setParm(tube, "surftype", 0, c.surftype);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), c.points);
    ASSERT_EQ(d.primitiveCount(), c.prims);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    EXPECT_EQ(primPoints(d, 0), c.firstCap);
    EXPECT_EQ(primPoints(d, 1), c.secondCap);
    EXPECT_TRUE(d.primitiveInfo(0).closed);
    EXPECT_TRUE(d.primitiveInfo(1).closed);
    EXPECT_EQ(primPoints(d, 2), c.firstSide);
    EXPECT_EQ(d.primitiveInfo(2).closed, c.sideClosed);
    // Separate cap points repeat their ring's positions.
    for (int64_t k = 0; k < 12 && c.points == 48; ++k) {
        EXPECT_EQ(position(d, 24 + k), position(d, 11 - k)) << "first cap";
        EXPECT_EQ(position(d, 36 + k), position(d, 12 + k)) << "second cap";
    }
}

// The caps add 2 primitives and 24 vertices to each mode's own. Quads give 12 + 2 and 48 + 24 =
// 72, triangles 24 + 2 and 72 + 24 = 96. Columns are open two-point lines, so they give 12 + 2 and
// 24 + 24 = 48.
INSTANTIATE_TEST_SUITE_P(
    Caps, TubeCapTest,
    testing::Values(
        CapCase{"Consolidated", 4, true, 24, 14, 72, run(11, 12, -1), run(12, 12, 1), {0, 1, 13, 12}, true},
        CapCase{"Separate", 4, false, 48, 14, 72, run(24, 12, 1), run(36, 12, 1), {0, 1, 13, 12}, true},
        CapCase{"Triangles", 3, true, 24, 26, 96, run(11, 12, -1), run(12, 12, 1), {0, 1, 13}, true},
        CapCase{"Rows", 0, true, 24, 4, 48, run(11, 12, -1), run(12, 12, 1), run(0, 12, 1), true},
        CapCase{"Cols", 1, true, 24, 14, 48, run(11, 12, -1), run(12, 12, 1), {0, 12}, false},
        CapCase{"RowCol", 2, false, 48, 16, 72, run(24, 12, 1), run(36, 12, 1), run(0, 12, 1), true}),
    [](const testing::TestParamInfo<CapCase>& info) { return info.param.name; });

TEST_F(TubeTest, FacesAndCapsPointOutwards) {
    setParm(tube, "cap", 0, 1);
    setParm(tube, "vertexnormals", 0, 1);
    setParm(tube, "rows", 0, 3);
    const geo::Detail& d = cook();
    const geo::Attribute* n = vertexN();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->typeInfo, 4);
    // Cap vertices point up and down the axis; side vertex of point 0 along +x.
    EXPECT_NEAR(n->getAsDouble(0, 1), 1, 1e-6);
    EXPECT_NEAR(n->getAsDouble(12, 1), -1, 1e-6);
    const int64_t side = d.primitiveInfo(2).start;
    // The side normal belongs to the point, not the face: quad 0 is centred 15 degrees round, so a
    // flat normal would have x = cos 15 = 0.966 and fail.
    EXPECT_NEAR(n->getAsDouble(side, 0), 1, 1e-6);
    EXPECT_NEAR(n->getAsDouble(side, 1), 0, 1e-6);
}

// Three rings over a height of 4 sit at y = 2, 0 and -2, with radii 1, 0.5 and 0. The tip keeps
// its 12 points, all in one place. A radius scale of 0 then puts every ring on the axis.
TEST_F(TubeTest, ConeAndZeroRadiusScale) {
    setParm(tube, "rad", 1, 0);
    setParm(tube, "height", 0, 4);
    setParm(tube, "rows", 0, 3);
    const geo::Detail& cone = cook();
    for (int64_t k = 0; k < 12; ++k) {
        sop_test::expectNear(position(cone, 24 + k), {0, -2, 0}, 1e-6);
    }
    sop_test::expectNear(position(cone, 12), {0.5, 0, 0}, 1e-6);
    setParm(tube, "radscale", 0, 0);
    const geo::Detail& line = cook();
    for (int64_t i = 0; i < line.pointCount(); ++i) {
        const math::Vec3<float> p = position(line, i);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.z, 0);
    }
}

TEST_F(TubeTest, CountsBelowTheirLeastAreRaised) {
    setParm(tube, "rows", 0, 1);
    setParm(tube, "cols", 0, 2);
    // The strict ranges clamp stored values; values read below their least
    // are raised at cook time too.
    tube.findParm("rows")->values[0] = 1;
    tube.findParm("cols")->values[0] = 2;
    const geo::Detail& d = cook();
    // Counts of 2 rows and 3 columns: 6 points and one band of 3 quads.
    EXPECT_EQ(d.pointCount(), 6);
    EXPECT_EQ(d.primitiveCount(), 3);
}

TEST_F(TubeTest, OrientationAndPlacement) {
    setParm(tube, "orient", 0, 0);
    cook();
    sop_test::expectNear(position(*tube.outputGeo(0), 0), {0.5, -1, 0}, 1e-6);
    setParm(tube, "orient", 0, 2);
    setParm(tube, "t", 0, 3);
    cook();
    sop_test::expectNear(position(*tube.outputGeo(0), 0), {4, 0, 0.5}, 1e-6);
    // Clears the earlier move, since parameters last between cooks. The 90 degree turn about z
    // then takes (1, 0.5, 0) to (-0.5, 1, 0).
    setParm(tube, "orient", 0, 1);
    setParm(tube, "t", 0, 0);
    setParm(tube, "r", 2, 90);
    cook();
    sop_test::expectNear(position(*tube.outputGeo(0), 0), {-0.5, 1, 0}, 1e-6);
}

// Switches normals on, off and on again on one output, then picks a mode without faces while the
// switch stays on. Normals left over from the previous cook must go in both cases.
TEST_F(TubeTest, VertexNormalsOnlyForFacesAndRemovedWhenOff) {
    setParm(tube, "vertexnormals", 0, 1);
    cook();
    ASSERT_NE(vertexN(), nullptr);
    EXPECT_NEAR(vertexN()->getAsDouble(0, 0), 1, 1e-6);
    setParm(tube, "vertexnormals", 0, 0);
    cook();
    EXPECT_EQ(vertexN(), nullptr);
    setParm(tube, "vertexnormals", 0, 1);
    cook();
    ASSERT_NE(vertexN(), nullptr);
    setParm(tube, "surftype", 0, 0);
    cook();
    EXPECT_EQ(vertexN(), nullptr);
}

TEST_F(TubeTest, AnIntegerVertexNormalIsReplaced) {
    geo::Detail& out = *tube.output();
    tube.cook();
    // Added after a cook without normals, so the next cook meets an N of the wrong storage and
    // size and must replace it rather than write into it.
    out.addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Int, 1, 0, nullptr);
    setParm(tube, "vertexnormals", 0, 1);
    cook();
    const geo::Attribute* n = vertexN();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->storage, geo::Storage::Float);
    EXPECT_EQ(n->tupleSize, 3);
}

class TubeBoundingTest : public TubeTest {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs with the
    // source unconnected.
    void SetUp() override { ASSERT_TRUE(tube.connect(0, &source, 0)); }

    sop_test::SourceSop source{&strings};
};

// With no points to enclose, the tube keeps its 24 points but all sit at the origin, compared with
// zero tolerance. The move of 5 in x must have no effect.
TEST_F(TubeBoundingTest, EmptyInputCollapsesOntoTheOrigin) {
    source.setPoints({});
    setParm(tube, "t", 0, 5);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 24);
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        sop_test::expectNear(position(d, i), {0, 0, 0}, 0);
    }
}

TEST_F(TubeBoundingTest, EnclosesEveryInputPoint) {
    const std::vector<std::array<double, 3>> points = {
        {1, 2, 3}, {-1, 0.5, 2}, {0.25, 4, -1}, {2, 1, 0}, {0, 3, 1.5}};
    source.setPoints(points);
    for (int orient = 0; orient < 3; ++orient) {
        setParm(tube, "orient", 0, orient);
        // Placement parameters have no effect with an input.
        setParm(tube, "t", 1, 7);
        setParm(tube, "r", 0, 30);
        setParm(tube, "rad", 0, 9);
        setParm(tube, "height", 0, 0.1);
        const geo::Detail& d = cook();
        // Axis a runs along the tube; b and c span its cross-section.
        const int a = orient;
        const int b = (orient + 1) % 3;
        const int c = (orient + 2) % 3;
        // The first ring's centre and the last's lie on the axis.
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (const auto& p : points) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        double radius = 0;
        const math::Vec3<float> ring0 = position(d, 0);
        const double mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
        // Measured from the output: the distance of point 0 from the middle of the input's box.
        // For the y axis it is 2.062, set by the point (1, 2, 3) at hypot(2, 0.5), and not the 2.5
        // needed to hold the box's corners.
        radius = std::hypot(ring0[b] - mid[b], ring0[c] - mid[c]);
        EXPECT_NEAR(std::fabs(ring0[a] - position(d, 12)[a]), hi[a] - lo[a], 1e-5) << orient;
        for (const auto& p : points) {
            EXPECT_LE(std::hypot(p[b] - mid[b], p[c] - mid[c]), radius + 1e-5) << orient;
            // Takes the min and max of the two rings because either may be the lower end.
            EXPECT_GE(p[a], std::min(ring0[a], position(d, 12)[a]) - 1e-5) << orient;
            EXPECT_LE(p[a], std::max(ring0[a], position(d, 12)[a]) + 1e-5) << orient;
        }
        // At least one point must lie on the surface; without this check an oversized tube would
        // pass.
        bool touches = false;
        for (const auto& p : points) {
            touches = touches || std::fabs(std::hypot(p[b] - mid[b], p[c] - mid[c]) - radius) < 1e-5;
        }
        EXPECT_TRUE(touches) << orient;
    }
}

// 2^60 points fail at once. With 2^15 each way the 2^30 points pass, but triangles need 32767 *
// 32768 * 6 vertices, about 6.4 billion. The 24 points of the first cook must survive both
// failures.
TEST_F(TubeTest, BeyondTheLimitFailsAndKeepsTheOutput) {
    cook();
    setParm(tube, "rows", 0, 1 << 30);
    setParm(tube, "cols", 0, 1 << 30);
    EXPECT_EQ(cookFailure(tube), "Too many points.");
    setParm(tube, "rows", 0, 1 << 15);
    setParm(tube, "cols", 0, 1 << 15);
    setParm(tube, "surftype", 0, 3);
    EXPECT_EQ(cookFailure(tube), "Too many vertices.");
    EXPECT_EQ(tube.outputGeo(0)->pointCount(), 24);
}

}  // namespace
}  // namespace zv
