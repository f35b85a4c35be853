#include "geo/volume/triangle_soup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

using Corners = std::vector<math::Vec3d>;

std::vector<int32_t> triangulate(const Corners& c) {
    const TrackedVector<math::Vec3d> corners(c.begin(), c.end());
    TrackedVector<int32_t> tris;
    TrackedVector<double> ring;
    triangulateCorners(corners, tris, ring);
    return {tris.begin(), tris.end()};
}

// Sum of the triangles' areas projected on z, signed by their turn.
double signedAreaZ(const Corners& c, const std::vector<int32_t>& tris) {
    double area = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const math::Vec3d& a = c[static_cast<size_t>(tris[t])];
        const math::Vec3d& b = c[static_cast<size_t>(tris[t + 1])];
        const math::Vec3d& d = c[static_cast<size_t>(tris[t + 2])];
        area += 0.5 * ((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
    }
    return area;
}

struct TriangulationCase {
    const char* name;
    Corners corners;
    std::vector<int32_t> expected;  // empty: checked by area only
    double area;
};

TEST(TriangleSoup, TriangulationCases) {
    const std::vector<TriangulationCase> cases = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0.5},
        {"convex pentagon fanned",
         {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         7},
        // Corner 2 of the dart is reflex: split there.
        {"concave quad", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}}, {3, 0, 1, 3, 1, 2}, 1},
        {"concave quad, reflex corner 0",
         {{1, 1, 0}, {0, 0, 0}, {2, 1, 0}, {0, 2, 0}},
         {0, 1, 2, 0, 2, 3},
         1},
        // A crossing ring with reflex corners that the clipper cannot cut
        // completely: the fan.
        {"self-crossing polygon fanned",
         {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {1, 3, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         0},
        // All corners on one line: no corner is reflex, so the fan.
        {"degenerate polygon fanned",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         0},
    };
    for (const TriangulationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> tris = triangulate(c.corners);
        ASSERT_EQ(tris.size(), 3 * (c.corners.size() - 2));
        if (!c.expected.empty()) {
            EXPECT_EQ(tris, c.expected);
        }
        if (c.area != 0) {
            EXPECT_NEAR(signedAreaZ(c.corners, tris), c.area, 1e-12);
        }
    }
}

TEST(TriangleSoup, ConcavePentagonCoversItsOwnArea) {
    // Counter-clockwise seen from +z, reflex at corner 3, so deep that the
    // fan from corner 0 would fold.
    const Corners c = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0}, {0, 2, 0}};
    const std::vector<int32_t> tris = triangulate(c);
    ASSERT_EQ(tris.size(), 9u);
    double absolute = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const double a = signedAreaZ(c, {tris[t], tris[t + 1], tris[t + 2]});
        EXPECT_GT(a, 0) << t;
        absolute += std::fabs(a);
    }
    EXPECT_NEAR(absolute, 2.5, 1e-12);
    // The reversed ring is projected the other way round: the same cover.
    const Corners r = {c[0], c[4], c[3], c[2], c[1]};
    const std::vector<int32_t> back = triangulate(r);
    ASSERT_EQ(back.size(), 9u);
    EXPECT_NEAR(std::fabs(signedAreaZ(r, back)), 2.5, 1e-12);
}

class SoupTest : public testing::Test {
protected:
    int64_t addPoint(double x, double y, double z) {
        const int64_t p = d.pointCount();
        d.setPointCount(p + 1);
        d.P()->setFromDouble(p, 0, x);
        d.P()->setFromDouble(p, 1, y);
        d.P()->setFromDouble(p, 2, z);
        return p;
    }
    void addPolygon(const std::vector<int64_t>& points, bool closed) {
        const int64_t v0 = d.vertexCount();
        const int64_t prim = d.primitiveCount();
        d.setVertexAndPrimitiveCounts(v0 + static_cast<int64_t>(points.size()), prim + 1);
        for (size_t i = 0; i < points.size(); ++i) {
            d.setVertexPoint(v0 + static_cast<int64_t>(i), points[i]);
        }
        d.setPrimitive(prim, v0, static_cast<int32_t>(points.size()), closed);
    }

    StringsTable strings;
    Detail d{&strings};
    Sdf sdf;
};

TEST_F(SoupTest, ClosedPolygonsInVoxelUnits) {
    const int64_t a = addPoint(0.1, 0.2, 0.3);
    const int64_t b = addPoint(1, 0, 0);
    const int64_t c = addPoint(1, 1, 0);
    const int64_t e = addPoint(0, 1, 0);
    const int64_t nan = addPoint(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    addPolygon({a, b, c, e}, true);  // two triangles
    addPolygon({a, b, c}, false);    // open: skipped
    addPolygon({a, b}, true);        // too few vertices
    addPolygon({a, b, nan}, true);   // NaN corner: left out
    // A square with a NaN corner: only the fan triangle without it stays.
    addPolygon({a, b, c, nan}, true);
    sdf.staging.push_back({});
    buildTriangleSoup(d, 0.1, sdf);
    ASSERT_EQ(sdf.staging.size(), 3u);
    const double x = static_cast<float>(0.1f / 0.1);
    EXPECT_EQ(sdf.staging[0].a.x, x);
    EXPECT_EQ(sdf.staging[0].a.z, static_cast<double>(static_cast<float>(0.3f / 0.1)));
    EXPECT_EQ(sdf.staging[0].b.x, 10.0);
    EXPECT_EQ(sdf.staging[1].c.y, 10.0);
    EXPECT_EQ(sdf.staging[2].a.x, x);
    EXPECT_EQ(sdf.staging[2].c.y, 10.0);
}

// A stop that the ear clipper finds inside one large polygon ends the cut,
// rather than leaving a fan in its place.
TEST(TriangleSoup, AStopInsideTheEarClipperIsNotAFailedCut) {
    Corners star;
    for (int k = 0; k < 200000; ++k) {
        const double a = 2 * std::acos(-1.0) * k / 200000;
        const double r = k % 2 ? 0.5 : 1.0;
        star.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    const zv::test::StopAfterPolls asked(0);
    const CookStopScope scope(asked.stop());
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { triangulate(star); }));
}

// The soup looks at the stop by the polygons' vertices; one never requested
// changes nothing.
TEST_F(SoupTest, ARequestedStopEndsTheSoup) {
    for (int k = 0; k < 20000; ++k) {
        const double x = k % 200;
        const double y = k / 200;
        addPolygon(
            {addPoint(x, y, 0), addPoint(x + 1, y, 0), addPoint(x + 1, y + 1, 0), addPoint(x, y + 1, 0)},
            true);
    }
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildTriangleSoup(d, 0.1, sdf, asked.stop()); }));
    buildTriangleSoup(d, 0.1, sdf);
    const std::vector<Tri> plain(sdf.staging.begin(), sdf.staging.end());
    const zv::test::StopAfterPolls never(1 << 30);
    buildTriangleSoup(d, 0.1, sdf, never.stop());
    ASSERT_EQ(sdf.staging.size(), plain.size());
    EXPECT_EQ(plain.size(), 40000u);
    for (size_t t = 0; t < plain.size(); ++t) {
        EXPECT_TRUE(sdf.staging[t].a == plain[t].a && sdf.staging[t].b == plain[t].b &&
                    sdf.staging[t].c == plain[t].c)
            << t;
    }
}

}  // namespace
}  // namespace zv::geo::volume
