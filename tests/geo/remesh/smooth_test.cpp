/*
 * Checks one smoothing step on a loaded working mesh. Smoothing moves free points, projects them
 * back to the input surface and records the triangle, weights and size found there. A flat grid
 * covers the movement within the surface and the points that must stay put. A pyramid tip isolates
 * the movement along the normal, which depends on the smoothing strength.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/math/closest.h"
#include "geo/remesh/remesh_meshes.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

using RemesherSmoothTest = test::WorkingMeshTest;

TEST_F(RemesherSmoothTest, FlatGridPointsStayInThePlaneOnTheirTriangles) {
    Input in = test::grid(6);
    // A fixed seed keeps the grid the same from run to run.
    std::mt19937 rng(3);
    // Less than half a cell, so inner points keep between 0.8 and 5.2 and can still be told from
    // the border by the 0.5 and 5.5 bounds below.
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    in.sizes.assign(in.points.size(), 0);
    for (size_t p = 0; p < in.points.size(); ++p) {
        math::Vec3d& x = in.points[p];
        if (x.x > 0 && x.x < 6 && x.y > 0 && x.y < 6) {
            x.x += jitter(rng);
            x.y += jitter(rng);
        }
        // Linear in the position, so read back exactly wherever a point lands.
        in.sizes[p] = static_cast<float>(1 + x.x);
    }
    for (double smoothing : {0.1, 1.0}) {
        SCOPED_TRACE(smoothing);
        Options options;
        options.smoothing = smoothing;
        load(in, options);
        // Set after load, which starts from a new working mesh and would drop the flag. Point 8 is
        // (1, 1), the first inner point, as a row has 7 points.
        r.pointFlags[8] |= PointLocked;
        r.smooth();
        for (size_t p = 0; p < in.points.size(); ++p) {
            const math::Vec3d& x = r.positions[p];
            const math::Vec3d& old = in.points[p];
            const bool inner = old.x > 0.5 && old.x < 5.5 && old.y > 0.5 && old.y < 5.5 && p != 8;
            EXPECT_EQ(x.z, 0);
            // Exact on purpose: border points and the locked point must not change by even a
            // rounding error.
            EXPECT_EQ(x != old, inner);
            EXPECT_EQ((r.flags(static_cast<int>(p)) & PointMoved) != 0, inner);
            if (!inner) {
                continue;
            }
            // Located on the input triangle it lies on, the size read there.
            const size_t t = static_cast<size_t>(r.projTriangle[p]);
            const math::Vec3d& a = in.points[static_cast<size_t>(in.triangles[3 * t])];
            const math::Vec3d& b = in.points[static_cast<size_t>(in.triangles[3 * t + 1])];
            const math::Vec3d& c = in.points[static_cast<size_t>(in.triangles[3 * t + 2])];
            const double u = r.projU[p];
            const double v = r.projV[p];
            const math::Vec3d on = a * (1 - u - v) + b * u + c * v;
            EXPECT_NEAR(on.x, x.x, 1e-6);
            EXPECT_NEAR(on.y, x.y, 1e-6);
            EXPECT_GE(u, 0);
            EXPECT_GE(v, 0);
            // Each weight must be non-negative, while their sum may exceed 1 by rounding.
            EXPECT_LE(u + v, 1 + 1e-6);
            EXPECT_NEAR(r.pointSizes[p], 1 + x.x, 1e-5);
        }
    }
}

TEST_F(RemesherSmoothTest, NormalPartOfTheStepGrowsWithTheStrength) {
    // A pyramid tip above a flat ring: the tip's step points down, out of its surface.
    const int n = 6;
    std::vector<math::Vec3d> points = {{0, 0, 0.5}};
    std::vector<int32_t> triangles;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n;
        points.push_back({std::cos(a), std::sin(a), 0});
        // The ring closes by wrapping: the last triangle, i = 5, is 0, 6, 1.
        triangles.insert(triangles.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    // Starts at the tip's height, so even the weakest smoothing must lower it.
    double last = 0.5;
    for (double smoothing : {0.01, 0.5, 1.0}) {
        Options options;
        options.smoothing = smoothing;
        load(test::mesh(points, triangles), options);
        r.smooth();
        const double z = r.positions[0].z;
        // Projected back onto the tip, then lowered by smoothing^2 of the 0.5 drop.
        EXPECT_NEAR(z, 0.5 - smoothing * smoothing * 0.5, 1e-12);
        EXPECT_LT(z, last);
        last = z;
        // The ring is symmetric, so no sideways step is left over.
        EXPECT_NEAR(r.positions[0].x, 0, 1e-12);
    }
}

}  // namespace
}  // namespace zv::geo::remesh
