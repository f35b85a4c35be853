/*
 * Checks vertex normals on small geometries whose expected values can be worked out by hand. Most
 * tests fill the fixture's geometry, call compute() with a weighting and a cusp angle, and compare
 * single vertices with expectVertex(). They cover which corners around a point share a normal
 * (cusp angle, hard edges, primitive mask), how the shared corners are weighted, and which
 * vertices stay zero. The last tests go through the lower-level topology call to request a stop,
 * and write into paged attribute storage instead of a list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "core/edge_group.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"
#include "geo/normals/normals_topology.h"
#include "support/stop_requests.h"

namespace zv::geo::normals {
namespace {

using math::Vec3;
using normals_test::build;
using normals_test::unit;

// The tolerance is absolute and applies to each component; it leaves room for the float rounding
// of a unit vector.
constexpr double kVertexTol = 1e-6;

class VertexNormalsTest : public testing::Test {
protected:
    // The output list is new in each call but the scratch belongs to the fixture, so a test that
    // calls this several times also reuses the scratch.
    TrackedVector<float> compute(int weighting, double cusp, const geo::EdgeGroup* hard = nullptr) {
        TrackedVector<float> out;
        if (hard) {
            computeVertexNormals(geo, weighting, cusp, hard, out, scratch);
        } else {
            computeVertexNormals(geo, weighting, cusp, out, scratch);
        }
        // This is an EXPECT because gtest's ASSERT macros work only in functions that return void.
        EXPECT_EQ(out.size(), static_cast<std::size_t>(3 * geo.vertexCount()));
        return out;
    }

    static void expectVertex(const TrackedVector<float>& out, int64_t v, const Vec3<double>& expected,
                             const char* what) {
        EXPECT_NEAR(out[3 * v], expected.x, kVertexTol) << what << " vertex " << v;
        EXPECT_NEAR(out[3 * v + 1], expected.y, kVertexTol) << what << " vertex " << v;
        EXPECT_NEAR(out[3 * v + 2], expected.z, kVertexTol) << what << " vertex " << v;
    }

    // The cube's face normals, by primitive.
    static Vec3<double> cubeFace(int64_t prim) {
        static const Vec3<double> faces[6] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                              {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        return faces[prim];
    }

    // Two quads sharing the edge of points 0 and 3: quad 0 is flat facing +Y,
    // quad 1 rises from that edge by `degrees` towards -X.
    void buildFold(double degrees) {
        // At 90 degrees points 4 and 5 stand straight above the shared edge and the normal of quad
        // 1 is (1, 0, 0). In general the two face normals are exactly `degrees` apart, which is
        // the angle the cusp is tested against.
        const double a = degrees * std::numbers::pi / 180.0;
        const auto x = static_cast<float>(-std::cos(a));
        const auto y = static_cast<float>(std::sin(a));
        build(geo, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {x, y, 0}, {x, y, 1}},
              {{{0, 1, 2, 3}}, {{4, 0, 3, 5}}});
        foldFace = unit(std::sin(a), std::cos(a), 0);
    }

    // Members are built in the order of declaration, so the table must stay above the geometry
    // that takes its address.
    StringsTable strings;
    geo::Detail geo{&strings};
    NormalScratch scratch;
    // Expected normal of quad 1; it is meaningful only after buildFold().
    Vec3<double> foldFace;
};

// Neighbouring faces of the cube are 90 degrees apart, so a cusp of 60 leaves each corner with its
// face normal and 180 joins all three faces at a point.
TEST_F(VertexNormalsTest, CubeSplitsAtSixtyAndSmoothsAtOneEighty) {
    normals_test::buildCube(geo);
    for (const int weighting : {0, 1, 2, 3}) {
        const TrackedVector<float> sharp = compute(weighting, 60.0);
        const TrackedVector<float> smooth = compute(weighting, 180.0);
        TrackedVector<double> points;
        computePointNormals(geo, weighting, points, scratch);
        // Faces have four vertices each and are stored in order, so v / 4 is the primitive.
        for (int64_t v = 0; v < 24; ++v) {
            expectVertex(sharp, v, cubeFace(v / 4), "cusp 60");
            const int64_t p = geo.vertexPoint.get(v, 0);
            expectVertex(smooth, v, {points[3 * p], points[3 * p + 1], points[3 * p + 2]}, "cusp 180");
        }
        // The loop compares two computed results with each other; this ties them to a known value.
        // Point 0 touches the faces towards -X, -Y and -Z, which weigh the same by symmetry under
        // each weighting.
        expectVertex(smooth, 0, unit(-1, -1, -1), "cusp 180");
    }
}

// A cusp angle in degrees, and whether the two quads of a one-degree fold should share normals
// along their common edge.
struct CuspCase {
    double cusp;
    bool merged;
};

class FoldCuspTest : public VertexNormalsTest, public testing::WithParamInterface<CuspCase> {};

// Under weighting 0 both quads count equally, so the merged normal lies half a degree from each
// face normal. That moves x by about 0.0087, far more than the tolerance, so merged and split
// results cannot be confused.
TEST_P(FoldCuspTest, SharedEdgeSmoothsOnlyWithinTheCuspAngle) {
    buildFold(1.0);
    const TrackedVector<float> out = compute(0, GetParam().cusp);
    const Vec3<double> flat{0, 1, 0};
    const Vec3<double> both = math::normalized(flat + foldFace);
    // Vertices 0 and 3 of quad 0 and vertices 5 and 6 of quad 1 sit on the shared edge.
    for (const int64_t v : {0, 3}) {
        expectVertex(out, v, GetParam().merged ? both : flat, "quad 0");
    }
    for (const int64_t v : {5, 6}) {
        expectVertex(out, v, GetParam().merged ? both : foldFace, "quad 1");
    }
    // Points 1 and 4 each belong to one quad only, so no cusp angle may change their normals.
    expectVertex(out, 1, flat, "quad 0 off the edge");
    expectVertex(out, 4, foldFace, "quad 1 off the edge");
}

// The values 0.5 and 1.5 bracket the one-degree fold. A negative cusp must act like 0, and one
// beyond 180 like 180.
INSTANTIATE_TEST_SUITE_P(Angles, FoldCuspTest,
                         testing::Values(CuspCase{0.0, false}, CuspCase{-30.0, false}, CuspCase{0.5, false},
                                         CuspCase{1.5, true}, CuspCase{180.0, true}, CuspCase{720.0, true}));

TEST_F(VertexNormalsTest, CoplanarCornersShareAtCuspZero) {
    // Two coplanar triangles whose corners at point 0 have different angles.
    build(geo, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    // The corner angles at point 0 are 90 and 45 degrees, so angle weighting gives the two corners
    // different weights, yet the direction has to stay +Y.
    const TrackedVector<float> out = compute(1, 0.0);
    for (int64_t v = 0; v < 6; ++v) {
        expectVertex(out, v, {0, 1, 0}, "coplanar");
    }
}

// Both triangles use the same three points in opposite order, so their normals are +Y and -Y,
// exactly 180 degrees apart. Once merged they sum to zero, and the result must be a zero vector,
// not a division by a zero length.
TEST_F(VertexNormalsTest, BackToBackPolygonsMergeOnlyAtOneEighty) {
    build(geo, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 1}}});
    const TrackedVector<float> apart = compute(0, 179.9);
    for (int64_t v = 0; v < 3; ++v) {
        expectVertex(apart, v, {0, 1, 0}, "front");
        expectVertex(apart, v + 3, {0, -1, 0}, "back");
    }
    const TrackedVector<float> merged = compute(0, 180.0);
    for (int64_t v = 0; v < 6; ++v) {
        expectVertex(merged, v, {0, 0, 0}, "cancelled");
    }
}

TEST_F(VertexNormalsTest, VerticesOfNonContributingPrimitivesStayZero) {
    // Vertices 0 to 2 belong to the closed triangle, 3 to 5 to an open polyline and 6 and 7 to a
    // closed primitive of two points. The last two primitives share points with the triangle but
    // neither receive nor add a normal.
    build(geo, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1}}, {{{0, 1, 2}}, {{0, 1, 3}, false}, {{2, 3}}});
    const TrackedVector<float> out = compute(1, 60.0);
    for (int64_t v = 0; v < 3; ++v) {
        expectVertex(out, v, {0, 1, 0}, "triangle");
    }
    for (int64_t v = 3; v < 8; ++v) {
        expectVertex(out, v, {0, 0, 0}, "open or short");
    }
}

// At vertex 0 the edges run to (1, 0, 0) and (0, 1, 1), which gives the corner normal (0, 1, -1).
// The whole face follows its diagonals (1, 1, 0) and (-1, 1, 1), whose cross product, reversed for
// the clockwise winding, is (-1, 1, -2). Only weighting 1 is expected to use the corner's own
// direction.
TEST_F(VertexNormalsTest, NonPlanarCornerKeepsItsNormalUnderAngleWeighting) {
    build(geo, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, {{{0, 1, 2, 3}}});
    expectVertex(compute(1, 60.0), 0, unit(0, 1, -1), "angle");
    for (const int weighting : {0, 2, 3}) {
        expectVertex(compute(weighting, 60.0), 0, unit(-1, 1, -2), "face");
    }
}

TEST_F(VertexNormalsTest, HardEdgesEverywhereSplitEveryCorner) {
    normals_test::buildCube(geo);
    geo::EdgeGroup hard(&strings, "hard", false);
    for (int64_t prim = 0; prim < 6; ++prim) {
        const geo::PrimitiveInfo info = geo.primitiveInfo(prim);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            // The remainder closes the loop from the last vertex back to the first.
            hard.add(geo.vertexPoint.get(info.start + i, 0),
                     geo.vertexPoint.get(info.start + (i + 1) % info.vertexCount, 0));
        }
    }
    // The loop adds 24 edges, each cube edge once from either side and in opposite directions; the
    // group has to count such a pair once.
    ASSERT_EQ(hard.count(), 12);
    for (const int weighting : {0, 1, 2, 3}) {
        // A cusp of 180 alone would smooth the whole cube, so the face normals here come from the
        // hard edges.
        const TrackedVector<float> out = compute(weighting, 180.0, &hard);
        for (int64_t v = 0; v < 24; ++v) {
            expectVertex(out, v, cubeFace(v / 4), "hard");
        }
    }
}

TEST_F(VertexNormalsTest, HardEdgeSplitsOnlyAlongItself) {
    buildFold(90.0);
    const Vec3<double> both = unit(1, 1, 0);
    geo::EdgeGroup shared(&strings, "shared", false);
    // Added as (3, 0) although quad 0 runs from point 3 to 0 and quad 1 from 0 to 3: the direction
    // must not matter.
    shared.add(3, 0);
    geo::EdgeGroup elsewhere(&strings, "elsewhere", false);
    // This edge belongs to quad 0 only and does not touch the fold.
    elsewhere.add(1, 2);

    const TrackedVector<float> split = compute(0, 180.0, &shared);
    expectVertex(split, 0, {0, 1, 0}, "hard shared edge");
    expectVertex(split, 5, {1, 0, 0}, "hard shared edge");
    const TrackedVector<float> smooth = compute(0, 180.0, &elsewhere);
    expectVertex(smooth, 0, both, "hard edge elsewhere");
    expectVertex(smooth, 5, both, "hard edge elsewhere");
    expectVertex(smooth, 3, both, "hard edge elsewhere");
    // With hard edges the cusp test compares face normals.
    const TrackedVector<float> cusp = compute(0, 80.0, &elsewhere);
    expectVertex(cusp, 0, {0, 1, 0}, "beyond the cusp angle");
}

TEST_F(VertexNormalsTest, AreaWeightingAppliesWithinAGroup) {
    // Before normalizing, the triangles contribute (0, 4, 0) and (0, 0, -1), each twice its area
    // long (areas 2 and 0.5). At the shared point 0 the sum is (0, 4, -1).
    build(geo, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{0, 3, 4}}});
    const TrackedVector<float> out = compute(2, 180.0);
    expectVertex(out, 0, unit(0, 4, -1), "area");
    expectVertex(out, 3, unit(0, 4, -1), "area");
    // Point 4 belongs to the second triangle alone, so area has no influence on its direction.
    expectVertex(out, 5, unit(0, 0, -1), "area");
}

TEST_F(VertexNormalsTest, MaskedPrimitivesNeitherGetNorGiveNormals) {
    buildFold(90.0);
    normals::Topology topo;
    normals::buildTopology(geo, topo, false);
    // One entry per primitive: quad 0 takes part, quad 1 does not. With a cusp of 180 the quads
    // would otherwise merge along the fold, so a plain +Y at vertices 0 and 3 shows that quad 1
    // gave nothing.
    TrackedVector<uint8_t> mask{1, 0};
    geo::UnfilledVector<Vec3<float>> out;
    TrackedVector<normals::VertexChunk> chunks;
    normals::vertexNormals(topo, geo.vertexCount(), 0, 180.0, &mask, out, chunks, nullptr);
    ASSERT_EQ(out.size(), 8u);
    for (int64_t v = 0; v < 4; ++v) {
        EXPECT_EQ(out[v], (Vec3<float>{0, 1, 0})) << v;
    }
    for (int64_t v = 4; v < 8; ++v) {
        EXPECT_EQ(out[v], (Vec3<float>{})) << v;
    }
}

// A cone of 1500 triangles around point 0, its rim rising and falling: the
// 1500 corners at the apex are paired with one another and their groups
// merged. Both look at the stop between runs of pairs; a stop fails the
// normals, one never requested gives those of a run without a stop.
TEST_F(VertexNormalsTest, CornersOfABusyPointStopBetweenRunsOfPairs) {
    // The apex alone has 1500 * 1499 / 2 = 1,124,250 pairs of corners, enough work for several
    // looks at the stop.
    constexpr int64_t kRim = 1500;
    std::vector<Vec3<float>> points = {{0, 1, 0}};
    std::vector<normals_test::Prim> prims;
    for (int64_t i = 0; i < kRim; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / kRim;
        points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(0.3 * std::sin(7 * a)),
                          static_cast<float>(std::sin(a))});
        // The remainder closes the rim: the last triangle is {0, 1500, 1}.
        prims.push_back({{0, 1 + i, 1 + (i + 1) % kRim}});
    }
    build(geo, points, prims);
    normals::Topology topo;
    normals::buildTopology(geo, topo, false);
    TrackedVector<normals::VertexChunk> chunks;
    // The output is new for each run while the chunk list is shared, so the final run also shows
    // that interrupted runs leave nothing behind that changes a result.
    const auto run = [&](const CookStop& stop) {
        geo::UnfilledVector<Vec3<float>> out;
        normals::vertexNormals(topo, geo.vertexCount(), 1, 30.0, nullptr, out, chunks, nullptr, stop);
        return std::vector<Vec3<float>>(out.begin(), out.end());
    };
    const std::vector<Vec3<float>> whole = run({});
    for (const int64_t polls : {0, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { run(asked.stop()); })) << polls;
    }
    // The limit is far above the number of polls these runs make, so the stop is passed in but not
    // triggered.
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(run(never.stop()), whole);
}

// A bumpy strip of 700 quads (2,800 vertices over three pages) with every
// third rung hard: the normals written into a vertex store equal the list
// form, and a store of another tuple size keeps its values.
TEST_F(VertexNormalsTest, PageStoreTakesTheSameNormals) {
    std::vector<Vec3<float>> points;
    std::vector<normals_test::Prim> prims;
    for (int64_t i = 0; i <= 700; ++i) {
        const auto x = static_cast<float>(i);
        const float z = static_cast<float>(std::sin(0.7 * static_cast<double>(i)));
        points.push_back({x, 0, z});
        // The top of each rung gets the opposite z of its bottom, which twists the quads so that
        // their corners differ in direction.
        points.push_back({x, 1, -z});
        if (i > 0) {
            prims.push_back({{2 * i - 2, 2 * i - 1, 2 * i + 1, 2 * i}});
        }
    }
    build(geo, points, prims);
    geo::EdgeGroup hard(&strings, "hard", false);
    for (int64_t i = 0; i <= 700; i += 3) {
        hard.add(2 * i, 2 * i + 1);
    }
    const TrackedVector<float> expected = compute(3, 40.0, &hard);
    const int64_t vertices = geo.vertexCount();
    ASSERT_EQ(vertices, 2800);

    geo::Attribute* n =
        geo.addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
    auto& store = std::get<geo::PageAttribute<float>>(n->values);
    computeVertexNormals(geo, 3, 40.0, &hard, store, scratch);
    for (int64_t v = 0; v < vertices; ++v) {
        for (int64_t c = 0; c < 3; ++c) {
            // An ASSERT ends the test at the first difference instead of reporting up to 8,400 of
            // them.
            ASSERT_EQ(store.get(v, c), expected[static_cast<std::size_t>(3 * v + c)]) << v << " " << c;
        }
    }

    geo::Attribute* wide =
        geo.addAttribute(geo::AttributeOwner::Vertex, "wide", geo::Storage::Float, 4, 0, nullptr);
    auto& wideStore = std::get<geo::PageAttribute<float>>(wide->values);
    // The marker would be overwritten if the call wrote three-component normals into this
    // four-component store.
    wideStore.set(1500, 2, 7.0f);
    computeVertexNormals(geo, 3, 40.0, &hard, wideStore, scratch);
    EXPECT_EQ(wideStore.get(1500, 2), 7.0f);
    EXPECT_EQ(wideStore.get(0, 0), 0.0f);
}

}  // namespace
}  // namespace zv::geo::normals
