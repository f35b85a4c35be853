/*
 * Checks the geometry behind the rows of a sweep: the points of built-in sections, the shrinking
 * rings of grid caps, the circle around a cross section, and the normal matrices and quaternions
 * derived from row matrices. The parts are called directly with small inputs whose results can be
 * worked out by hand, without planning a sweep. Row data lies in flat arrays in the scratch, with
 * 9 numbers for a matrix, 3 for a translation and 4 for a quaternion, so the indices below are
 * multiples of these.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/detail.h"
#include "core/math/mat3.h"
#include "core/math/quaternion.h"
#include "core/strings_table.h"
#include "geo/sweep/cap_rings.h"
#include "geo/sweep/cross_circle.h"
#include "geo/sweep/positions.h"
#include "geo/sweep/rows.h"
#include "sweep_fixture.h"

namespace zv::geo::sweep {
namespace {

// The first nine numbers are the 3 by 3 matrix and the last three the translation, so m[0], m[4]
// and m[8] are the diagonal and m[9] to m[11] the shift.
constexpr frame::Xform kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};

// Columns are counted round the tube, along one side of the square and along the whole ribbon, so
// 2 columns give a square 8 points and a ribbon 3. Reversing a closed shape keeps its first point
// and walks the other way, while a reversed ribbon starts at its other end. Values are compared
// exactly: the quarter points of the tube must be 0 and 1 without rounding left over from sine and
// cosine.
TEST(SweepBuiltInSection, ShapesExactly) {
    const struct {
        int32_t shape;
        int64_t columns;
        bool reversed;
        std::vector<double> xy;
    } cases[] = {
        {kShapeTube, 4, false, {1, 0, 0, -1, -1, 0, 0, 1}},
        {kShapeTube, 4, true, {1, 0, 0, 1, -1, 0, 0, -1}},
        {kShapeSquare, 2, false, {-1, -1, -1, 0, -1, 1, 0, 1, 1, 1, 1, 0, 1, -1, 0, -1}},
        {kShapeSquare, 1, false, {-1, -1, -1, 1, 1, 1, 1, -1}},
        {kShapeSquare, 1, true, {-1, -1, 1, -1, 1, 1, -1, 1}},
        {kShapeRibbon, 1, false, {-1, 0, 1, 0}},
        {kShapeRibbon, 2, true, {1, 0, 0, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        Scratch s;
        buildBuiltInSection(s, c.shape, c.columns, c.reversed);
        ASSERT_EQ(s.builtInPoints.size(), c.xy.size() / 2 * 3) << c.shape;
        for (size_t k = 0; k < c.xy.size() / 2; ++k) {
            EXPECT_EQ(s.builtInPoints[3 * k], c.xy[2 * k]) << c.shape << " " << k;
            EXPECT_EQ(s.builtInPoints[3 * k + 1], c.xy[2 * k + 1]) << c.shape << " " << k;
            EXPECT_EQ(s.builtInPoints[3 * k + 2], 0) << c.shape << " " << k;
        }
    }
}

TEST(SweepCapRings, ProfileFactors) {
    // Ring i of n runs from the pole at 0 towards the end section. Roundness 0 is a straight cone,
    // so ring 1 of 3 has scale 1/3 and offset 2/3. Roundness 1 follows a quarter circle, with the
    // sine and cosine of i/n times 90 degrees, and -1 curves inwards. Values between are mixed: at
    // 0.5, ring 2 of 4 is the average of 0.5 from the cone and about 0.707 from the circle.
    const struct {
        int64_t i, n;
        double roundness;
        double scale, offset;
    } cases[] = {
        {0, 3, 0, 0, 1},
        {1, 3, 0, 1.0 / 3, 2.0 / 3},
        {2, 3, 0, 2.0 / 3, 1.0 / 3},
        {1, 2, 1, std::sin(std::numbers::pi / 4), std::cos(std::numbers::pi / 4)},
        {0, 2, 1, 0, 1},
        {1, 4, -1, 1 - std::cos(std::numbers::pi / 8), 1 - std::sin(std::numbers::pi / 8)},
        {2, 4, 0.5, 0.5 * (0.5 + std::cos(std::numbers::pi / 4)),
         0.5 * (0.5 + std::sin(std::numbers::pi / 4))},
    };
    for (const auto& c : cases) {
        // Identity end frame, centre 0, offset along z: scale on the
        // diagonal, minus the offset weight in the translation.
        const frame::Xform x = capRingXform(c.i, c.n, {0, 0, 0}, kIdentity, c.roundness, {0, 0, 1});
        EXPECT_NEAR(x.m[0], c.scale, 1e-12) << c.i << "/" << c.n << " " << c.roundness;
        EXPECT_NEAR(x.m[8], c.scale, 1e-12) << c.i << "/" << c.n << " " << c.roundness;
        EXPECT_NEAR(x.m[11], -c.offset, 1e-12) << c.i << "/" << c.n << " " << c.roundness;
    }
    // The pole of a moved end frame: (centre - offset) carried by it.
    frame::Xform end = kIdentity;
    end.m[0] = 2;
    end.m[9] = 5;
    // At the pole the scale is 0, so the ring collapses to one point whatever the section looks
    // like. That point is 1 - 0.5 = 0.5 in the section's space, and the end frame doubles it and
    // moves it by 5, to 6.
    const frame::Xform pole = capRingXform(0, 3, {1, 0, 0}, end, 1, {0.5, 0, 0});
    EXPECT_EQ(pole.m[0], 0);
    EXPECT_DOUBLE_EQ(pole.m[9], 0.5 * 2 + 5);
}

class SweepCrossCircleTest : public testing::Test {
protected:
    // Replaces the detail's content with one closed polygon whose vertex v uses point v. Clearing
    // first lets a test loop over many shapes with the same detail.
    void curve(const std::vector<math::Vec3d>& points) {
        d.clear();
        d.setPointCount(static_cast<int64_t>(points.size()));
        for (size_t p = 0; p < points.size(); ++p) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(static_cast<int64_t>(p), k, points[p][k]);
            }
        }
        d.setVertexAndPrimitiveCounts(static_cast<int64_t>(points.size()), 1);
        for (size_t v = 0; v < points.size(); ++v) {
            d.setVertexPoint(static_cast<int64_t>(v), static_cast<int64_t>(v));
        }
        d.setPrimitive(0, 0, static_cast<int32_t>(points.size()), true);
    }

    StringsTable strings;
    Detail d{&strings};
    TrackedVector<Point2> scratch;
};

TEST_F(SweepCrossCircleTest, CentresRadiiAndAxes) {
    const double r2 = std::sqrt(0.5);
    // The axis is both input and output. Two points leave it free to turn about their line, so its
    // part across the line is kept and scaled to length 1, and an axis along the line stays
    // unchanged, length 3 included. For flat polygons it becomes the unit normal on the side of
    // the given axis: the square follows -3 to -1, and the clockwise square still gives +z. If the
    // given axis lies in the plane, the winding decides. One point gives radius 0 and centre 0,
    // not its own position.
    const struct {
        std::vector<math::Vec3d> points;
        math::Vec3d axisIn;
        math::Vec3d centre;
        double radius;
        math::Vec3d axisOut;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}}, {1, 1, 0}, {1, 0, 0}, 1, {0, 1, 0}},
        {{{0, 0, 0}, {2, 0, 0}}, {3, 0, 0}, {1, 0, 0}, 1, {3, 0, 0}},
        {{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, {0, 0, 1}, {2.5, 0, 0}, 2.5, {0, 0, 1}},
        {{{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {0, 0, 1}, {2, 0, 0}, 2, {0, 0, 1}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -3}, {0.5, 0.5, 0}, r2, {0, 0, -1}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0, 0}, {0.5, 0.5, 0}, r2, {0, 0, 1}},
        {{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 0, 1}, {0, 0, 0}, std::sqrt(2.0), {0, 0, 1}},
        {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 1, 0}, {2, 2, 2}, 0, {0, 1, 0}},
        // A figure of eight whose fan area cancels: the mean and the farthest point.
        {{{0, 0, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}},
         {0, 1, 0},
         {0, 0, 0},
         std::sqrt(2.0),
         {0, 1, 0}},
        {{{3, 0, 0}}, {0, 1, 0}, {0, 0, 0}, 0, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        curve(c.points);
        // A negative start value cannot be mistaken for a result, so the cases that expect radius
        // 0 show that it was written.
        double radius = -1;
        math::Vec3d centre;
        math::Vec3d axis = c.axisIn;
        crossSectionCircle(d, 0, radius, centre, &axis, scratch);
        EXPECT_NEAR(radius, c.radius, 1e-9) << c.points.size();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(centre[k], c.centre[k], 1e-9) << c.points.size() << " centre " << k;
            EXPECT_NEAR(axis[k], c.axisOut[k], 1e-9) << c.points.size() << " axis " << k;
        }
    }
}

TEST_F(SweepCrossCircleTest, RegularPolygonsWhateverTheirFirstVertex) {
    // The same heptagon, of radius 2 about (3, -1, 4), is listed from each of its seven corners in
    // turn. The circle must not depend on where the list starts, and a null axis is accepted when
    // just the circle is wanted.
    for (int first = 0; first < 7; ++first) {
        std::vector<math::Vec3d> points;
        for (int k = 0; k < 7; ++k) {
            const double a = 2 * std::numbers::pi * ((k + first) % 7) / 7;
            points.push_back({3 + 2 * std::cos(a), -1 + 2 * std::sin(a), 4});
        }
        curve(points);
        double radius = 0;
        math::Vec3d centre;
        crossSectionCircle(d, 0, radius, centre, nullptr, scratch);
        // Positions are single precision.
        EXPECT_NEAR(radius, 2, 1e-6) << first;
        EXPECT_NEAR(centre.x, 3, 1e-6) << first;
        EXPECT_NEAR(centre.y, -1, 1e-6) << first;
        EXPECT_NEAR(centre.z, 4, 1e-6) << first;
    }
}

// The return value is the squared radius, not the radius: the square of side 2 gives 2 and the
// line of length 4 gives 4. No points give 0, and one point gives 0 with the centre on it.
TEST(SweepEnclosingCircle, IncrementalCircles) {
    Point2 c;
    EXPECT_EQ(smallestEnclosingCircle({}, c), 0);
    const Point2 one[] = {{2, 3}};
    EXPECT_EQ(smallestEnclosingCircle(one, c), 0);
    EXPECT_EQ(c.x, 2);
    const Point2 square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_NEAR(smallestEnclosingCircle(square, c), 2, 1e-12);
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 1, 1e-12);
    // Collinear triples take the farthest pair.
    const Point2 line[] = {{0, 0}, {1, 0}, {4, 0}};
    EXPECT_NEAR(smallestEnclosingCircle(line, c), 4, 1e-12);
    EXPECT_NEAR(c.x, 2, 1e-12);
    // A fourth point on the first three's circle up to rounding keeps it;
    // one past the tolerance does not.
    const struct {
        double y;
        bool kept;
    } fourth[] = {{2 * (1 + 1e-14), true}, {2 * (1 + 1e-9), false}};
    for (const auto& f : fourth) {
        // The first three points define the circle about (1, 1) with squared radius 2, and (2, 2)
        // lies exactly on it. Moving the fourth point by a relative 1e-14 is taken for rounding
        // and leaves that circle untouched, while 1e-9 forces a new one.
        const Point2 four[] = {{0, 0}, {2, 0}, {0, 2}, {2, f.y}};
        const double r2 = smallestEnclosingCircle(four, c);
        EXPECT_EQ(r2 == 2 && c.x == 1 && c.y == 1, f.kept) << f.y;
        // In both cases the fourth point must be inside the result up to rounding, so a kept
        // circle cannot be one that misses its point by a visible amount.
        EXPECT_GE(r2 * (1 + 1e-12), (c.x - 2) * (c.x - 2) + (c.y - f.y) * (c.y - f.y)) << f.y;
    }
}

TEST(SweepRowTransforms, NormalMatricesAndQuaternions) {
    Scratch s;
    // The three rows cover the three branches: a proper rotation, a matrix with negative
    // determinant and one that cannot be inverted. They are processed in one call, so a fallback
    // on the last row must not disturb the two before it.
    const double rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double mirrored[9] = {-2, 0, 0, 0, 1, 0, 0, 0, 1};
    const double singular[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    s.rowMatrices.assign(rotation, rotation + 9);
    s.rowMatrices.insert(s.rowMatrices.end(), mirrored, mirrored + 9);
    s.rowMatrices.insert(s.rowMatrices.end(), singular, singular + 9);
    s.rowTranslations.assign(9, 0);
    prepareRowTransforms(s, true, true);
    ASSERT_EQ(s.rowNormalMatrices.size(), 27u);
    ASSERT_EQ(s.rowQuaternions.size(), 12u);
    // A rotation's normal matrix is its transpose.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(s.rowNormalMatrices[3 * r + c], rotation[3 * c + r], 1e-12);
        }
    }
    math::Mat3<double> rot;
    std::copy(rotation, rotation + 9, rot.m);
    const math::Quat q = math::quaternionOf(rot);
    EXPECT_NEAR(s.rowQuaternions[0], q.x, 1e-12);
    EXPECT_NEAR(s.rowQuaternions[3], q.w, 1e-12);
    // Mirrored: the negated inverse; the negated polar rotation.
    EXPECT_NEAR(s.rowNormalMatrices[9], 0.5, 1e-12);
    EXPECT_NEAR(s.rowNormalMatrices[13], -1, 1e-12);
    EXPECT_NEAR(s.rowQuaternions[4 + 3], 0, 1e-9);
    // Singular: identity and (0, 0, 0, 1).
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s.rowNormalMatrices[18 + k], k % 4 == 0 ? 1 : 0) << k;
    }
    EXPECT_EQ(s.rowQuaternions[8], 0);
    EXPECT_EQ(s.rowQuaternions[11], 1);
}

// Arrays that are not asked for stay empty, so their size can tell whether the data exists. The
// single row matrix is zero, which does not matter here because the sizes alone are compared.
TEST(SweepRowTransforms, OnlyWhatIsAskedIsSized) {
    const struct {
        bool normals, quaternions;
        size_t normalSize, quaternionSize;
    } cases[] = {{true, false, 9, 0}, {false, true, 0, 4}, {false, false, 0, 0}};
    for (const auto& c : cases) {
        Scratch s;
        s.rowMatrices.assign(9, 0);
        s.rowTranslations.assign(3, 0);
        prepareRowTransforms(s, c.normals, c.quaternions);
        EXPECT_EQ(s.rowNormalMatrices.size(), c.normalSize) << c.normals << c.quaternions;
        EXPECT_EQ(s.rowQuaternions.size(), c.quaternionSize) << c.normals << c.quaternions;
    }
}

}  // namespace
}  // namespace zv::geo::sweep
