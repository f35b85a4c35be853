/*
 * Checks the relaxation that pushes overlapping points apart on a surface. Each test places points
 * as slot, u and v, adjusts the density or settings, and calls relax, which rewrites the same
 * arrays in place. Positions or raw coordinates are then compared with the input or an earlier
 * run. Since a run overwrites its input, points must be placed again before each new run.
 */
#include "geo/scatter/relax.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geo/scatter/scatter_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::scatter {
namespace {

using test::addCurve;
using test::addQuadGrid;
using test::surfaceOf;

class ScatterRelax : public testing::Test {
protected:
    void SetUp() override {
        // Slots run along the rows, so slot 5 is row 1, column 1, and its centre is (1.5, 1.5, 0).
        addQuadGrid(d, 4, 4);
        surface = surfaceOf(d);
        density.surface = &surface;
        density.densityScale = 1;
        normals.detail = &d;
        settings.iterations = 1;
        settings.radius.scale = 1;
    }
    // Each entry is slot, u, v. The slot travels as a float, which is exact for the small numbers
    // used here. Other scratch members keep what the last run left in them.
    void place(const std::vector<std::array<float, 3>>& points) {
        s.pointPrim.clear();
        s.pointU.clear();
        s.pointV.clear();
        for (const auto& p : points) {
            s.pointPrim.push_back(static_cast<int32_t>(p[0]));
            s.pointU.push_back(p[1]);
            s.pointV.push_back(p[2]);
        }
    }
    // The arrays hold four corners, so this works for points on the grid's quads and must not be
    // used for one on a long curve. It reads the slot after the move, so a point may have crossed
    // into a neighbour.
    math::Vec3d at(size_t i) const {
        const PrimRecord prim = surface.record(s.pointPrim[i]);
        math::Vec3d p[4];
        surface.gather(prim, p);
        double w[4];
        vertexWeights(prim.shape, 4, w, s.pointU[i], s.pointV[i]);
        return positionAt(w, p, 4);
    }
    void relax() { relaxPoints(s, surface, d.primitiveCount(), density, normals, settings); }

    StringsTable strings;
    Detail d{&strings};
    InputSurface surface;
    DensityContext density;
    NormalSource normals;
    RelaxSettings settings;
    ScatterScratch s;
};

TEST_F(ScatterRelax, CoincidentPointsMoveHalfTheirRadiiApart) {
    place({{5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}});
    relax();
    // For density 1 this is about 0.537. Both points start on the centre of slot 5, each moves by
    // r, and they end 2 * r, about 1.075, apart.
    const double r = std::sqrt(1 / (1 * 3.4641016151377544));
    const math::Vec3d a = at(0);
    const math::Vec3d b = at(1);
    EXPECT_NEAR(a.z, 0, 1e-6);
    EXPECT_NEAR(math::length(a - math::Vec3d{1.5, 1.5, 0}), r, 1e-5);
    EXPECT_NEAR(math::length(b - math::Vec3d{1.5, 1.5, 0}), r, 1e-5);
    EXPECT_NEAR(math::length(a - b), 2 * r, 1e-5);
}

TEST_F(ScatterRelax, UnmovedPointsKeepTheirBits) {
    // Far apart: no overlap, no displacement.
    place({{0, 0.3f, 0.7f}, {15, 0.1f, 0.9f}});
    // The radius falls with the root of the density, to about 0.054 here, while the points lie
    // about 4.25 apart.
    density.densityScale = 100;
    relax();
    EXPECT_EQ(s.pointPrim[0], 0);
    EXPECT_EQ(s.pointU[0], 0.3f);
    EXPECT_EQ(s.pointV[0], 0.7f);
    EXPECT_EQ(s.pointU[1], 0.1f);
}

TEST_F(ScatterRelax, InfiniteDensityMovesNothing) {
    place({{5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}});
    // The radius becomes 0, so even two points in the same place do not overlap.
    density.densityScale = std::numeric_limits<double>::infinity();
    relax();
    EXPECT_EQ(s.pointU[0], 0.5f);
    EXPECT_EQ(s.pointU[1], 0.5f);
    EXPECT_EQ(s.radius[0], 0.0f);
}

TEST_F(ScatterRelax, OwnPrimitiveModeNeverMixesPrimitives) {
    // Two points either side of the edge between slots 0 and 1.
    place({{0, 0.99f, 0.5f}, {1, 0.01f, 0.5f}, {0, 0.98f, 0.5f}});
    density.mode = kCountPerPrimitive;
    // Slot 0 has two points and slot 1 has one, as placed above. The last entry closes the table
    // with the slot count and the total, and rangeCount leaves it out.
    const PointRange ranges[] = {{0, 0}, {1, 2}, {16, 3}};
    density.ranges = ranges;
    density.rangeCount = 2;
    settings.ownPrimitive = true;
    settings.iterations = 5;
    relax();
    EXPECT_EQ(s.pointPrim[0], 0);
    EXPECT_EQ(s.pointPrim[1], 1);
    EXPECT_EQ(s.pointPrim[2], 0);
    // Slot 1's only point has nobody on its own primitive to push it.
    EXPECT_EQ(s.pointU[1], 0.01f);
}

TEST_F(ScatterRelax, SameResultOnAnyThreadCount) {
    std::vector<std::array<float, 3>> points;
    PrimStream rng(3, 4, 5);
    for (int k = 0; k < 3000; ++k) {
        // Initialisers in braces are evaluated left to right, so u is drawn before v with any
        // compiler and the input stays the same.
        points.push_back(
            {static_cast<float>(k % 16), static_cast<float>(rng.next()), static_cast<float>(rng.next())});
    }
    // 3,000 points on 16 unit quads are about 188 per unit of area, close to this density, so many
    // neighbours overlap and have to move.
    density.densityScale = 200;
    settings.iterations = 4;
    place(points);
    tbb::task_arena(1).execute([&] { relax(); });
    // Copies are needed because the second run overwrites the scratch arrays.
    const std::vector<float> u1(s.pointU.begin(), s.pointU.end());
    const std::vector<int32_t> p1(s.pointPrim.begin(), s.pointPrim.end());
    place(points);
    tbb::task_arena(8).execute([&] { relax(); });
    EXPECT_EQ(std::vector<float>(s.pointU.begin(), s.pointU.end()), u1);
    EXPECT_EQ(std::vector<int32_t>(s.pointPrim.begin(), s.pointPrim.end()), p1);
    // Equal results would prove little if nothing had moved.
    EXPECT_NE(u1[0], points[0][1]);
}

// The passes look at the stop by the vertices their points walk: a stop
// lands within the first points on a curve of 70,000 points.
TEST_F(ScatterRelax, ARequestedStopEndsTheRelaxationOnALongCurve) {
    // The curve becomes slot 16, after the 16 quads.
    addCurve(d, 70000);
    density.densityScale = 5;
    settings.iterations = 2;
    // The first two points are 0.0001 * 69,999, or about 7 segments, apart and push each other;
    // the third is far off.
    const std::vector<std::array<float, 3>> points = {{16, 0.1f, 0}, {16, 0.1001f, 0}, {16, 0.5f, 0}};
    const zv::test::StopAfterPolls asked(0);
    settings.stop = asked.stop();
    place(points);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { relax(); }));

    settings.stop = {};
    // The interrupted run may have left the arrays partly changed, so the points are set afresh.
    place(points);
    relax();
    const std::vector<float> plain(s.pointU.begin(), s.pointU.end());
    const zv::test::StopAfterPolls never(1 << 30);
    settings.stop = never.stop();
    place(points);
    relax();
    EXPECT_EQ(std::vector<float>(s.pointU.begin(), s.pointU.end()), plain);
    EXPECT_NE(plain[0], points[0][1]);
}

}  // namespace
}  // namespace zv::geo::scatter
