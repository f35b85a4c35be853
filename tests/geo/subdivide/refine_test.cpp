/*
 * Checks the topology that one refinement step produces: counts, numbering of points, edges and
 * faces, origins, sharpness and hole flags. Levels come from levelOf, and refined computes the
 * rules before it splits the faces, into a quad per corner for Catmull-Clark or four triangles per
 * face for Loop. The expected ids are spelled out as formulas, in both the fresh and the legacy
 * numbering, because the point and channel evaluation has to address children by the same ids.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geo/subdivide/mesh_fixtures.h"
#include "geo/subdivide/refine.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {
namespace {

// Boundary mode 2 without Chaikin. The rules matter to the topology tests only through the
// sharpness they hand to the child.
Rules rulesOf(const Level& level) {
    Incidence incidence;
    buildIncidence(level, incidence);
    Rules rules;
    computeRules(level, incidence, 2, false, rules);
    return rules;
}

// legacy affects only the quad split. For matching numbers, the level should be built with the
// same flag.
Level refined(const Level& level, Scheme scheme, bool legacy = false) {
    const Rules rules = rulesOf(level);
    Level child;
    if (scheme == Scheme::Loop) {
        refineTriangles(level, rules, child);
    } else {
        refineQuads(level, rules, legacy, child);
    }
    return child;
}

TEST(SubdivisionRefineTest, ChildShapes) {
    struct Case {
        const char* what;
        Polygons polygons;
        Scheme scheme;
        LevelShape expected;
    };
    // With P points, E edges, F faces and C corners, quads give P + F + E points, 2E + C edges, C
    // faces and 4C corners. The cube has 8, 12, 6 and 24, so 26, 48, 24 and 96. Loop gives P + E
    // points, 2E + 3F edges, 4F faces and 12F corners, so one triangle yields 6, 9, 4 and 12.
    const Case cases[] = {
        {"quad", {{0, 1, 2, 3}}, Scheme::CatmullClark, {9, 12, 4, 16}},
        {"triangle, quads", {{0, 1, 2}}, Scheme::CatmullClark, {7, 9, 3, 12}},
        {"pentagon", {{0, 1, 2, 3, 4}}, Scheme::CatmullClark, {11, 15, 5, 20}},
        {"triangle, Loop", {{0, 1, 2}}, Scheme::Loop, {6, 9, 4, 12}},
        {"cube", kCubeFaces, Scheme::CatmullClark, {26, 48, 24, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Level level = levelOf(c.polygons, c.scheme);
        const LevelShape predicted = childShape(shapeOf(level), c.scheme == Scheme::Loop);
        const Level child = refined(level, c.scheme);
        // The predicted shape and the shape actually built must both match, since childShape works
        // from the counts without refining.
        for (const LevelShape& s : {predicted, shapeOf(child)}) {
            EXPECT_EQ(s.points, c.expected.points);
            EXPECT_EQ(s.edges, c.expected.edges);
            EXPECT_EQ(s.faces, c.expected.faces);
            EXPECT_EQ(s.corners, c.expected.corners);
        }
        EXPECT_EQ(static_cast<int64_t>(child.pointOrigin.size()), c.expected.points);
        EXPECT_EQ(static_cast<int64_t>(child.faceOrigin.size()), c.expected.faces);
        EXPECT_EQ(static_cast<int64_t>(child.edgeSharpness.size()), c.expected.edges);
    }
}

// The slot at which each child quad holds its parent corner's vertex point.
TEST(SubdivisionRefineTest, RotationSlots) {
    struct Case {
        const char* what;
        Polygons polygons;
        bool legacy;
        bool slotFollowsCorner;
    };
    const Case cases[] = {{"quad", {{0, 1, 2, 3}}, false, true},
                          {"triangle", {{0, 1, 2}}, false, false},
                          {"pentagon", {{0, 1, 2, 3, 4}}, false, false},
                          {"triangle, legacy", {{0, 1, 2}}, true, true},
                          {"pentagon, legacy", {{0, 1, 2, 3, 4}}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Level level = levelOf(c.polygons, Scheme::CatmullClark, c.legacy);
        const Level child = refined(level, Scheme::CatmullClark, c.legacy);
        const int n = level.cornerCount();
        for (int j = 0; j < n; ++j) {
            // Legacy order keeps face 0 for the quad of the last corner and appends the others: a
            // triangle's corners 0, 1 and 2 go to faces 1, 2 and 0. The fresh order takes the
            // corners as they come.
            const int face = c.legacy ? (j == n - 1 ? 0 : 1 + j) : j;
            // Where the slot follows the corner it wraps at four, so corner 4 of the pentagon is
            // back at slot 0. Otherwise the vertex point always leads the quad.
            const int slot = c.slotFollowsCorner ? j % 4 : 0;
            EXPECT_EQ(child.faceVerts[4 * face + slot], level.faceVerts[j]) << "corner " << j;
            // The face point lies diagonally opposite the vertex point, two slots on. With a
            // single parent face its id is the point count.
            EXPECT_EQ(child.faceVerts[4 * face + (slot + 2) % 4], level.numPoints) << "face point";
        }
    }
}

TEST(SubdivisionRefineTest, EdgeNumberings) {
    const Polygons grid = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "fresh");
        const Level level = levelOf(grid, Scheme::CatmullClark, legacy);
        const Level child = refined(level, Scheme::CatmullClark, legacy);
        const int points = level.numPoints;
        const int faces = level.faceCount();
        const int edges = level.edgeCount();
        const int corners = level.cornerCount();
        for (int e = 0; e < edges; ++e) {
            const int m = points + faces + e;
            // A parent edge splits into two halves, each running from the edge point to one end.
            // Fresh numbering puts them in pairs after the inner edges: with 8 corners, edge 2
            // gives 12 and 13. Legacy puts the halves at the second ends first and those at the
            // first ends after them: with 7 edges, edge 2 gives 9 for its first end and 2 for its
            // second.
            const int first = legacy ? edges + e : corners + 2 * e;
            const int second = legacy ? e : corners + 2 * e + 1;
            EXPECT_EQ(child.edgeVerts[2 * first], m);
            EXPECT_EQ(child.edgeVerts[2 * first + 1], level.edgeVerts[2 * e]);
            EXPECT_EQ(child.edgeVerts[2 * second], m);
            EXPECT_EQ(child.edgeVerts[2 * second + 1], level.edgeVerts[2 * e + 1]);
        }
        for (int i = 0; i < faces; ++i) {
            const int b = level.faceStart[i];
            const int n = level.faceStart[i + 1] - b;
            for (int j = 0; j < n; ++j) {
                // Legacy order lists the inner edges of corner 0, then the last corner, then the
                // rest, so a quad's corners 0, 1, 2, 3 take places 0, 2, 3, 1. For corner 3 of
                // face 1 that is edge 2 * 7 + 4 + 1 = 19, against 4 + 3 = 7 in the fresh order.
                const int d = j == 0 ? 0 : (j == n - 1 ? 1 : j + 1);
                const int inner = legacy ? 2 * edges + b + d : b + j;
                EXPECT_EQ(child.edgeVerts[2 * inner], points + i);
                EXPECT_EQ(child.edgeVerts[2 * inner + 1], points + faces + level.faceEdges[b + j]);
                // Inner edges have no parent edge, so they start out smooth.
                EXPECT_EQ(child.edgeSharpness[inner], 0.0f);
            }
            if (legacy) {
                // Parent face i stays face i as the quad of its last corner.
                EXPECT_EQ(child.faceVerts[4 * i + (n - 1) % 4], level.faceVerts[b + n - 1]);
            }
            // A new point has no origin of its own: a face point borrows that of the face's first
            // corner, and an edge point, below, that of the edge's first end.
            EXPECT_EQ(child.pointOrigin[points + i], level.pointOrigin[level.faceVerts[b]]);
        }
        for (int e = 0; e < edges; ++e) {
            EXPECT_EQ(child.pointOrigin[points + faces + e], level.pointOrigin[level.edgeVerts[2 * e]]);
        }
    }
}

TEST(SubdivisionRefineTest, LoopSplitTable) {
    const Level level = levelOf({{0, 1, 2}}, Scheme::Loop);
    const Level child = refined(level, Scheme::Loop);
    // Edges (0, 1), (1, 2), (2, 0) give the edge points 3, 4, 5.
    const std::vector<int> verts = {0, 3, 5, 3, 1, 4, 5, 4, 2, 4, 5, 3};
    // A corner at an edge point takes the parent corner where that edge starts: point 5 lies on
    // edge (2, 0), so its origin is corner 2.
    const std::vector<int> origins = {0, 0, 2, 0, 1, 1, 2, 1, 2, 1, 2, 0};
    EXPECT_EQ(std::vector<int>(child.faceVerts.begin(), child.faceVerts.end()), verts);
    EXPECT_EQ(std::vector<int>(child.cornerOrigin.begin(), child.cornerOrigin.end()), origins);
    EXPECT_EQ(std::vector<int>(child.faceStart.begin(), child.faceStart.end()),
              (std::vector<int>{0, 3, 6, 9, 12}));
    for (int f = 0; f < child.faceCount(); ++f) {
        for (int c = 0; c < 3; ++c) {
            const int a = child.faceVerts[3 * f + c];
            const int b = child.faceVerts[3 * f + (c + 1) % 3];
            // Edge c of a face must join corner c to the next one around, also in the middle
            // triangle, whose edges are shared with the three outer ones.
            EXPECT_EQ(edgeBetween(child, a, b), child.faceEdges[3 * f + c])
                << "face " << f << " corner " << c;
        }
    }
}

TEST(SubdivisionRefineTest, SharpnessDecaysIntoTheChild) {
    struct Case {
        const char* what;
        float edge;
        float point;
        float childHalf;
        float childPoint;
    };
    // Sharpness drops by one per level and stops at zero, so 1.5 becomes 0.5 and 0.5 becomes 0,
    // while 10 counts as infinite and stays.
    const Case cases[] = {{"infinitely sharp", 10.0f, 10.0f, 10.0f, 10.0f},
                          {"semi-sharp", 0.5f, 0.5f, 0.0f, 0.0f},
                          {"one and a half", 1.5f, 2.5f, 0.5f, 1.5f}};
    for (const Scheme scheme : {Scheme::CatmullClark, Scheme::Loop}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both meshes, a tetrahedron for Loop and the cube, are closed. A boundary edge would
            // be made infinitely sharp whatever its weight, and the expected values would not
            // hold.
            Level level = levelOf(
                scheme == Scheme::Loop ? Polygons{{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}} : kCubeFaces,
                scheme);
            level.edgeSharpness.assign(level.edgeSharpness.size(), c.edge);
            level.pointSharpness.assign(level.pointSharpness.size(), c.point);
            const Level child = refined(level, scheme);
            // Edges created inside the faces come first, 12 for the tetrahedron and 24 for the
            // cube; the halves of parent edges follow and are the only ones to inherit sharpness.
            const int inner = scheme == Scheme::Loop ? 3 * level.faceCount() : level.cornerCount();
            for (int e = 0; e < child.edgeCount(); ++e) {
                const bool half = e >= inner;
                EXPECT_EQ(child.edgeSharpness[e], half ? c.childHalf : 0.0f) << "edge " << e;
            }
            for (int p = 0; p < child.numPoints; ++p) {
                // Parent points keep their ids and carry the decayed value, and the new edge and
                // face points after them begin at 0.
                EXPECT_EQ(child.pointSharpness[p], p < level.numPoints ? c.childPoint : 0.0f)
                    << "point " << p;
            }
        }
    }
}

TEST(SubdivisionRefineTest, HoleFlagsAreInherited) {
    for (const Scheme scheme : {Scheme::CatmullClark, Scheme::Loop}) {
        Level level = levelOf({{0, 1, 2}, {0, 2, 3}}, scheme);
        // An empty list means no holes and stays empty in the child, so no flags are allocated for
        // it.
        EXPECT_TRUE(refined(level, scheme).faceHole.empty());
        level.faceHole = {1, 0};
        const Level child = refined(level, scheme);
        ASSERT_EQ(child.faceHole.size(), static_cast<size_t>(child.faceCount()));
        for (int f = 0; f < child.faceCount(); ++f) {
            // The two triangles become 6 quads or 8 Loop triangles, and half of them, those from
            // face 0, must be flagged.
            EXPECT_EQ(child.faceHole[f], level.faceHole[child.faceOrigin[f]]) << "face " << f;
        }
    }
}

// The rows of a point's edges, sorted by their other end.
std::vector<std::vector<int>> edgesAt(const Level& level, int p) {
    std::vector<std::vector<int>> rows;
    for (int e = 0; e < level.edgeCount(); ++e) {
        // A loop edge (p, p) matches once and adds a single row. Rows follow the edge index order.
        if (level.edgeVerts[2 * e] == p || level.edgeVerts[2 * e + 1] == p) {
            rows.push_back({level.edgeVerts[2 * e], level.edgeVerts[2 * e + 1]});
        }
    }
    return rows;
}

TEST(SubdivisionRefineTest, RepeatedPointLeavesOtherPointsAlone) {
    Polygons with = kCubeFaces;
    // The extra quad uses points 8 to 10 and touches none of the cube's, so the edges around point
    // 0 must keep their number.
    with.push_back({8, 9, 9, 10});
    const Level plain = refined(levelOf(kCubeFaces), Scheme::CatmullClark);
    const Level repeated = refined(levelOf(with), Scheme::CatmullClark);
    EXPECT_EQ(edgesAt(repeated, 0).size(), edgesAt(plain, 0).size());
    // The edge of one point gives two halves, both to that point.
    const Level level = levelOf(with);
    const int e = edgeBetween(level, 9, 9);
    // An assertion that ends the test, because e is used as an index from here on.
    ASSERT_GE(e, 0);
    const int m = level.numPoints + level.faceCount() + e;
    const int corners = level.cornerCount();
    // In the fresh numbering the halves of edge e sit at corners + 2e and the place after it. They
    // stay two separate edges here, although both join the same two points.
    EXPECT_EQ(repeated.edgeVerts[2 * (corners + 2 * e)], m);
    EXPECT_EQ(repeated.edgeVerts[2 * (corners + 2 * e) + 1], 9);
    EXPECT_EQ(repeated.edgeVerts[2 * (corners + 2 * e + 1)], m);
    EXPECT_EQ(repeated.edgeVerts[2 * (corners + 2 * e + 1) + 1], 9);
}

}  // namespace
}  // namespace zv::geo::subdivide
