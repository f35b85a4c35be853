/*
 * Exercises cutPiece, which trims a piece in place to the side n·p <= offset of a plane and
 * returns whether the plane was applied. The tests build small pieces by hand with makePiece, cut
 * each one once with a fresh scratch, and then read back the points, vertices and primitives.
 * Since makePiece numbers the sources like the input, the source entries of a result tell which
 * input corner or polygon it came from. Point indices in the expectations are those after the cut,
 * where the kept points come first and the crossings follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/fracture/piece_cut.h"
#include "piece_fixtures.h"

namespace zv::geo::fracture {
namespace {

using test::makePiece;
using test::planeOf;
using test::pointsOf;

// Far below the spacing of the test data: the corners of the polygons to be cut lie either exactly
// on the plane or at least 0.5 away from it.
constexpr double kCutTol = 1e-9;

// Lists the point indices in walk order, so one comparison checks the number of polygons, their
// order, their winding and their first corner. The same loop started at another corner compares
// unequal.
std::vector<std::vector<int32_t>> polygonsOf(const CellPiece& piece) {
    std::vector<std::vector<int32_t>> out;
    for (const PiecePrimitive& prim : piece.primitives) {
        out.push_back(pointsOf(piece, prim));
    }
    return out;
}

// Two quads side by side along x, sharing the edge at x = 1.
CellPiece twoQuads() {
    return makePiece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                     {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
}

// Both quads cross edge 1-4, in opposite directions, and must use one point for it, or a crack
// would open between them. An output polygon begins at the crossing where the walk comes back to
// the kept side: the first quad re-enters on 3-0, which gets index 3, and leaves on 1-4, which
// gets index 4.
TEST(CutPiece, CrossingEdgesShareTheirNewPoints) {
    CellPiece piece = twoQuads();
    PieceCutScratch scratch;
    // Keeps y <= 0.5.
    ASSERT_TRUE(cutPiece(piece, planeOf(0, 1, 0, 0.5), kCutTol, scratch));
    // Points 0, 1, 2 kept, then the crossings on 0-3, 1-4 and 2-5 in the
    // order the walks make them.
    ASSERT_EQ(piece.points.size(), 6u);
    EXPECT_EQ(polygonsOf(piece), (std::vector<std::vector<int32_t>>{{3, 0, 1, 4}, {4, 1, 2, 5}}));
    EXPECT_EQ(piece.points[4].position[0], 1.0);
    EXPECT_EQ(piece.points[4].position[1], 0.5);
    // onPlane runs parallel to the points after the cut: 0 for the three kept points, 1 for the
    // three crossings.
    EXPECT_EQ(std::vector<uint8_t>(scratch.onPlane.begin(), scratch.onPlane.end()),
              (std::vector<uint8_t>{0, 0, 0, 1, 1, 1}));
    // The new point blends the end with the smaller index first.
    const SourceEntry& s = piece.points[4].sources;
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.source[0], 1);
    EXPECT_EQ(s.source[1], 4);
    EXPECT_FLOAT_EQ(s.weight[0], 0.5f);
    // A cut vertex blends the polygon's vertex before the crossing and after.
    const PieceVertex& v = piece.vertices[3];
    ASSERT_EQ(v.sources.count, 2);
    EXPECT_EQ(v.sources.source[0], 1);
    EXPECT_EQ(v.sources.source[1], 2);
}

// A crossing is blended by two rules. The point takes its ends by point index, so both walking
// directions of an edge agree, while the vertex takes them in walk order. Starting the polygon at
// point 1 puts the crossing on the closing edge, from vertex 2 back to vertex 0, so a vertex blend
// sorted by number would fail here.
TEST(CutPiece, BlendDirectionFollowsPointIndexAndWalk) {
    // Triangle 0 (0, 0), 1 (4, 0), 2 (0, 4) cut at x = 1: the new point on
    // 0-1 lies a quarter of the way from point 0.
    CellPiece piece = makePiece({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{{1, 2, 0}}});
    PieceCutScratch scratch;
    ASSERT_TRUE(cutPiece(piece, planeOf(1, 0, 0, 1), kCutTol, scratch));
    // Without this flag the loop would also pass when no point matched.
    bool seen = false;
    for (const PiecePoint& p : piece.points) {
        // The cut makes a second point at (1, 3) on edge 1-2, so y is tested as well as x.
        if (p.position[1] == 0 && p.position[0] == 1) {
            seen = true;
            EXPECT_EQ(p.sources.source[0], 0);
            EXPECT_FLOAT_EQ(p.sources.weight[0], 0.75f);
            EXPECT_FLOAT_EQ(p.sources.weight[1], 0.25f);
        }
    }
    EXPECT_TRUE(seen);
    // Walking 1 -> 2 -> 0 the crossing on 0-1 is reached from vertex 2 (point
    // 0, the polygon's last vertex) towards vertex 0 (point 1).
    for (const PieceVertex& v : piece.vertices) {
        const PiecePoint& p = piece.points[static_cast<size_t>(v.point)];
        if (p.position[1] == 0 && p.position[0] == 1) {
            EXPECT_EQ(v.sources.source[0], 2);
            EXPECT_FLOAT_EQ(v.sources.weight[0], 0.75f);
            EXPECT_EQ(v.sources.source[1], 0);
        }
    }
}

// A polygon that only touches the plane goes by the side its other corners are on; one lying
// wholly in the plane goes by its area vector. The triangle has corners at z = 1 and z = -1, so in
// both in-plane cases something lies beyond the plane and the cut applies. For the planes at x = 1
// it lies in x <= 1 and shares the fate of square 0.
TEST(CutPiece, TouchingAndInPlanePolygons) {
    struct Case {
        const char* what;
        CutPlane plane;
        std::vector<int32_t> kept;
    };
    // Two unit squares in z = 0 side by side, area vectors +z, and a
    // triangle crossing z = 0.
    const Case cases[] = {
        {"square 0 touches x = 1 from the kept side, square 1 from the far side",
         planeOf(1, 0, 0, 1),
         {0, 2}},
        {"square 1 touches x = 1 from the kept side, square 0 from the far side", planeOf(-1, 0, 0, -1), {1}},
        {"in the plane, against the normal: kept", planeOf(0, 0, -1, 0), {0, 1, 2}},
        {"in the plane, along the normal: dropped", planeOf(0, 0, 1, 0), {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellPiece piece = makePiece({{0, 0, 0},
                                     {1, 0, 0},
                                     {1, 1, 0},
                                     {0, 1, 0},
                                     {2, 0, 0},
                                     {2, 1, 0},
                                     {1, 0, 1},
                                     {0.5, 0, -1},
                                     {0.5, 1, -1}},
                                    {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}, {{6, 7, 8}}});
        PieceCutScratch scratch;
        ASSERT_TRUE(cutPiece(piece, c.plane, kCutTol, scratch));
        std::vector<int32_t> kept;
        for (const PiecePrimitive& prim : piece.primitives) {
            // Positions in the array shift when polygons are dropped; sourcePrimitive still names
            // the input polygon.
            kept.push_back(prim.sourcePrimitive);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// Edge 1-2 lies on x = 1 and no point has a larger x, so there is nothing to remove and the call
// returns false.
TEST(CutPiece, PlaneThatOnlyTouchesIsNotApplied) {
    CellPiece piece = makePiece({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2}}});
    PieceCutScratch scratch;
    EXPECT_FALSE(cutPiece(piece, planeOf(1, 0, 0, 1), kCutTol, scratch));
    EXPECT_EQ(piece.primitives.size(), 1u);
}

// Collinear corners have a zero area vector, neither along nor against the normal, so the in-plane
// rule finds no reason to keep the polygon. Point 4 at z = 1 is the only one beyond the plane;
// without it the plane would merely touch.
TEST(CutPiece, DegenerateInPlanePolygonIsDropped) {
    // Three collinear points lying in the plane, and a triangle below that
    // makes the plane apply.
    CellPiece piece = makePiece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, -1}, {1, 0, 1}, {0, 1, -1}},
                                {{{0, 1, 2}}, {{3, 4, 5}}});
    PieceCutScratch scratch;
    ASSERT_TRUE(cutPiece(piece, planeOf(0, 0, 1, 0), kCutTol, scratch));
    ASSERT_EQ(piece.primitives.size(), 1u);
    EXPECT_EQ(piece.primitives[0].sourcePrimitive, 1);
}

// Crossings are joined along the cut line, which the U meets at x = 0, 1, 2 and 3, with its inside
// over 0-1 and 2-3. When the base is kept, these two spans link the runs 0, 1 and 4, 5 into one
// loop of eight corners. When the legs are kept, each span closes its own run, which gives two
// loops of four.
TEST(CutPiece, ConcavePolygonSplitsOrStaysOne) {
    // A U open towards +y: base along y in [0, 1], legs up to y = 3.
    const std::vector<test::Point3> u = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0},
                                         {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    struct Case {
        const char* what;
        CutPlane plane;
        size_t polygons;
    };
    const Case cases[] = {
        {"legs cut, base kept: one polygon", planeOf(0, 1, 0, 2), 1},
        {"base cut away, legs kept: two polygons", planeOf(0, -1, 0, -2), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellPiece piece = makePiece(u, {{{0, 1, 2, 3, 4, 5, 6, 7}}});
        PieceCutScratch scratch;
        ASSERT_TRUE(cutPiece(piece, c.plane, kCutTol, scratch));
        EXPECT_EQ(piece.primitives.size(), c.polygons);
        for (const PiecePrimitive& prim : piece.primitives) {
            EXPECT_EQ(prim.sourcePrimitive, 0);
            // The smallest loop here is a leg: its two top corners and two crossings.
            EXPECT_GE(prim.vertexCount, 4);
        }
    }
}

TEST(CutPiece, RunsThatCannotBePairedBecomeOnePolygon) {
    // Self-overlapping polygons in z = 0 cut at x = 0 (kept x <= 0): each
    // leaves two inside runs, [cross, 1, 2, cross] and [cross, 5, 6, cross],
    // which all go, in run order, into one polygon.
    struct Case {
        const char* what;
        std::vector<test::Point3> points;
        // y of the crossings on edges 0-1, 2-3, 4-5 and 6-7.
        std::vector<double> crossings;
    };
    // In the second case the crossings in order of y are 0 (first run enters), 1 (second run
    // enters), 2 (first run leaves) and 3 (second run leaves). Neighbours then pair an entry with
    // an entry and an exit with an exit, so no loop can be closed from them.
    const Case cases[] = {
        {"figure eight, zero area: no cut-line direction",
         {{1, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {-1, 3, 0}, {-1, 2, 0}, {1, 1, 0}},
         {0, 1.5, 3, 1.5}},
        {"runs interleaved along the cut line: pairs of starts and of ends",
         {{1, 0, 0}, {-1, 0, 0}, {-1, 2, 0}, {1, 2, 0}, {1, 1, 0}, {-2, 1, 0}, {-2, 3, 0}, {1, 3, 0}},
         {0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellPiece piece = makePiece(c.points, {{{0, 1, 2, 3, 4, 5, 6, 7}}});
        PieceCutScratch scratch;
        ASSERT_TRUE(cutPiece(piece, planeOf(1, 0, 0, 0), kCutTol, scratch));
        // Kept points 1, 2, 5, 6 become 0..3, the crossings 4..7.
        EXPECT_EQ(polygonsOf(piece), (std::vector<std::vector<int32_t>>{{4, 0, 1, 5, 6, 2, 3, 7}}));
        ASSERT_EQ(piece.points.size(), 8u);
        const int32_t kept[] = {1, 2, 5, 6};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(piece.points[i].sources.source[0], kept[i]);
            EXPECT_EQ(piece.points[i].position[0], c.points[static_cast<size_t>(kept[i])][0]);
            EXPECT_EQ(piece.points[i].position[1], c.points[static_cast<size_t>(kept[i])][1]);
        }
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(piece.points[4 + i].position[0], 0.0);
            // The y values are interpolated and may carry rounding, so they get a tolerance,
            // unlike the kept points above, which must be exact copies.
            EXPECT_DOUBLE_EQ(piece.points[4 + i].position[1], c.crossings[i]);
            EXPECT_EQ(piece.points[4 + i].sources.count, 2);
            // Crossing i comes from the input edge 2i to 2i + 1, for example edge 4-5 for i = 2.
            EXPECT_EQ(piece.points[4 + i].sources.source[0], static_cast<int32_t>(2 * i));
            EXPECT_EQ(piece.points[4 + i].sources.source[1], static_cast<int32_t>(2 * i + 1));
        }
        EXPECT_EQ(std::vector<uint8_t>(scratch.onPlane.begin(), scratch.onPlane.end()),
                  (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
        const PiecePrimitive& prim = piece.primitives[0];
        EXPECT_EQ(prim.sourcePrimitive, 0);
        EXPECT_EQ(prim.closed, 1);
        EXPECT_EQ(prim.interiorSourceList, -1);
    }
}

// The triangle reaches x = 2, beyond the plane, but whole primitives are not cut. With nothing
// else in the piece, the call reports that the plane was not applied.
TEST(CutPiece, OnlyWholePrimitivesLeaveThePieceUntouched) {
    CellPiece piece = makePiece({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {{{0, 1, 2}, true}});
    const auto before = polygonsOf(piece);
    PieceCutScratch scratch;
    EXPECT_FALSE(cutPiece(piece, planeOf(1, 0, 0, 1), kCutTol, scratch));
    EXPECT_EQ(polygonsOf(piece), before);
    EXPECT_EQ(piece.points.size(), 3u);
}

// The triangle makes the plane apply. The whole primitive lies entirely beyond x = 1, where an
// ordinary polygon would be dropped, and still keeps both its vertices.
TEST(CutPiece, WholePrimitivesPassAnAppliedCutUnchanged) {
    CellPiece piece =
        makePiece({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {5, 5, 5}, {6, 5, 5}}, {{{0, 1, 2}}, {{3, 4}, true}});
    PieceCutScratch scratch;
    ASSERT_TRUE(cutPiece(piece, planeOf(1, 0, 0, 1), kCutTol, scratch));
    ASSERT_EQ(piece.primitives.size(), 2u);
    EXPECT_EQ(piece.primitives[1].whole, 1);
    EXPECT_EQ(piece.primitives[1].vertexCount, 2);
}

// Unused points are squeezed out with the order of the rest kept: 1, 3, 5 become 0, 1, 2, so
// polygon 1, 5, 3 reads 0, 2, 1.
TEST(CutPiece, PointsOfDroppedPolygonsAreRemoved) {
    // Triangle 0 beyond x = 1 vanishes; triangle 1 stays; its points move
    // down past the removed ones.
    CellPiece piece = makePiece({{2, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {3, 1, 0}, {0.5, 1, 0}},
                                {{{0, 2, 4}}, {{1, 5, 3}}});
    PieceCutScratch scratch;
    ASSERT_TRUE(cutPiece(piece, planeOf(1, 0, 0, 1), kCutTol, scratch));
    ASSERT_EQ(piece.points.size(), 3u);
    EXPECT_EQ(polygonsOf(piece), (std::vector<std::vector<int32_t>>{{0, 2, 1}}));
    // Sources keep the input numbers and are not renumbered with the points.
    EXPECT_EQ(piece.points[0].sources.source[0], 1);
    EXPECT_EQ(piece.points[1].sources.source[0], 3);
    EXPECT_EQ(piece.points[2].sources.source[0], 5);
}

}  // namespace
}  // namespace zv::geo::fracture
