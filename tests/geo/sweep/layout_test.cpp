/*
 * Checks that the sizes reserved for a swept piece agree with the primitives and vertices later
 * written for it. A Shape becomes a Piece, layoutPiece appends it and its grid to the scratch data
 * and advances the running totals, and a Recorder then collects what the topology walk emits. The
 * tests compare counts, point order, winding and limits, then build a whole Detail from several
 * pieces. The last test splits long pieces into row spans and expects the joined spans to equal
 * the undivided walk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/sweep/layout.h"
#include "geo/sweep/spans.h"
#include "geo/sweep/topology.h"
#include "geo/sweep/topology_walk.h"
#include "sweep_fixture.h"

namespace zv::geo::sweep {
namespace {

using test::SettingsRig;

// The shape of one piece before layout.
struct Shape {
    // Rows and columns count segments, not points: 3 open rows have 4 rows of points, while 8
    // columns that wrap have 8 points around.
    int64_t rows;
    int64_t columns;
    bool backboneWrap = false;
    bool crossWrap = false;
    // Takes effect only in a direction that also wraps; pieceOf drops it elsewhere.
    bool seam = false;
    // Shrinks the first and last rows to one point each, the poles.
    bool gridCaps = false;
    // Closes each end with one polygon over points that already exist, so the point count does not
    // change.
    bool singleCaps = false;
};

Piece pieceOf(const Shape& s) {
    Piece p;
    p.rows = s.rows;
    p.columns = s.columns;
    p.backboneWrap = s.backboneWrap;
    p.crossWrap = s.crossWrap;
    p.backboneSeam = s.seam && s.backboneWrap;
    p.crossSeam = s.seam && s.crossWrap;
    p.gridCaps = s.gridCaps;
    p.singleCaps = s.singleCaps;
    p.single = p.uniform = true;
    const int64_t caps = s.gridCaps ? 2 : 0;
    // The two pole rows are taken out of the row count and come back as one point each. With 9
    // rows and 8 wrapped columns that is 2 + (9 + 1 - 2) * 8 = 66. A seam adds no points, since it
    // repeats existing ones in the vertices.
    p.pointCount = caps + (s.rows + (s.backboneWrap ? 0 : 1) - caps) * (s.columns + (s.crossWrap ? 0 : 1));
    return p;
}

// Collects what a walk hands over.
struct Recorder {
    // Must be set before a walk, because vertex uses it to turn grid nodes into point numbers.
    const Grid* grid = nullptr;
    std::vector<int32_t> counts;
    std::vector<bool> closed;
    std::vector<int64_t> points;

    void primitive(int32_t n, bool c) {
        counts.push_back(n);
        closed.push_back(c);
    }
    void vertex(int64_t i, int64_t j) { points.push_back(nodePoint(*grid, i, j)); }

    // The points of primitive k.
    std::vector<int64_t> primitivePoints(size_t k) const {
        // Points of all primitives lie in one flat list, so primitive k starts after the sum of
        // the earlier counts. With quads, k = 2 gives points 8 to 11.
        size_t start = 0;
        for (size_t i = 0; i < k; ++i) {
            start += static_cast<size_t>(counts[i]);
        }
        return {points.begin() + static_cast<std::ptrdiff_t>(start),
                points.begin() + static_cast<std::ptrdiff_t>(start + static_cast<size_t>(counts[k]))};
    }
};

// Pieces and grids are parallel lists, and layoutPiece takes a piece's first numbers from totals.
// A test that lays out several cases therefore clears both lists and resets totals together;
// leaving one out would shift the numbers or pair a piece with the wrong grid.
class SweepLayoutTest : public testing::Test {
protected:
    // Lays the piece out after whatever is already laid out.
    const Piece& lay(const Shape& shape) {
        layoutPiece(rig.settings, rig.scratch, pieceOf(shape), totals, false);
        // Refers to an element of the scratch list, so use it before the next lay or clear.
        return rig.scratch.pieces.back();
    }
    Recorder walk(size_t k) const {
        Recorder r;
        r.grid = &rig.scratch.grids[k];
        walkPieceTopology(rig.scratch.pieces[k], rig.scratch.grids[k], rig.settings.swapRowsColumns, r);
        return r;
    }

    SettingsRig rig;
    Totals totals;
};

TEST_F(SweepLayoutTest, CountsOfThePieceTable) {
    const struct {
        const char* name;
        Shape shape;
        Connectivity connectivity;
        bool triangularPoles;
        // With 3 rows and 8 wrapped columns, quads give 24 cells and 96 vertices. Rows give 4
        // closed primitives of 8, or 4 open ones of 9 once unrolled. Single caps add 2 primitives
        // of 8 vertices, making 26 and 112. Triangular poles turn the 8 cells at each end into
        // triangles without changing the primitive count. Where one direction has a single point
        // there are no cells: lines along the other direction remain, and lines across it shrink
        // to one vertex each.
        int64_t points, primitives, vertices;
    } cases[] = {
        {"quads on a closed section", {3, 8, false, true}, Connectivity::Quads, false, 32, 24, 96},
        {"closed rows", {3, 8, false, true}, Connectivity::Rows, false, 32, 4, 32},
        {"unrolled rows", {3, 8, false, true, true}, Connectivity::Rows, false, 32, 4, 36},
        {"grid caps", {9, 8, false, true, false, true}, Connectivity::Quads, false, 66, 72, 288},
        {"grid caps, triangular poles",
         {9, 8, false, true, false, true},
         Connectivity::Quads,
         true,
         66,
         72,
         16 * 3 + 56 * 4},
        {"single caps", {3, 8, false, true, false, false, true}, Connectivity::Quads, false, 32, 26, 112},
        {"triangles", {3, 8, false, true}, Connectivity::Triangles, false, 32, 48, 144},
        {"columns of an open section", {3, 2, false, false}, Connectivity::Columns, false, 12, 3, 12},
        {"one backbone point, rows", {0, 4, false, true}, Connectivity::Rows, false, 4, 1, 4},
        {"one backbone point, columns", {0, 4, false, true}, Connectivity::Columns, false, 4, 4, 4},
        {"one backbone point, faces", {0, 4, false, true}, Connectivity::Quads, false, 4, 0, 0},
        {"one section point, rows", {3, 0}, Connectivity::Rows, false, 4, 4, 4},
        {"one section point, columns", {3, 0}, Connectivity::Columns, false, 4, 1, 4},
    };
    for (const auto& c : cases) {
        rig.scratch.pieces.clear();
        rig.scratch.grids.clear();
        totals = Totals{};
        rig.settings.connectivity = c.connectivity;
        rig.settings.triangularPoles = c.triangularPoles;
        const Piece& p = lay(c.shape);
        EXPECT_EQ(p.pointCount, c.points) << c.name;
        EXPECT_EQ(p.primitiveCount, c.primitives) << c.name;
        EXPECT_EQ(p.vertexCount, c.vertices) << c.name;
        EXPECT_EQ(totals.points, c.points) << c.name;
    }
}

TEST_F(SweepLayoutTest, PointsOnlyPiecesHaveNoPrimitives) {
    rig.settings.pointsOnly = true;
    const Piece& p = lay({3, 8, false, true});
    EXPECT_EQ(p.pointCount, 32);
    EXPECT_EQ(p.primitiveCount, 0);
    EXPECT_EQ(p.vertexCount, 0);
    // The walk has to agree with the layout and emit nothing, although the piece still has its
    // grid and points.
    EXPECT_TRUE(walk(0).counts.empty());
}

TEST_F(SweepLayoutTest, UnrolledRowsEndOnTheirFirstPoint) {
    rig.settings.connectivity = Connectivity::Rows;
    lay({3, 8, false, true, true});
    const Recorder r = walk(0);
    ASSERT_EQ(r.counts.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const std::vector<int64_t> row = r.primitivePoints(k);
        // Eight points around plus the first one again make nine vertices. The row is open, so the
        // repeat is what closes the shape.
        ASSERT_EQ(row.size(), 9u);
        EXPECT_FALSE(r.closed[k]);
        EXPECT_EQ(row.front(), row.back());
    }
}

TEST_F(SweepLayoutTest, SeamedRowsAndColumnsAreOpen) {
    rig.settings.connectivity = Connectivity::RowsAndColumns;
    lay({4, 6, true, true, true});
    const Recorder r = walk(0);
    ASSERT_EQ(r.counts.size(), 10u);
    for (size_t k = 0; k < r.counts.size(); ++k) {
        EXPECT_FALSE(r.closed[k]) << k;
        // Both directions wrap, so there are 4 rows and 6 columns of points, not 5 and 7. The rows
        // come first with 6 + 1 vertices each, then the columns with 4 + 1, the extra vertex being
        // the repeated start.
        EXPECT_EQ(r.counts[k], k < 4 ? 7 : 5) << k;
    }
}

TEST_F(SweepLayoutTest, CapsTurnOppositeWays) {
    const struct {
        bool swap;
        Shape shape;
        std::vector<int64_t> start, end;
    } cases[] = {
        // Rows 0 and 2 of a closed section of 4 segments.
        {false, {2, 4, false, true, false, false, true}, {0, 3, 2, 1}, {8, 9, 10, 11}},
        // Swapped: the section runs along direction 1, the caps along the columns;
        // the start cap ascends, the end cap descends.
        {true, {2, 4, false, true, false, false, true}, {0, 3, 6, 9}, {2, 11, 8, 5}},
    };
    for (const auto& c : cases) {
        rig.scratch.pieces.clear();
        rig.scratch.grids.clear();
        totals = Totals{};
        rig.settings.swapRowsColumns = c.swap;
        lay(c.shape);
        const Recorder r = walk(0);
        ASSERT_GE(r.counts.size(), 2u);
        // The start cap is the first primitive of the piece and the end cap the last, with the
        // side faces between them. Their opposite winding makes the two ends face opposite ways.
        EXPECT_EQ(r.primitivePoints(0), c.start) << c.swap;
        EXPECT_EQ(r.primitivePoints(r.counts.size() - 1), c.end) << c.swap;
        EXPECT_TRUE(r.closed.front());
        EXPECT_TRUE(r.closed.back());
    }
}

TEST_F(SweepLayoutTest, DiagonalsOfTheTriangleSplits) {
    // A 2 x 2 cell grid of 3 x 3 points, P(i, j) = 3i + j.
    const struct {
        Connectivity connectivity;
        // Cell (0, 0) has corners 0, 1, 4, 3 and is cut from 0 to 4, or from 1 to 3 when reversed.
        // Alternating uses the first cut where i + j is even and the second where it is odd, so
        // here all four diagonals meet at the middle point 4. The order of corners matters as well
        // as the choice of diagonal, because the lists are compared entry by entry.
        std::vector<std::vector<int64_t>> triangles;
    } cases[] = {
        {Connectivity::Triangles,
         {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}, {4, 5, 8}, {4, 8, 7}}},
        {Connectivity::ReverseTriangles,
         {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {3, 4, 6}, {4, 7, 6}, {4, 5, 7}, {5, 8, 7}}},
        {Connectivity::AlternatingTriangles,
         {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4}, {3, 4, 6}, {4, 7, 6}, {4, 5, 8}, {4, 8, 7}}},
    };
    for (const auto& c : cases) {
        rig.scratch.pieces.clear();
        rig.scratch.grids.clear();
        totals = Totals{};
        rig.settings.connectivity = c.connectivity;
        lay({2, 2});
        const Recorder r = walk(0);
        ASSERT_EQ(r.counts.size(), c.triangles.size());
        for (size_t k = 0; k < c.triangles.size(); ++k) {
            EXPECT_EQ(r.primitivePoints(k), c.triangles[k]) << static_cast<int>(c.connectivity) << " " << k;
        }
    }
}

TEST_F(SweepLayoutTest, TriangularPolesTurnPoleCellsIntoTriangles) {
    rig.settings.triangularPoles = true;
    lay({4, 3, false, true, false, true});
    const Recorder r = walk(0);
    // Rows 0 and 4 are poles: their cells are triangles around the pole.
    ASSERT_EQ(r.counts.size(), 12u);
    // Pole 0 is followed by ring 1, 2, 3, so the first cell is a triangle on points 0, 1 and 2.
    // The last cell wraps around ring 7, 8, 9 from 9 back to 7 and ends on pole 10.
    EXPECT_EQ(r.primitivePoints(0), (std::vector<int64_t>{0, 2, 1}));
    EXPECT_EQ(r.primitivePoints(11), (std::vector<int64_t>{9, 7, 10}));
    // A pole column (swapped rows and columns) drops the cells beside it.
    rig.scratch.pieces.clear();
    rig.scratch.grids.clear();
    totals = Totals{};
    rig.settings.swapRowsColumns = true;
    const Piece& p = lay({4, 3, false, true, false, true});
    // Of the 4 by 3 cells, those touching either pole are left out, which leaves two rings of 3.
    // The layout must reserve the reduced number, not 12.
    EXPECT_EQ(p.primitiveCount, 3 * 2);
    EXPECT_EQ(walk(0).counts.size(), 6u);
}

// Every small grid: the walk writes exactly the counts that layout
// reserved, every point it names lies in the piece's range, and a full
// surface names every point of it.
TEST_F(SweepLayoutTest, WalksMatchTheLayoutOverEverySmallGrid) {
    int checked = 0;
    for (int conn = 0; conn <= 6; ++conn) {
        for (int64_t rows = 0; rows <= 3; ++rows) {
            for (int64_t columns = 0; columns <= 3; ++columns) {
                // Each of the six bits switches one option, so 0 to 63 covers their combinations.
                for (int flags = 0; flags < 64; ++flags) {
                    Shape s{rows, columns};
                    s.backboneWrap = (flags & 1) != 0;
                    s.crossWrap = (flags & 2) != 0;
                    s.seam = (flags & 4) != 0;
                    s.gridCaps = (flags & 8) != 0;
                    s.singleCaps = (flags & 16) != 0;
                    const bool poles = (flags & 32) != 0;
                    // Skips shapes the checks do not cover: wrapping needs at least one segment,
                    // and grid caps need an open backbone of two or more rows so that a ring
                    // remains between the poles.
                    if ((s.backboneWrap && rows == 0) || (s.crossWrap && columns == 0) ||
                        (s.gridCaps && (s.backboneWrap || rows < 2)) || (s.singleCaps && conn < 3)) {
                        continue;
                    }
                    for (const bool swap : {false, true}) {
                        rig.scratch.pieces.clear();
                        rig.scratch.grids.clear();
                        totals = Totals{};
                        // Starts the piece at point 5, so a walk that forgot to add the first
                        // point would produce numbers below the range and be caught.
                        totals.points = 5;
                        rig.settings.connectivity = static_cast<Connectivity>(conn);
                        rig.settings.triangularPoles = poles;
                        rig.settings.swapRowsColumns = swap;
                        const Piece& p = lay(s);
                        const Recorder r = walk(0);
                        const std::string what = "conn " + std::to_string(conn) + " rows " +
                                                 std::to_string(rows) + " cols " + std::to_string(columns) +
                                                 " flags " + std::to_string(flags) + (swap ? " swapped" : "");
                        // Three numbers must agree: the primitives emitted, the sum of their
                        // announced vertex counts, and the vertices handed over. A mismatch would
                        // make a piece write into its neighbour's range or leave a gap, so the
                        // test stops at the first one.
                        ASSERT_EQ(static_cast<int64_t>(r.counts.size()), p.primitiveCount) << what;
                        int64_t vertices = 0;
                        for (const int32_t n : r.counts) {
                            vertices += n;
                        }
                        ASSERT_EQ(vertices, p.vertexCount) << what;
                        ASSERT_EQ(static_cast<int64_t>(r.points.size()), p.vertexCount) << what;
                        // Neighbouring primitives share points, so repeats have to be dropped
                        // before counting.
                        std::set<int64_t> used;
                        for (const int64_t point : r.points) {
                            ASSERT_GE(point, p.firstPoint) << what;
                            ASSERT_LT(point, p.firstPoint + p.pointCount) << what;
                            used.insert(point);
                        }
                        // Only these combinations must reach each point. Triangular poles can
                        // leave cells out, and a surface without cells in one direction has no
                        // faces to name its points.
                        const bool full = (conn == 4 && !poles && rows > 0 && columns > 0) || conn == 2;
                        if (full) {
                            EXPECT_EQ(static_cast<int64_t>(used.size()), p.pointCount) << what;
                        }
                        ++checked;
                    }
                }
            }
        }
    }
    // Guards against a skip condition that grows too wide and leaves the loops with little to
    // check.
    EXPECT_GT(checked, 1000);
}

TEST_F(SweepLayoutTest, PiecesFollowEachOtherInTheOutputTables) {
    rig.settings.connectivity = Connectivity::Quads;
    rig.settings.endCapType = kCapSingle;
    lay({3, 4, false, true, false, false, true});
    lay({2, 3, false, false});
    lay({1, 5, false, true, false, false, true});
    // Taken only after the last lay, since adding a piece may move the list's elements.
    const Piece& second = rig.scratch.pieces[1];
    // The first piece has 4 * 4 = 16 points, 12 quads plus 2 caps, and 48 + 8 = 56 vertices, so
    // the second starts at 16, 14 and 56.
    EXPECT_EQ(second.firstPoint, rig.scratch.pieces[0].pointCount);
    EXPECT_EQ(second.firstPrimitive, rig.scratch.pieces[0].primitiveCount);
    EXPECT_EQ(second.firstVertex, rig.scratch.pieces[0].vertexCount);

    StringsTable strings;
    Detail out(&strings);
    buildTopology(out, rig.scratch, totals, false, false);
    ASSERT_EQ(out.pointCount(), totals.points);
    ASSERT_EQ(out.primitiveCount(), totals.primitives);
    ASSERT_EQ(out.vertexCount(), totals.vertices);
    int64_t start = 0;
    size_t piece = 0;
    for (int64_t prim = 0; prim < out.primitiveCount(); ++prim) {
        // Primitives of a piece are consecutive and pieces are in order, so the index only moves
        // forward. A loop rather than a single step also passes over a piece without primitives.
        while (piece + 1 < rig.scratch.pieces.size() &&
               prim >= rig.scratch.pieces[piece + 1].firstPrimitive) {
            ++piece;
        }
        const PrimitiveInfo info = out.primitiveInfo(prim);
        // Vertices are packed without gaps: each primitive starts where the one before it ended,
        // across piece borders too.
        ASSERT_EQ(info.start, start) << prim;
        const Piece& p = rig.scratch.pieces[piece];
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t point = out.vertexPoint.get(info.start + k, 0);
            ASSERT_GE(point, p.firstPoint) << prim;
            ASSERT_LT(point, p.firstPoint + p.pointCount) << prim;
        }
        start += info.vertexCount;
    }
    EXPECT_EQ(start, totals.vertices);
    // The caps close, the open section's quads too; no curve data.
    EXPECT_TRUE(out.primitiveInfo(0).closed);
    // Primitive 0 is the start cap of the first piece, and its section has 4 points.
    EXPECT_EQ(out.primitiveInfo(0).vertexCount, 4);
    EXPECT_FALSE(out.hasCurveData());
}

TEST_F(SweepLayoutTest, PointsOnlyTopologyHasPointsAlone) {
    rig.settings.pointsOnly = true;
    lay({3, 4, false, true});
    StringsTable strings;
    Detail out(&strings);
    buildTopology(out, rig.scratch, totals, true, false);
    EXPECT_EQ(out.pointCount(), 16);
    EXPECT_EQ(out.vertexCount(), 0);
    EXPECT_EQ(out.primitiveCount(), 0);
}

TEST_F(SweepLayoutTest, CountsPastTheLimitFail) {
    // Three rows of 1.5 billion points make 4.5 billion, more than 32 bits can count. The
    // arithmetic in pieceOf is 64-bit, so the size reaches the layout without overflowing.
    const Shape huge{2, 1500000000, false, true};
    try {
        lay(huge);
        ADD_FAILURE() << "no failure";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "Too many elements.");
    }
    // A refused piece must not stay in the list, where later steps would take it for laid out.
    EXPECT_TRUE(rig.scratch.pieces.empty());
}

TEST_F(SweepLayoutTest, NonPolygonTypesRefuseSurfacesOfTwoByTwoPoints) {
    const struct {
        // Only the first shape has at least two points in both directions and also asks for faces.
        // A single row or column of points gives no surface, and points alone have no primitive
        // type to refuse.
        Shape shape;
        bool pointsOnly;
        bool fails;
    } cases[] = {
        {{1, 1}, false, true},
        {{0, 8, false, true}, false, false},
        {{3, 0}, false, false},
        {{3, 8, false, true}, true, false},
    };
    for (const auto& c : cases) {
        rig.settings.pointsOnly = c.pointsOnly;
        bool failed = false;
        try {
            // Called directly because lay passes false for the last argument, and true is what
            // turns the refusal on.
            layoutPiece(rig.settings, rig.scratch, pieceOf(c.shape), totals, true);
        } catch (const CookError& e) {
            failed = true;
            EXPECT_STREQ(
                e.message,
                "Only polygon surfaces are supported (set Primitive Type to Polygons): NURBS, Bezier, mesh "
                "and polygon soup primitives are not available in Zorvan.");
        }
        EXPECT_EQ(failed, c.fails) << c.shape.rows << " x " << c.shape.columns;
    }
}

}  // namespace
}  // namespace zv::geo::sweep

namespace zv::geo::sweep {
namespace {

// Long pieces split into row spans write what the whole piece writes, each
// span from where the one before it ended.
TEST_F(SweepLayoutTest, SpansOfALongPieceMatchTheWholeWalk) {
    const struct {
        // The shapes are long enough to be split. Caps have to appear once, at the right end,
        // whichever span writes them. Alternating diagonals depend on the row number within the
        // piece, so a span must not restart its rows at 0. Rows of triangles at the poles hold
        // fewer vertices than the others, which makes a span's first vertex more than a plain
        // multiple of its row.
        Shape shape;
        Connectivity connectivity;
        bool poles;
    } cases[] = {
        {{700, 5, false, true, false, false, true}, Connectivity::Quads, false},
        {{1030, 4, false, true, false, true}, Connectivity::AlternatingTriangles, true},
        {{600, 3, true, false}, Connectivity::ReverseTriangles, false},
        {{600, 3, false, true}, Connectivity::RowsAndColumns, false},
    };
    for (const auto& c : cases) {
        rig.scratch.pieces.clear();
        rig.scratch.grids.clear();
        totals = Totals{};
        rig.settings.connectivity = c.connectivity;
        rig.settings.triangularPoles = c.poles;
        // Puts a small piece in front, so the tested one has index 1 and starts at numbers other
        // than 0.
        lay({2, 2});
        lay(c.shape);
        // Works on the finished layout, so it comes after the pieces are laid out.
        splitIntoSpans(rig.scratch);
        const Recorder whole = walk(1);
        Recorder joined;
        joined.grid = &rig.scratch.grids[1];
        int spans = 0;
        for (const Span& span : rig.scratch.spans) {
            if (span.piece != 1) {
                continue;
            }
            ++spans;
            int64_t vertices = 0;
            // Adds up what the earlier spans wrote; the next split span must claim to start
            // exactly there, since spans of one piece may be written independently only if their
            // ranges meet without overlap.
            for (const int32_t n : joined.counts) {
                vertices += n;
            }
            EXPECT_TRUE(span.split || span.firstRow > 0 ||
                        span.firstPrimitive == rig.scratch.pieces[1].firstPrimitive);
            if (!span.split) {
                walkSpanTopology(span, rig.scratch.pieces[1], rig.scratch.grids[1], false, joined);
                continue;
            }
            EXPECT_EQ(span.firstPrimitive,
                      rig.scratch.pieces[1].firstPrimitive + static_cast<int64_t>(joined.counts.size()))
                << span.firstRow;
            EXPECT_EQ(span.firstVertex, rig.scratch.pieces[1].firstVertex + vertices) << span.firstRow;
            walkSpanTopology(span, rig.scratch.pieces[1], rig.scratch.grids[1], false, joined);
        }
        EXPECT_GT(spans, 1);
        EXPECT_EQ(joined.counts, whole.counts);
        EXPECT_EQ(joined.closed, whole.closed);
        EXPECT_EQ(joined.points, whole.points);
        // The tested piece is the last one laid out, so the last span of the list is its end. The
        // bound is segments1 + 1 in the third case too, where the backbone wraps.
        EXPECT_EQ(rig.scratch.spans.back().endRow, rig.scratch.grids[1].segments1 + 1);
    }
}

}  // namespace
}  // namespace zv::geo::sweep
