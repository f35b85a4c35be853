/*
 * Checks how clipCurveEnds cuts deformed geometry at planes through a curve's end positions,
 * facing along the tangents there. Each test builds points and polygons, which also derives the
 * start and end flags from x, then clips at the chosen sides and reads back the surviving
 * positions and polygon corners. With the one curve along +X the planes are x 0 and x 10, so the
 * expected results follow from the x coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_end_clip.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;
using curve_test::Prim;

// One curve from x 0 to x 10 along +X; the deformed output is built per test.
class PathEndClipTest : public testing::Test {
protected:
    void SetUp() override {
        pd::PathCurve c;
        c.startPos = {0, 0, 0};
        c.startTangent = {1, 0, 0};
        c.endPos = {10, 0, 0};
        c.endTangent = {1, 0, 0};
        s.curves.push_back(c);
    }
    // Flags each point by its x: before 0 at the start, past 10 at the end.
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        curve_test::build(out, points, prims);
        s.pointCurve.assign(points.size(), 0);
        start.clear();
        end.clear();
        for (const math::Vec3d& p : points) {
            // The comparisons are strict, so a point lying exactly on x 0 or x 10 counts as
            // inside.
            start.push_back(p.x < 0 ? 1 : 0);
            end.push_back(p.x > 10 ? 1 : 0);
        }
    }
    void clip(bool atStart, bool atEnd) {
        pd::clipCurveEnds(s, out, start.data(), end.data(), atStart, atEnd);
    }
    std::vector<double> xs() const {
        std::vector<double> v;
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            v.push_back(pd::pointPosition(out, p).x);
        }
        return v;
    }
    std::vector<int64_t> primPoints(int64_t prim) const {
        std::vector<int64_t> v;
        const geo::PrimitiveInfo info = out.primitiveInfo(prim);
        // A primitive's vertices are contiguous from info.start; vertexPoint turns each of them
        // into a point number.
        for (int64_t k = info.start; k < info.start + info.vertexCount; ++k) {
            v.push_back(out.vertexPoint.get(k, 0));
        }
        return v;
    }

    StringsTable strings;
    pd::PathDeformScratch s{&strings};
    geo::Detail out{&strings};
    std::vector<uint8_t> start;
    std::vector<uint8_t> end;
};

TEST_F(PathEndClipTest, StartPlaneCutsACrossingPolygon) {
    build({{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {5, 5, 5}}, {{0, true, {0, 1, 2, 3}}});
    clip(true, false);
    // Points 0 and 3 go, points 1, 2 and 4 keep their order, and the edges 0-1 and 2-3 each add a
    // point at x 0. The polygon has four corners again, two kept and two cut.
    EXPECT_EQ(xs(), (std::vector<double>{1, 1, 5, 0, 0})) << "kept points first, then the cuts";
    ASSERT_EQ(out.primitiveCount(), 1);
    EXPECT_EQ(primPoints(0).size(), 4u);
}

TEST_F(PathEndClipTest, PolygonsWhollyBeyondAPlaneLeave) {
    build({{-2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}},
          {{0, true, {0, 1, 2}}, {0, true, {3, 4, 5}}});
    clip(true, true);
    EXPECT_EQ(xs(), (std::vector<double>{2, 3, 3}));
    ASSERT_EQ(out.primitiveCount(), 1);
    // Points 3, 4 and 5 survive and are renumbered from 0, and the polygon follows them.
    EXPECT_EQ(primPoints(0), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(PathEndClipTest, FreePointsPastAClippedEndLeave) {
    build({{11, 0, 0}, {5, 0, 0}, {-3, 0, 0}}, {});
    start.assign(3, 0);  // the deformation flags a side only when it clips there
    clip(false, true);
    EXPECT_EQ(xs(), (std::vector<double>{5, -3})) << "the start is not clipped";
}

TEST_F(PathEndClipTest, BothPlanesCutOnePolygon) {
    build({{-1, 0, 0}, {11, 0, 0}, {11, 1, 0}, {-1, 1, 0}}, {{0, true, {0, 1, 2, 3}}});
    clip(true, true);
    ASSERT_EQ(out.primitiveCount(), 1);
    std::vector<double> x = xs();
    // Sorted because the order of the new points is not what is tested here.
    std::sort(x.begin(), x.end());
    const double expected[] = {0, 0, 10, 10};
    ASSERT_EQ(x.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(x[i], expected[i], 1e-5) << i;
    }
}

TEST_F(PathEndClipTest, ZeroTangentsAndNoCurvesClipNothing) {
    // A zero tangent gives no plane, so both points at x 11 stay although build flags them.
    s.curves[0].endTangent = {0, 0, 0};
    build({{9, 0, 0}, {11, 0, 0}, {11, 1, 0}}, {{0, true, {0, 1, 2}}});
    clip(false, true);
    EXPECT_EQ(xs(), (std::vector<double>{9, 11, 11}));
    // build still gives the points record 0, so the indices now match no record, and points and
    // polygon must stay as built.
    s.curves.clear();
    build({{12, 0, 0}, {-1, 0, 0}, {11, 1, 0}}, {{0, true, {1, 2, 0}}});
    clip(true, true);
    EXPECT_EQ(xs(), (std::vector<double>{12, -1, 11}));
    EXPECT_EQ(primPoints(0), (std::vector<int64_t>{1, 2, 0}));
}

}  // namespace
}  // namespace zv
