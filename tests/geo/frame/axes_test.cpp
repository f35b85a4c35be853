/*
 * Checks the tangents, up vectors and corner stretch computed along a curve, with the helper
 * vectors and the edge and frame counts they rest on. A test builds a Curve, and axesOf derives
 * its topology and runs curveAxes, which leaves the per-point axes in a Work and returns flags and
 * the closing angle. The same Work may serve several curves in turn, so tests read it before the
 * next call overwrites it.
 */
#include "geo/frame/axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/frame/frame_test_geometry.h"
#include "geo/frame/vectors.h"

namespace zv::frame {
namespace {

using frame_test::Curve;
using math::Vec3d;

void expectVec(const Vec3d& got, const Vec3d& want, double eps = 1e-9) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Handles primitive 0 alone. The topology has to come from the same curve, since curveAxes takes
// the edge and frame counts from it.
AxesResult axesOf(const Curve& c, const FrameParms& p, Work& w) {
    const CurveTopology topo = curveTopology(c.d, 0);
    return curveAxes(c.d, 0, topo, p, false, w);
}

TEST(FrameVectors, ArbitraryPerp) {
    expectVec(arbitraryPerp({0, 0, 2}), {0, 1, 0});
    const double third = 1.0 / 3.0;
    // The y axis less its part along (1, 1, 1): (0, 1, 0) - 1/3 * (1, 1, 1), then scaled to unit
    // length. Where x or y is zero in the input, the expected answer is a plain axis instead.
    expectVec(arbitraryPerp({1, 1, 1}), unit(Vec3d{-third, 1 - third, -third}));
    expectVec(arbitraryPerp({3, 0, 1}), {0, 1, 0});
    expectVec(arbitraryPerp({0, 2, 1}), {1, 0, 0});
    const Vec3d zero = arbitraryPerp({0, 0, 0});
    EXPECT_TRUE(std::isfinite(zero.x) && std::isfinite(zero.y) && std::isfinite(zero.z));
    expectVec(zero, {0, 1, 0});
    // Both arguments are parallel, so projecting one off the other leaves nothing and another axis
    // must step in.
    expectVec(perpendicularTo({0, 1, 0}, {0, 1, 0}), {1, 0, 0});
}

TEST(CurveTopology, Kinds) {
    const std::vector<Vec3d> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const CurveTopology open = curveTopology(Curve(pts, false).d, 0);
    EXPECT_EQ(open.edges, 2);
    EXPECT_EQ(open.frames, 3);
    const CurveTopology closed = curveTopology(Curve(pts, true).d, 0);
    EXPECT_EQ(closed.edges, 3);
    EXPECT_TRUE(closed.closed);
    // Four vertices, the last on point 0 again: three edges, but three frames rather than four, as
    // the last vertex has the first one's place.
    const CurveTopology repeats = curveTopology(Curve(pts, false, {0, 1, 2, 0}).d, 0);
    EXPECT_TRUE(repeats.repeatsFirst);
    EXPECT_EQ(repeats.edges, 3);
    EXPECT_EQ(repeats.frames, 3);
    const CurveTopology one = curveTopology(Curve({{1, 2, 3}}, false).d, 0);
    EXPECT_EQ(one.edges, 0);
    EXPECT_EQ(one.frames, 1);
}

TEST(CurveAxes, StraightAndCoincident) {
    Work w;
    FrameParms p;
    p.stretchAroundTurns = true;
    const Curve line({{0, 0, 0}, {0, 0, 2}}, false);
    AxesResult r = axesOf(line, p, w);
    EXPECT_TRUE(r.transportFrames);
    // A straight line has no corner, so the stretch stays off although the parameters ask for it.
    EXPECT_FALSE(r.stretch);
    EXPECT_TRUE(w.straight);
    for (int k = 0; k < 2; ++k) {
        expectVec(w.tangents[k], {0, 0, 1});
        expectVec(w.ups[k], {0, 1, 0});
    }
    const Curve same({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false);
    r = axesOf(same, p, w);
    // Coincident points give no direction at all, hence nothing to transport a frame along.
    EXPECT_FALSE(r.transportFrames);
    EXPECT_FALSE(r.stretch);
    // An up along the tangent falls back to a perpendicular axis.
    FrameParms along;
    along.upVector = {0, 1, 0};
    const Curve up({{0, 0, 0}, {0, 3, 0}}, false);
    axesOf(up, along, w);
    expectVec(w.ups[0], {1, 0, 0});
}

TEST(CurveAxes, ClosedSquareStretch) {
    Work w;
    FrameParms p;
    p.stretchAroundTurns = true;
    const Curve square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    const AxesResult r = axesOf(square, p, w);
    ASSERT_TRUE(r.stretch);
    const double h = std::sqrt(0.5);
    // Tangents halve the corner: +x and +y give (h, h, 0). Corner 0 of the closed square comes in
    // along -y and leaves along +x, hence (h, -h, 0).
    expectVec(w.tangents[1], {h, h, 0});
    expectVec(w.tangents[0], {h, -h, 0});
    for (int k = 0; k < 4; ++k) {
        // A quarter turn is split into two halves of 45 degrees, and 1 / cos(45 degrees) is the
        // square root of 2.
        EXPECT_NEAR(w.stretchAmounts[k], std::sqrt(2.0), 1e-12) << k;
    }
    // Corner 1: incoming +x, outgoing +y; the stretch runs along the diagonal.
    expectVec(w.stretchDirs[1], {-h, h, 0});
}

TEST(CurveAxes, Hairpin) {
    Work w;
    FrameParms p;
    p.stretchAroundTurns = true;
    const Curve pin({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0}}, false, {0, 1, 2});
    const AxesResult r = axesOf(pin, p, w);
    ASSERT_TRUE(r.stretch);
    // The directions +x and -x cancel, so they have no bisector and the outgoing one is expected.
    // The stretch 1 / cos(90 degrees) has no finite value, so the amount must stop at 10.
    expectVec(w.tangents[1], {-1, 0, 0});
    EXPECT_EQ(w.stretchAmounts[1], 10.0);
    expectVec(w.stretchDirs[1], {-1, 0, 0});
}

TEST(CurveAxes, DuplicatedPoints) {
    Work w;
    const Curve dup({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    FrameParms avg;
    axesOf(dup, avg, w);
    const double h = std::sqrt(0.5);
    // Points 1 to 3 coincide, so two edges have no length. When averaging, the first duplicate
    // keeps the incoming +x, the middle one takes the bisector and the last the outgoing +y. With
    // kTangentPrev all three keep +x, the last real direction before them.
    expectVec(w.tangents[1], {1, 0, 0});
    expectVec(w.tangents[2], {h, h, 0});
    expectVec(w.tangents[3], {0, 1, 0});
    FrameParms prev;
    prev.tangentType = kTangentPrev;
    axesOf(dup, prev, w);
    for (int k = 1; k <= 3; ++k) {
        expectVec(w.tangents[k], {1, 0, 0});
    }
}

// The last point stops one step short of the first; the caller closes the curve instead of
// repeating a point.
std::vector<Vec3d> circle(int n, double radius) {
    std::vector<Vec3d> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        pts.push_back({radius * std::cos(a), radius * std::sin(a), 0});
    }
    return pts;
}

TEST(CurveAxes, CounterClockwiseCircleUpIsMinusZ) {
    Work w;
    FrameParms p;
    const Curve c(circle(16, 2), true);
    axesOf(c, p, w);
    for (int k = 0; k < 16; ++k) {
        expectVec(w.ups[k], {0, 0, -1}, 1e-6);
    }
}

TEST(CurveAxes, ClosedTwistSpreadByArcLength) {
    // A closed helix-like loop whose transport leaves a twist at the seam.
    std::vector<Vec3d> pts;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * M_PI * i / 12;
        pts.push_back({std::cos(a) * (2 + (i % 3) * 0.3), std::sin(a), std::sin(2 * a)});
    }
    const Curve c(pts, true);
    FrameParms open;
    open.continuousClosed = false;
    open.upIsCurveNormal = false;
    // The two runs differ in continuousClosed alone, so the ups in plain are the reference from
    // which the added turn is measured.
    Work plain;
    axesOf(c, open, plain);
    FrameParms cont = open;
    cont.continuousClosed = true;
    Work w;
    const AxesResult r = axesOf(c, cont, w);
    // Without a real twist the loop below would compare zeros and prove nothing.
    ASSERT_GT(std::fabs(r.closingAngle), 1e-3);
    double L = 0;
    for (const Vec3d& e : w.edges) {
        L += math::length(e);
    }
    double s = 0;
    for (int k = 1; k < 12; ++k) {
        s += math::length(w.edges[k - 1]);
        const Vec3d& t = w.tangents[k];
        const Vec3d& u0 = plain.ups[k];
        // Signed angle from the plain up to the corrected one about the tangent. Both ups are
        // perpendicular to t, so the cross product lies along it and its dot with t carries the
        // sign.
        const double turned = std::atan2(math::dot(math::cross(u0, w.ups[k]), t), math::dot(u0, w.ups[k]));
        EXPECT_NEAR(turned, r.closingAngle * s / L, 1e-9) << k;
    }
}

}  // namespace
}  // namespace zv::frame

namespace zv::frame {
namespace {

TEST(CurveAxes, ReusedWorkMatchesAFreshOne) {
    FrameParms p;
    p.stretchAroundTurns = true;
    p.upVectorAtStart = false;
    p.adjustUpCurvature = true;
    Work reused;
    // Sizes shrink and grow, so entries left over from a longer curve would show. The even sizes,
    // 40 and 60, are closed and the others open.
    for (int n : {40, 5, 17, 3, 60}) {
        std::vector<math::Vec3d> pts;
        for (int i = 0; i < n; ++i) {
            pts.push_back({std::cos(0.3 * i) * i, std::sin(0.5 * i), 0.1 * i * i});
        }
        const frame_test::Curve c(pts, n % 2 == 0);
        Work fresh;
        const AxesResult a = axesOf(c, p, reused);
        const AxesResult b = axesOf(c, p, fresh);
        EXPECT_EQ(a.stretch, b.stretch);
        // Exact comparison: the same input must run through the same arithmetic, whatever the Work
        // held before.
        EXPECT_EQ(a.closingAngle, b.closingAngle);
        ASSERT_EQ(reused.tangents.size(), fresh.tangents.size());
        for (std::size_t k = 0; k < fresh.tangents.size(); ++k) {
            EXPECT_EQ(reused.tangents[k].x, fresh.tangents[k].x);
            EXPECT_EQ(reused.ups[k].y, fresh.ups[k].y);
            EXPECT_EQ(reused.stretchAmounts[k], fresh.stretchAmounts[k]);
        }
    }
}

}  // namespace
}  // namespace zv::frame

namespace zv::frame {
namespace {

TEST(CurveAxes, EndUpVectorFromAPrimitiveAttribute) {
    frame_test::Curve c({{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0}, {3, 0.2, 0}}, false);
    geo::Attribute* end =
        c.d.changeAttribute(geo::AttributeOwner::Primitive, "endup", geo::Storage::Float, 3, 0, nullptr);
    // The attribute holds (0, 0, -5) and must win over the parameter's (0, 1, 0); its length
    // doesn't matter, as the expected up is (0, 0, -1). The curve lies in the plane z = 0, so z is
    // perpendicular to its tangents and the ups at both ends come out exact.
    end->setFromDouble(0, 2, -5.0);
    FrameParms p;
    p.upIsCurveNormal = false;
    p.upVector = {0, 0, 1};
    p.useEndUpVector = true;
    p.endUpVector = {0, 1, 0};
    p.endUpVectorAttrib = end;
    Work w;
    axesOf(c, p, w);
    expectVec(w.ups[0], {0, 0, 1});
    expectVec(w.ups[3], {0, 0, -1});
}

}  // namespace
}  // namespace zv::frame
