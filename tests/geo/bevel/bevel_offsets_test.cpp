/*
 * Checks where the offset points of a bevel go, first as vectors from their corner's point and
 * then as limited positions. The fixture builds the corners for a selection and calls
 * computeOffsetVectors, which leaves displacements in offsetPositions. BevelLimits goes on to
 * applyOffsetLimits, which turns the same array into positions after shortening offsets whose
 * fronts would meet. The meshes are grids, folded or sheared where a case needs it, and two cubes,
 * so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/bevel/bevel_limits.h"
#include "geo/bevel/bevel_offsets.h"
#include "geo/bevel/bevel_test_mesh.h"
#include "geo/bevel/bevel_test_rig.h"

namespace zv::geo::bevel {
namespace {

using math::Vec3d;

// Float 0.1 differs from double 0.1 by about 1.5e-9, more than the tolerance of 1e-9 used below,
// so expectations need this value.
constexpr double kD = 0.1f;  // the offset as the node reads it, at float precision

void expectVector(const Vec3d& actual, const Vec3d& expected, const char* what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-9) << what << " component " << k;
    }
}

// Distance of x from the line through the origin along unit e.
double lineDistance(const Vec3d& x, const Vec3d& e) {
    // Removes the part of x along e and measures what is left, which is right only if e has unit
    // length.
    return math::length(x - e * math::dot(x, e));
}

class BevelOffsetTest : public testing::Test, public test::BevelRig {
protected:
    // Can be called repeatedly in one test, since the corners are rebuilt from the selection
    // before the vectors are computed.
    void offset(const SelectionParms& selection, const OffsetParms& parms) {
        buildCorners(selection);
        computeOffsetVectors(d, parms, s);
    }

    // Sliding is set both here and in plain(), because the selection and the offsets each have
    // their own copy. A test that changes one has to change the other as well.
    static SelectionParms edges(const char* group, Sliding sliding = Sliding::Auto) {
        SelectionParms p;
        p.group = group;
        p.sliding = sliding;
        return p;
    }

    static OffsetParms plain(float offset, Sliding sliding = Sliding::Auto, float asymTol = 0.5f,
                             bool restrict = true) {
        OffsetParms p;
        p.offset = offset;
        p.sliding = sliding;
        p.asymTol = asymTol;
        p.restrictSlides = restrict;
        return p;
    }

    // The 3 x 3 grid with its top row moved by +1 in x: the ring edge from
    // point 4 to point 7 runs at 45 degrees to the row through 3, 4, 5.
    void buildShearedGrid() {
        // The top row moves from x = 0, 1, 2 to x = 1, 2, 3, so the edge from point 4 at (1, 1) to
        // point 7 ends at (2, 2).
        test::buildGridMesh(d, 3, 3);
        for (int64_t p = 6; p < 9; ++p) {
            d.P()->setFromDouble(p, 0, static_cast<double>(p - 6) + 1);
        }
    }
};

TEST_F(BevelOffsetTest, ARingEdgeAtRightAnglesSlidesByTheOffset) {
    test::buildGridMesh(d, 3, 3);
    offset(edges("p3-4-5"), plain(0.1f));
    expectVector(vectorAt(4, 1), {0, -kD, 0}, "down");
    expectVector(vectorAt(4, 7), {0, kD, 0}, "up");
}

TEST_F(BevelOffsetTest, ARingEdgeAtFortyFiveDegreesSlidesByTheOffsetTimesRootTwo) {
    buildShearedGrid();
    offset(edges("p3-4-5"), plain(0.1f));
    // Sliding along a 45 degree edge must go the offset divided by sin 45 to get that far from the
    // bevelled row.
    EXPECT_NEAR(math::length(vectorAt(4, 7)), kD * std::sqrt(2.0), 1e-9);
    expectVector(vectorAt(4, 7), {kD, kD, 0}, "along the ring edge");
}

// Without sliding the point is placed straight above point 4. Naming the edge 4-7 as a slide edge
// makes it slide there, even though both sliding settings are still Never.
TEST_F(BevelOffsetTest, SlideEdgesSlideEvenWhenSlidingIsNever) {
    buildShearedGrid();
    offset(edges("p3-4-5", Sliding::Never), plain(0.1f, Sliding::Never));
    expectVector(vectorAt(4, 7), {0, kD, 0}, "solved");
    SelectionParms selection = edges("p3-4-5", Sliding::Never);
    selection.slideEdges = "p4-7";
    offset(selection, plain(0.1f, Sliding::Never));
    expectVector(vectorAt(4, 7), {kD, kD, 0}, "sliding");
}

TEST_F(BevelOffsetTest, RestrictedSlidesStopAtTheFarEndOfTheirEdge) {
    buildShearedGrid();
    // An offset of 2 needs a slide by (2, 2), but the edge is only (1, 1) long, so the restricted
    // slide ends at point 7.
    offset(edges("p3-4-5"), plain(2, Sliding::Auto, 0.5f, true));
    expectVector(vectorAt(4, 7), {1, 1, 0}, "restricted");
    offset(edges("p3-4-5"), plain(2, Sliding::Auto, 0.5f, false));
    expectVector(vectorAt(4, 7), {2, 2, 0}, "free");
}

// Point 5 moved so that the ring edge 4-7 makes 90 degrees with the edge to
// point 3 and asin(1/3) with the edge to point 5: slide distances 1 : 3.
TEST_F(BevelOffsetTest, AnAsymmetricRingEdgeIsSolvedUnlessTheToleranceAllowsIt) {
    // The two slide distances differ by two thirds of the larger one. A tolerance of 0.5 refuses
    // that and solves for the point, while 0.7 accepts it and slides.
    for (const float tolerance : {0.5f, 0.7f}) {
        test::buildGridMesh(d, 3, 3);
        d.P()->setFromDouble(5, 0, 1 + 1.0 / 3);
        d.P()->setFromDouble(5, 1, 1 + std::sqrt(8.0) / 3);
        offset(edges("p3-4-5"), plain(0.1f, Sliding::Auto, tolerance));
        const Vec3d& v = vectorAt(4, 7);
        const Vec3d eOut = math::normalized(s.positions[5] - s.positions[4]);
        // A solved point keeps the exact offset from both bevelled edges, whereas a slid one stays
        // on the ring edge, which runs straight up from point 4.
        if (tolerance < 0.667) {
            EXPECT_NEAR(lineDistance(v, {-1, 0, 0}), kD, 1e-9);
            EXPECT_NEAR(lineDistance(v, eOut), kD, 1e-9);
        } else {
            EXPECT_NEAR(v.x, 0, 1e-12);
            EXPECT_GT(v.y, 0);
        }
    }
}

TEST_F(BevelOffsetTest, CollinearBevelledEdgesOfOnePolygonOffsetAtRightAngles) {
    // No other edge meets point 1, and the offset lines of its two bevelled edges coincide. They
    // have no single crossing, so the expected point lies straight above or below point 1.
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, -1, 0}, {2, -1, 0}},
                      {test::polygon({0, 1, 2, 3, 4}), test::polygon({1, 0, 5, 6, 2})});
    offset(edges("p0-1-2"), plain(0.1f));
    expectVector(vectorAt(1, 2), {0, kD, 0}, "above");
    expectVector(vectorAt(1, 0), {0, -kD, 0}, "below");
}

TEST_F(BevelOffsetTest, TheEndOfASingleEdgeKeepsItsDistanceFromTheEdge) {
    test::buildGridMesh(d, 4, 4);
    // Both sides and the end slide by the full offset along the three other edges of point 5.
    offset(edges("p5-6"), plain(0.1f));
    expectVector(vectorAt(5, 1), {0, -kD, 0}, "down");
    expectVector(vectorAt(5, 4), {-kD, 0, 0}, "along");
    expectVector(vectorAt(5, 9), {0, kD, 0}, "up");
}

// The grid folded along the row of points 4 to 7: the edge from 5 to 4
// between the end's first and last slides is a crease.
TEST_F(BevelOffsetTest, ACreaseInsideTheEndOfAnEdgeKeepsItsPointPinned) {
    test::buildGridMesh(d, 4, 4);
    // Lowering the row at y = 0 tilts the first row of quads and leaves the others flat, which
    // makes the row at y = 1 a fold.
    for (int64_t p = 0; p < 4; ++p) {
        d.P()->setFromDouble(p, 2, -0.5);
    }
    offset(edges("p5-6"), plain(0.1f));
    expectVector(vectorAt(5, 4), {0, 0, 0}, "pinned on the crease");
    EXPECT_NEAR(math::length(vectorAt(5, 9)), kD, 1e-9);
    // The edge from 5 to 1 now slopes, so this checks only that its point still moves about the
    // full offset or more.
    EXPECT_GT(math::length(vectorAt(5, 1)), kD * 0.99);
    const BevelCorner& corner = s.corners[static_cast<size_t>(s.pointFirstCorner[5])];
    EXPECT_EQ(corner.hasPinnedPoint, 1);
}

TEST_F(BevelOffsetTest, NegativeAndNaNOffsetsActAsZero) {
    for (const float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // NaN compares false with everything, so it needs its own case beside the negative value.
        test::buildGridMesh(d, 4, 4);
        offset(edges("p5-6 p9-10-11"), plain(bad));
        for (size_t q = 0; q < s.offsetPositions.size(); ++q) {
            expectVector(s.offsetPositions[q], {0, 0, 0}, "vector");
        }
        for (const BevelCorner& corner : s.corners) {
            // A sliding corner that cannot move counts as pinned, but a solved one with a zero
            // vector does not.
            const bool slides = s.sectors[static_cast<size_t>(corner.firstSector)].sliding;
            EXPECT_EQ(corner.hasPinnedPoint, slides ? 1 : 0) << "point " << corner.point;
        }
    }
}

TEST_F(BevelOffsetTest, AScaleOfZeroPinsThePointsSlides) {
    test::buildGridMesh(d, 4, 4);
    const double one = 1;
    // The default of 1 leaves the other points at full offset, so only point 5 loses its slides.
    Attribute* scale = d.addAttribute(AttributeOwner::Point, "pscale", Storage::Float, 1, 0, &one);
    scale->setFromDouble(5, 0, 0);
    OffsetParms parms = plain(0.1f);
    parms.scaleByAttribute = true;
    parms.scaleAttribute = "pscale";
    offset(edges("p5-6"), parms);
    ASSERT_EQ(s.corners.size(), 2u);
    for (const BevelCorner& corner : s.corners) {
        const bool zero = corner.point == 5;
        EXPECT_EQ(corner.hasPinnedPoint, zero ? 1 : 0);
        for (int32_t q = corner.firstOffsetPoint; q < corner.firstOffsetPoint + corner.offsetPointCount;
             ++q) {
            EXPECT_EQ(s.offsetPointPinned[static_cast<size_t>(q)], zero ? 1 : 0);
            EXPECT_NEAR(math::length(s.offsetPositions[static_cast<size_t>(q)]), zero ? 0 : kD, 1e-9);
        }
    }
    d.addAttribute(AttributeOwner::Point, "label", Storage::String, 1, 0, nullptr);
    // A text attribute cannot scale anything, so point 5 gets the full offset again.
    parms.scaleAttribute = "label";
    offset(edges("p5-6"), parms);
    EXPECT_NEAR(math::length(vectorAt(5, 1)), kD, 1e-9);
}

// Two unit cubes, the second at x = 10 with its offsets scaled to a tenth.
void buildTwoCubes(Detail& d) {
    std::vector<Vec3d> points;
    std::vector<curve_test::Prim> prims;
    for (int cube = 0; cube < 2; ++cube) {
        const int64_t o = cube * 8;
        for (int k = 0; k < 8; ++k) {
            // The order is that of a face at z = 0 followed by the one above it; the second cube's
            // points are numbered 8 to 15.
            points.push_back({(k == 1 || k == 2 || k == 5 || k == 6 ? 1.0 : 0.0) + cube * 10,
                              k == 2 || k == 3 || k == 6 || k == 7 ? 1.0 : 0.0, k >= 4 ? 1.0 : 0.0});
        }
        for (const std::vector<int64_t>& face : std::vector<std::vector<int64_t>>{
                 {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}) {
            std::vector<int64_t> shifted;
            for (const int64_t p : face) {
                shifted.push_back(p + o);
            }
            prims.push_back(test::polygon(shifted));
        }
    }
    curve_test::build(d, points, prims);
    const double one = 1;
    Attribute* scale = d.addAttribute(AttributeOwner::Point, "pscale", Storage::Float, 1, 0, &one);
    // The second cube bevels by a tenth, so its fronts are far from meeting when those of the
    // first would already have crossed.
    for (int64_t p = 8; p < 16; ++p) {
        scale->setFromDouble(p, 0, 0.1);
    }
}

struct LimitCase {
    LoopLimit limit;
    double first, second;  // the fraction of the offset each cube keeps
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BevelLimits : public BevelOffsetTest, public testing::WithParamInterface<LimitCase> {};

// The offset points at both ends of every cube edge meet at 0.4 of the
// offset on the first cube and at 4 times it on the second. A group is
// rooted at its lowest point.
TEST_P(BevelLimits, StopTheGroupsWhoseFrontsWouldMeet) {
    buildTwoCubes(d);
    // Cube edges have length 1, so the fronts from both ends meet after 0.5 each. That is 0.5 /
    // 1.25 = 0.4 of the first cube's offset and 0.5 / 0.125 = 4 times the second's.
    OffsetParms parms = plain(1.25f);
    parms.scaleByAttribute = true;
    parms.scaleAttribute = "pscale";
    offset(edges(""), parms);
    // Copied because applyOffsetLimits overwrites these vectors with positions.
    const TrackedVector<Vec3d> vectors = s.offsetPositions;
    LimitParms limits;
    limits.limit = GetParam().limit;
    // The other two stops go off together with the loop limit, so that Never leaves the offsets
    // whole.
    limits.pinchStop = limits.limit != LoopLimit::Never;
    limits.slideEndStop = limits.limit != LoopLimit::Never;
    applyOffsetLimits(d, limits, s);
    // Sixteen corners with three bevelled edges each give one offset point per sector, 48 in all.
    ASSERT_EQ(s.offsetPositions.size(), 48u);
    for (const BevelCorner& corner : s.corners) {
        const double f = corner.point < 8 ? GetParam().first : GetParam().second;
        const int32_t cubeRoot = corner.point < 8 ? 0 : 8;
        // Without a limit each point is its own root. Limited individually, each cube is one group
        // rooted at 0 or 8; limited simultaneously, both cubes share root 0.
        EXPECT_EQ(corner.limitRoot, limits.limit == LoopLimit::Never          ? corner.point
                                    : limits.limit == LoopLimit::Individually ? cubeRoot
                                                                              : 0);
        for (int32_t q = corner.firstOffsetPoint; q < corner.firstOffsetPoint + corner.offsetPointCount;
             ++q) {
            const Vec3d expected =
                s.positions[static_cast<size_t>(corner.point)] + vectors[static_cast<size_t>(q)] * f;
            expectVector(s.offsetPositions[static_cast<size_t>(q)], expected, "position");
        }
    }
}

// Fronts stop at 0.999 of the way to their meeting, so the first cube keeps 0.3996 of its offset.
// The second could go to 4 times its own and keeps all of it, unless the simultaneous mode applies
// the smallest fraction to both.
INSTANTIATE_TEST_SUITE_P(Modes, BevelLimits,
                         testing::Values(LimitCase{LoopLimit::Never, 1, 1},
                                         LimitCase{LoopLimit::Individually, 0.999 * 0.4, 1},
                                         LimitCase{LoopLimit::Simultaneously, 0.999 * 0.4, 0.999 * 0.4}));

}  // namespace
}  // namespace zv::geo::bevel
