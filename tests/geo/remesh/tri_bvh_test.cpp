/*
 * Checks the tree used to find the closest triangle to a point: its node layout, the search rules
 * and stopping during a build. The fixture builds the tree over all triangles of an input and
 * keeps the normals that a search needs to skip triangles facing away. A search returns a triangle
 * number, or -1, and leaves the weights of the closest point in the fixture's u and v. Small rows
 * of triangles show the exact layout, and a large sphere is compared with a brute-force search.
 */
#include "geo/remesh/tri_bvh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/math/closest.h"
#include "geo/remesh/remesh_meshes.h"
#include "support/stop_requests.h"

namespace zv::geo::remesh {
namespace {

class TriBvhTest : public testing::Test {
protected:
    // Copies the input, derives one normal per triangle from its winding and lists the triangle
    // numbers in order. Must run before nearest, and may be called again to replace the tree.
    void build(const Input& in, const CookStop& stop = {}) {
        input = in;
        normals.assign(input.triangles.size() / 3, {});
        TrackedVector<int32_t> ids;
        for (size_t t = 0; t < normals.size(); ++t) {
            const math::Vec3d& a = input.points[static_cast<size_t>(input.triangles[3 * t])];
            const math::Vec3d n = math::normalized(
                math::cross(input.points[static_cast<size_t>(input.triangles[3 * t + 1])] - a,
                            input.points[static_cast<size_t>(input.triangles[3 * t + 2])] - a));
            normals[t] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
            ids.push_back(static_cast<int32_t>(t));
        }
        bvh.build(input.points, input.triangles, ids, stop);
    }

    // Without a normal, triangles are not filtered by direction. A hint of -1 names no triangle to
    // try first.
    int nearest(const math::Vec3d& p, const math::Vec3d* n = nullptr, int hint = -1) {
        return bvh.nearest(p, normals, n, hint, u, v);
    }

    Input input;
    TrackedVector<math::Vec3f> normals;
    TriBvh bvh;
    // Outside the range of valid weights, so a search that fails to set them is noticed.
    double u = -1;
    double v = -1;
};

// Triangles of the XY plane along x: triangle i spans x in [2i, 2i + 1].
Input row(int n) {
    std::vector<math::Vec3d> points;
    std::vector<int32_t> triangles;
    for (int i = 0; i < n; ++i) {
        // Wound counter-clockwise, so the normals point along +z. The centroids differ only in x,
        // which makes the split direction clear.
        points.insert(points.end(), {{2.0 * i, 0, 0}, {2.0 * i + 1, 0, 0}, {2.0 * i, 1, 0}});
        triangles.insert(triangles.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    return test::mesh(points, triangles);
}

TEST_F(TriBvhTest, SingleTriangleIsOneLeafFoundFromEverywhere) {
    build(row(1));
    ASSERT_EQ(bvh.nodes().size(), 1u);
    EXPECT_EQ(bvh.nodes()[0].count, 1);
    EXPECT_EQ(bvh.nodes()[0].index, 0);
    for (const math::Vec3d& p : {math::Vec3d{0.25, 0.25, 3}, math::Vec3d{-50, 7, -2}, math::Vec3d{1, 0, 0}}) {
        EXPECT_EQ(nearest(p), 0);
    }
    nearest({0.25, 0.5, 1});
    // With legs of length 1 along x and y, the weights equal the coordinates of the projected
    // point.
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_DOUBLE_EQ(v, 0.5);
}

TEST_F(TriBvhTest, FiveTrianglesSplitTwoLeftThreeRight) {
    build(row(5));
    ASSERT_EQ(bvh.nodes().size(), 3u);
    const TriBvh::Node& root = bvh.nodes()[0];
    // A count of 0 marks an inner node, whose index is that of its right child. The left child
    // directly follows its parent, here node 1. In a leaf, count is the number of triangles.
    EXPECT_EQ(root.count, 0);
    EXPECT_EQ(root.index, 2);
    EXPECT_EQ(bvh.nodes()[1].count, 2);
    EXPECT_EQ(bvh.nodes()[2].count, 3);
    // Split along x: the two lowest centroids go left.
    EXPECT_EQ(bvh.ids()[0] + bvh.ids()[1], 1);
    // The float boxes enclose their triangles.
    EXPECT_LT(bvh.nodes()[1].lo[0], 0.0f);
    // Strictly beyond the last triangle, which ends at x = 9, so rounding to float cannot cut it
    // off.
    EXPECT_GT(bvh.nodes()[2].hi[0], 9.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nearest({2.0 * i + 0.2, 0.2, 0.5}), i);
    }
}

TEST_F(TriBvhTest, FacingAwayTrianglesAreSkipped) {
    build(row(5));
    const math::Vec3d down{0, 0, -1};
    const math::Vec3d side{1, 0, 0};
    // Any value outside the valid range would do; a failed search must leave both weights
    // untouched.
    u = v = 7;
    // The triangles face +z, so their normals give a dot product of -1 with this direction and
    // none remains.
    EXPECT_EQ(nearest({4.2, 0.2, 1}, &down), -1);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(v, 7);
    // Perpendicular normals are still accepted. x = 4.2 lies over triangle 2, which spans 4 to 5.
    EXPECT_EQ(nearest({4.2, 0.2, 1}, &side), 2);
}

TEST_F(TriBvhTest, EqualDistancesKeepTheFirstTried) {
    // Triangles 0 and 1 both at distance 1 from the origin.
    build(test::mesh({{-2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
                     {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(nearest({0, 0, 0}), 0);
    // The hinted triangle is tried first, and an equal distance found later does not replace it.
    EXPECT_EQ(nearest({0, 0, 0}, nullptr, 1), 1);
    EXPECT_EQ(nearest({0, 0, 0}, nullptr, 0), 0);
}

TEST_F(TriBvhTest, MatchesBruteForceOnALargeMesh) {
    // Over 20000 triangles: the two halves build in parallel.
    build(test::bumpySphere(32));
    ASSERT_GT(input.triangles.size() / 3, 20001u);
    std::mt19937 rng(7);
    // The cube reaches beyond the sphere, whose radius is about 1, so the queries fall both inside
    // and outside.
    std::uniform_real_distribution<double> coord(-1.5, 1.5);
    for (int q = 0; q < 200; ++q) {
        const math::Vec3d p{coord(rng), coord(rng), coord(rng)};
        double best = std::numeric_limits<double>::infinity();
        // Measures the distance to each triangle in turn, without the tree.
        for (size_t t = 0; t < normals.size(); ++t) {
            const math::Vec3d& a = input.points[static_cast<size_t>(input.triangles[3 * t])];
            const math::Vec3d& b = input.points[static_cast<size_t>(input.triangles[3 * t + 1])];
            const math::Vec3d& c = input.points[static_cast<size_t>(input.triangles[3 * t + 2])];
            double w0 = 0;
            double w1 = 0;
            double w2 = 0;
            math::closestOnTriangle(p, a, b, c, w0, w1, w2);
            best = std::min(best, math::lengthSquared(a * w0 + b * w1 + c * w2 - p));
        }
        const int t = nearest(p);
        ASSERT_GE(t, 0);
        const size_t ts = static_cast<size_t>(t);
        const math::Vec3d& a = input.points[static_cast<size_t>(input.triangles[3 * ts])];
        const math::Vec3d& b = input.points[static_cast<size_t>(input.triangles[3 * ts + 1])];
        const math::Vec3d& c = input.points[static_cast<size_t>(input.triangles[3 * ts + 2])];
        // Distances are compared and not triangle numbers, because a closest point on a shared
        // edge belongs to more than one triangle.
        EXPECT_DOUBLE_EQ(math::lengthSquared(a * (1 - u - v) + b * u + c * v - p), best);
    }
}

// Over a stretch of triangles: the split of the whole range looks at the
// stop.
TEST_F(TriBvhTest, BuildStopsAndANeverStopChangesNothing) {
    const Input sphere = test::bumpySphere(32);
    build(sphere);
    // Copies, because the builds below replace the tree's own lists.
    const TrackedVector<TriBvh::Node> nodes = bvh.nodes();
    const TrackedVector<int32_t> ids = bvh.ids();
    // Stops at the first poll and at the second, both of which a build of this size must reach.
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { build(sphere, asked.stop()); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    // The same tree object is built again after two interrupted builds and must come out complete.
    build(sphere, never.stop());
    EXPECT_EQ(bvh.ids(), ids);
    // The node count is checked first, as the loop indexes both lists. The order must match too,
    // so it may not depend on which half finishes first.
    ASSERT_EQ(bvh.nodes().size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TriBvh::Node& a = bvh.nodes()[i];
        const TriBvh::Node& b = nodes[i];
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(a.lo[k], b.lo[k]) << i;
            ASSERT_EQ(a.hi[k], b.hi[k]) << i;
        }
        ASSERT_EQ(a.index, b.index) << i;
        ASSERT_EQ(a.count, b.count) << i;
    }
}

}  // namespace
}  // namespace zv::geo::remesh
