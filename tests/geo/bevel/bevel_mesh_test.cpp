/*
 * Checks the half-edge tables that buildBevelMesh derives from a Detail. A half-edge has the
 * number of the vertex it starts from, so the twin, next, previous and primitive tables are all
 * indexed by vertex. The table test compares these links, the polygon normals and the per-point
 * lists with written expectations. Further tests cover the edge lookup through firstHalfEdge and
 * the rebuilding of a scratch that has already been used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::bevel {
namespace {

using curve_test::Prim;

// Makes a closed polygon, the only kind of primitive these tests expect to yield half-edges.
Prim poly(std::vector<int64_t> points) {
    return {0, true, std::move(points)};
}

// Points 0 to 3 go round the face at z = 0, and points 4 to 7 lie above them in the same order.
const std::vector<math::Vec3d> kCubePoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

struct MeshCase {
    std::string name;
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    // Twin of every vertex; empty: every mesh half-edge is paired.
    std::vector<int32_t> twins;
    // Only the lowest-numbered half-edge of an unpairable edge is listed, so three triangles on
    // one edge give a single entry.
    std::vector<int32_t> broken;  // vertices marked unpairable
    // One for each primitive, curves included; those and polygons without area have a zero normal.
    std::vector<math::Vec3d> normals;
    std::vector<int32_t> outgoing;  // half-edges leaving each point
};

void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

// Points 1 and 2 are the edge that both quads share.
const std::vector<math::Vec3d> kTwoQuads = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};

// In SharedEdge, vertex 1 runs from point 1 to 2 and vertex 7 from 2 to 1, so they are twins.
// FlippedNeighbour makes vertex 7 run from 1 to 2 as well, so neither is paired and vertex 1 is
// marked. In RepeatedPoint the zero-length half-edge 1 is marked, yet half-edges 2 and 4 on the
// edge beside it still pair. The normals follow the clockwise side: a quad that runs
// counterclockwise seen from +z has its normal along -z.
const MeshCase kMeshCases[] = {
    {"SharedEdge",
     kTwoQuads,
     {poly({0, 1, 2, 3}), poly({1, 4, 5, 2})},
     {-1, 7, -1, -1, -1, -1, -1, 1},
     {},
     {{0, 0, -1}, {0, 0, -1}},
     {1, 2, 2, 1, 1, 1}},
    {"FlippedNeighbour",
     kTwoQuads,
     {poly({0, 1, 2, 3}), poly({2, 5, 4, 1})},
     {-1, -1, -1, -1, -1, -1, -1, -1},
     {1},
     {{0, 0, -1}, {0, 0, 1}},
     {1, 2, 2, 1, 1, 1}},
    {"ThreeTrianglesOnAnEdge",
     {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}},
     {poly({0, 1, 2}), poly({1, 0, 3}), poly({1, 0, 4})},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1},
     {0},
     {{0, 0, -1}, {0, 0, -1}, {0, -1, 0}},
     {3, 3, 1, 1, 1}},
    {"RepeatedPoint",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
     {poly({0, 1, 1, 2}), poly({2, 1, 3})},
     {-1, -1, 4, -1, 2, -1, -1},
     {1},
     {{0, 0, -1}, {0, 0, -1}},
     {1, 3, 2, 1}},
    {"ClosedCube",
     kCubePoints,
     {poly({0, 3, 2, 1}), poly({4, 5, 6, 7}), poly({0, 1, 5, 4}), poly({2, 3, 7, 6}), poly({0, 4, 7, 3}),
      poly({1, 2, 6, 5})},
     {},
     {},
     {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}},
     {3, 3, 3, 3, 3, 3, 3, 3}},
    {"CurvesBesideTheMesh",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}},
     {poly({0, 1, 2, 3}),
      {0, false, {1, 4, 5}},
      {0, true, {4, 5}},
      {1, false, {0, 4, 5, 2}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {},
     {{0, 0, -1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {1, 1, 1, 1, 0, 0}},
    {"CollinearPolygon",
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
     {poly({0, 1, 2})},
     {-1, -1, -1},
     {},
     {{0, 0, 0}},
     {1, 1, 1}},
};

class BevelMeshTable : public testing::TestWithParam<MeshCase> {};

TEST_P(BevelMeshTable, PairsTwinsAndListsEachPointsHalfEdges) {
    const MeshCase& c = GetParam();
    Detail d(nullptr);
    curve_test::build(d, c.points, c.prims);
    BevelScratch s;
    buildBevelMesh(d, s);

    const auto vertices = static_cast<size_t>(d.vertexCount());
    ASSERT_EQ(s.twinHalfEdge.size(), vertices);
    if (c.twins.empty()) {
        for (size_t v = 0; v < vertices; ++v) {
            const int32_t t = s.twinHalfEdge[v];
            // The twin is used as an index on the next line, so a missing one must end the test.
            ASSERT_GE(t, 0) << "vertex " << v;
            EXPECT_EQ(s.twinHalfEdge[static_cast<size_t>(t)], static_cast<int32_t>(v));
            // A twin runs the other way, so it starts at the point where v ends.
            EXPECT_EQ(d.vertexPoint.get(t, 0), d.vertexPoint.get(s.nextHalfEdge[v], 0));
        }
    } else {
        EXPECT_EQ(std::vector<int32_t>(s.twinHalfEdge.begin(), s.twinHalfEdge.end()), c.twins);
    }
    std::vector<int32_t> broken;
    for (size_t v = 0; v < vertices; ++v) {
        if (s.halfEdgeBroken[v]) {
            broken.push_back(static_cast<int32_t>(v));
        }
    }
    EXPECT_EQ(broken, c.broken);

    ASSERT_EQ(s.polygonNormals.size(), c.normals.size());
    for (size_t p = 0; p < c.normals.size(); ++p) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.polygonNormals[p][k], c.normals[p][k], 1e-12) << "primitive " << p;
        }
    }

    // The starts are running totals with one extra entry, so the half-edges of point p lie between
    // entries p and p + 1, and a point without any has two equal entries.
    ASSERT_EQ(s.pointHalfEdgeStart.size(), c.outgoing.size() + 1);
    for (size_t p = 0; p < c.outgoing.size(); ++p) {
        const int32_t begin = s.pointHalfEdgeStart[p];
        const int32_t end = s.pointHalfEdgeStart[p + 1];
        EXPECT_EQ(end - begin, c.outgoing[p]) << "point " << p;
        for (int32_t i = begin; i < end; ++i) {
            const int32_t h = s.pointHalfEdges[static_cast<size_t>(i)];
            EXPECT_EQ(d.vertexPoint.get(h, 0), static_cast<int64_t>(p));
            EXPECT_GE(s.halfEdgePrim[static_cast<size_t>(h)], 0);
            // Each point's half-edges are listed in ascending order without repeats.
            if (i > begin) {
                EXPECT_LT(s.pointHalfEdges[static_cast<size_t>(i) - 1], h);
            }
        }
    }
    for (size_t v = 0; v < vertices; ++v) {
        const bool mesh = s.halfEdgePrim[v] >= 0;
        // The next and previous links exist exactly for the half-edges of mesh polygons; vertices
        // of curves have -1 in both.
        EXPECT_EQ(s.nextHalfEdge[v] >= 0, mesh) << "vertex " << v;
        EXPECT_EQ(s.prevHalfEdge[v] >= 0, mesh) << "vertex " << v;
        if (mesh) {
            EXPECT_EQ(s.prevHalfEdge[static_cast<size_t>(s.nextHalfEdge[v])], static_cast<int32_t>(v));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BevelMeshTable, testing::ValuesIn(kMeshCases),
                         [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

// Edge lookups give the lowest-numbered half-edge either way round, and
// nothing for zero-length, unknown or out-of-range edges.
TEST(BevelMesh, EdgeLookupsGiveTheFirstHalfEdgeOfTheEdge) {
    Detail d(nullptr);
    // Half-edges 0, 3 and 6 all lie on the edge between points 0 and 1. The last polygon repeats
    // point 2, which makes half-edge 9 zero-length, and point 5 has the position of point 0 but no
    // polygon.
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}, {0, 0, 0}},
                      {poly({0, 1, 2}), poly({1, 0, 3}), poly({1, 0, 4}), poly({2, 2, 4})});
    BevelScratch s;
    buildBevelMesh(d, s);
    // The expected half-edge is the lowest on the edge in either direction, so 0-1 and 1-0 both
    // give 0. Points 0 and 5 coincide but are not joined, and point 6 is one past the last.
    const struct {
        int64_t p, q;
        int32_t first;
    } rows[] = {{0, 1, 0},  {1, 0, 0},  {1, 2, 1},  {2, 0, 2},  {0, 3, 4},  {4, 1, 8},
                {2, 4, 10}, {2, 2, -1}, {0, 5, -1}, {3, 4, -1}, {0, 6, -1}, {-1, 0, -1}};
    for (const auto& row : rows) {
        EXPECT_EQ(firstHalfEdge(s, row.p, row.q).value_or(-1), row.first) << row.p << " " << row.q;
    }
}

TEST(BevelMesh, ASecondBuildIntoTheSameScratchGivesTheSameArrays) {
    // The first mesh leaves a broken mark and unpaired half-edges behind, while the cube has
    // neither. Entries that survive from the first build would therefore show up as differences.
    Detail flipped(nullptr);
    curve_test::build(flipped, kTwoQuads, {poly({0, 1, 2, 3}), poly({2, 5, 4, 1})});
    Detail cube(nullptr);
    curve_test::build(cube, kCubePoints,
                      {poly({0, 3, 2, 1}), poly({4, 5, 6, 7}), poly({0, 1, 5, 4}), poly({2, 3, 7, 6}),
                       poly({0, 4, 7, 3}), poly({1, 2, 6, 5})});
    BevelScratch fresh;
    buildBevelMesh(cube, fresh);
    BevelScratch reused;
    buildBevelMesh(flipped, reused);
    buildBevelMesh(cube, reused);
    EXPECT_EQ(reused.twinHalfEdge, fresh.twinHalfEdge);
    EXPECT_EQ(reused.halfEdgeBroken, fresh.halfEdgeBroken);
    EXPECT_EQ(reused.halfEdgePrim, fresh.halfEdgePrim);
    EXPECT_EQ(reused.nextHalfEdge, fresh.nextHalfEdge);
    EXPECT_EQ(reused.prevHalfEdge, fresh.prevHalfEdge);
    EXPECT_EQ(reused.polygonNormals, fresh.polygonNormals);
    EXPECT_EQ(reused.pointHalfEdgeStart, fresh.pointHalfEdgeStart);
    EXPECT_EQ(reused.pointHalfEdges, fresh.pointHalfEdges);
    EXPECT_EQ(reused.edgeStart, fresh.edgeStart);
    // The entries are compared field by field, so their number has to agree before the loop
    // indexes both lists.
    ASSERT_EQ(reused.edgeEntries.size(), fresh.edgeEntries.size());
    for (size_t i = 0; i < fresh.edgeEntries.size(); ++i) {
        EXPECT_EQ(reused.edgeEntries[i].other, fresh.edgeEntries[i].other);
        EXPECT_EQ(reused.edgeEntries[i].halfEdge, fresh.edgeEntries[i].halfEdge);
    }
}

}  // namespace
}  // namespace zv::geo::bevel
