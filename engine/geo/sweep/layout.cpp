/*
 * Turns a piece's rows, columns, wraps and caps into point addresses for its grid, and counts the
 * primitives and vertices of its surface. PieceNumbering::number takes the first point from the
 * running totals, buildGrid picks one of three point layouts, and countSurface then compares the
 * resulting point numbers to find closed lines and collapsed cells. Pieces numbered by one
 * PieceNumbering must share the same Settings, because a repeated shape reuses the last built
 * grid.
 */
#include "geo/sweep/layout.h"

#include <algorithm>
#include <utility>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "geo/sweep/element_limit.h"

namespace zv::geo::sweep {

namespace {

// The two directions of a piece before numbering.
struct Direction {
    int64_t segments;
    bool wraps;
    bool caps;
};

void numberWithoutCaps(Grid& g, int64_t w) {
    const int64_t r1 = g.segments1 + g.open1;
    const int64_t r2 = g.segments2 + g.open2;
    const auto at = [&](int64_t i, int64_t j) {
        return w + (i % r1) * r2 + (j % r2);
    };
    g.corner00 = at(0, 0);
    g.corner0N = at(0, g.segments2);
    g.cornerN0 = at(g.segments1, 0);
    g.cornerNN = at(g.segments1, g.segments2);
    g.firstRow = g.corner00 + 1;
    g.firstRowStep = 1;
    g.lastRow = g.cornerN0 + 1;
    g.lastRowStep = 1;
    g.firstColumn = w + r2;
    g.firstColumnStep = r2;
    // The remainder is segments2 when direction 2 is open and 0 when it wraps, which puts the last
    // column on the first.
    g.lastColumn = w + r2 + g.segments2 % r2;
    g.lastColumnStep = r2;
    g.interior = w + r2 + 1;
    g.interiorStepJ = 1;
    g.interiorStepI = r2;
}

// Poles at i = 0 and i = segments1.
void numberWithRowPoles(Grid& g, int64_t w) {
    const int64_t r2 = g.segments2 + g.open2;
    // One pole, then segments1 - 1 full rows, then the other pole. With w = 0, three segments
    // along and four wrapping across, the rows take points 1 to 8 and last is 9.
    const int64_t last = w + 1 + (g.segments1 - 1) * r2;
    // The row steps keep their default 0, so nodePoint gives the pole for each j on these rows.
    g.corner00 = g.corner0N = g.firstRow = w;
    g.cornerN0 = g.cornerNN = g.lastRow = last;
    g.firstRowLine = g.lastRowLine = 0;
    g.firstColumn = w + 1;
    g.firstColumnStep = r2;
    g.lastColumn = w + 1 + g.segments2 % r2;
    g.lastColumnStep = r2;
    g.interior = w + 2;
    g.interiorStepJ = 1;
    g.interiorStepI = r2;
}

// Poles at j = 0 and j = segments2.
void numberWithColumnPoles(Grid& g, int64_t w) {
    const int64_t r1 = g.segments1 + g.open1;
    // A row stores only its nodes between the two poles; the poles themselves are shared by all
    // rows.
    const int64_t inner = g.segments2 - 1;
    const int64_t last = w + 1 + r1 * inner;
    g.corner00 = g.cornerN0 = g.firstColumn = w;
    g.corner0N = g.cornerNN = g.lastColumn = last;
    g.firstColumnLine = g.lastColumnLine = 0;
    g.firstRow = w + 1;
    g.firstRowStep = 1;
    g.lastRow = w + 1 + (g.segments1 % r1) * inner;
    g.lastRowStep = 1;
    g.interior = w + 1 + (1 % r1) * inner;
    g.interiorStepJ = 1;
    g.interiorStepI = inner;
}

// Whether two pieces have grids that differ only in where their points
// start.
bool sameShape(const Piece& a, const Piece& b) {
    // firstPoint is left out on purpose, as movedGrid makes up for it. A new piece field that
    // affects the grid or its counts must be compared here too, or a piece would inherit a grid
    // that does not fit it.
    return a.rows == b.rows && a.columns == b.columns && a.pointCount == b.pointCount &&
           a.backboneWrap == b.backboneWrap && a.backboneSeam == b.backboneSeam &&
           a.crossWrap == b.crossWrap && a.crossSeam == b.crossSeam && a.acrossCaps == b.acrossCaps &&
           a.gridCaps == b.gridCaps && a.singleCaps == b.singleCaps && a.kind == b.kind;
}

// A grid whose points all come by points later.
Grid movedGrid(Grid g, int64_t by) {
    // Only absolute point numbers shift; steps, line flags and counts hold for any first point.
    g.corner00 += by;
    g.corner0N += by;
    g.cornerN0 += by;
    g.cornerNN += by;
    g.firstRow += by;
    g.lastRow += by;
    g.firstColumn += by;
    g.lastColumn += by;
    g.interior += by;
    return g;
}

int64_t lineVertices(bool closes, int64_t segments) {
    // A closed line leaves out the vertex that would repeat its first: four segments take 4
    // vertices closed, 5 open.
    return closes ? segments : segments + 1;
}

void addLines(Counts& c, int64_t lines, int64_t vertices) {
    c.primitives = checkedSum(c.primitives, lines);
    c.vertices = checkedSum(c.vertices, checkedProduct(lines, vertices));
}

void countRows(const Grid& g, Counts& c, const CookStop& stop) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    // A first row that is a pole gives no line, so counting starts at row 1.
    const int64_t first = g.open1 && !g.firstRowLine ? 1 : 0;
    forEachIndexLooking(n - first, stop, [&](int64_t k) {
        // A seam keeps the line open even where its end points coincide, which costs one more
        // vertex.
        addLines(c, 1, lineVertices(rowEndsCoincide(g, first + k) && !g.seamAny, m));
    });
    // Row n is row 0 again when direction 1 wraps. With n = 3, an open grid without poles gives
    // four rows, a wrapping one three, and one with row poles two.
    if (!g.wraps1 && g.lastRowLine) {
        addLines(c, 1, lineVertices(rowEndsCoincide(g, n) && !g.seamAny, m));
    }
}

void countColumns(const Grid& g, Counts& c, const CookStop& stop) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const int64_t first = g.open2 && !g.firstColumnLine ? 1 : 0;
    forEachIndexLooking(m - first, stop, [&](int64_t k) {
        addLines(c, 1, lineVertices(columnEndsCoincide(g, first + k) && !g.seamAny, n));
    });
    if (!g.wraps2 && g.lastColumnLine) {
        addLines(c, 1, lineVertices(columnEndsCoincide(g, m) && !g.seamAny, n));
    }
}

void countSingleRow(const Grid& g, Counts& c) {
    const int64_t m = g.segments2;
    const bool ends = nodePoint(g, 0, 0) == nodePoint(g, 0, m);
    if (makesRows(g.connectivity)) {
        // With m = 0 both ends are the same node, so the closed-line count would be 0; the lone
        // point still counts as one primitive of one vertex.
        addLines(c, 1, m == 0 ? 1 : lineVertices(ends && !g.seamAny, m));
    }
    if (makesColumns(g.connectivity)) {
        // Columns have no length here, so each distinct point becomes a primitive of one vertex.
        addLines(c, m == 0 ? 1 : m + (ends ? 0 : 1), 1);
    }
}

void countSingleColumn(const Grid& g, Counts& c) {
    const int64_t n = g.segments1;
    const bool ends = nodePoint(g, 0, 0) == nodePoint(g, n, 0);
    if (makesRows(g.connectivity)) {
        addLines(c, n + (ends ? 0 : 1), 1);
    }
    if (makesColumns(g.connectivity)) {
        addLines(c, 1, lineVertices(ends && !g.seamAny, n));
    }
}

void countFaces(const Grid& g, Counts& c, const CookStop& stop) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const int64_t perCell = g.connectivity == Connectivity::Quads ? 1 : 2;
    const int64_t cornersPerCell = g.connectivity == Connectivity::Quads ? 4 : 6;
    int64_t full = checkedProduct(n, m);
    // Only border cells can touch a pole, so these are examined one by one and taken off full,
    // while the rest are counted by product. For n = 3 and m = 4, ten cells are examined and two
    // remain.
    if (g.triangularPoles) {
        Counts border;
        const auto examine = [&](int64_t i, int64_t j) {
            countCell(g, i, j, border);
            --full;
        };
        forEachIndexLooking(m, stop, [&](int64_t j) {
            examine(0, j);
            // This guard, and the one on m below, keep a single line of cells from being examined
            // twice.
            if (n > 1) {
                examine(n - 1, j);
            }
        });
        forEachIndexLooking(std::max<int64_t>(n - 2, 0), stop, [&](int64_t k) {
            examine(k + 1, 0);
            if (m > 1) {
                examine(k + 1, m - 1);
            }
        });
        c.primitives = checkedSum(c.primitives, border.primitives);
        c.vertices = checkedSum(c.vertices, border.vertices);
    }
    addLines(c, checkedProduct(full, perCell), cornersPerCell / perCell);
}

}  // namespace

Grid buildGrid(const Settings& s, const Piece& piece) {
    Direction along{piece.rows, piece.backboneWrap, piece.gridCaps};
    Direction across{piece.columns, piece.crossWrap, piece.acrossCaps};
    // After the swap the grid caps lie at the ends of direction 2, so their poles become column
    // poles.
    if (s.swapRowsColumns) {
        std::swap(along, across);
    }
    Grid g;
    g.segments1 = along.segments;
    g.segments2 = across.segments;
    g.wraps1 = along.wraps;
    g.wraps2 = across.wraps;
    g.open1 = !along.wraps;
    g.open2 = !across.wraps;
    g.connectivity = s.connectivity;
    g.pointsLike = s.pointsOnly || piece.kind == kPiecePoints;
    g.seamAny = piece.backboneSeam || piece.crossSeam;
    g.triangularPoles = s.triangularPoles;
    if (along.caps) {
        numberWithRowPoles(g, piece.firstPoint);
    } else if (across.caps) {
        numberWithColumnPoles(g, piece.firstPoint);
    } else {
        numberWithoutCaps(g, piece.firstPoint);
    }
    // Counting compares point numbers through nodePoint, so the addresses must be complete by now.
    const Counts surface = countSurface(g, s.stop);
    g.surfacePrimitives = surface.primitives;
    g.surfaceVertices = surface.vertices;
    return g;
}

void countCell(const Grid& g, int64_t i, int64_t j, Counts& counts) {
    const int64_t a = nodePoint(g, i, j);
    const int64_t b = nodePoint(g, i, j + 1);
    const int64_t c = nodePoint(g, i + 1, j);
    const int64_t d = nodePoint(g, i + 1, j + 1);
    if (a == c || b == d || (a == b && c == d)) {
        return;
    }
    // With a row pole at point 0 and rows of four points, cell (0, 1) has a = b = 0, c = 2 and d =
    // 3, which leaves one triangle.
    if (a == b || c == d) {
        counts.primitives += 1;
        counts.vertices += 3;
    } else if (g.connectivity == Connectivity::Quads) {
        counts.primitives += 1;
        counts.vertices += 4;
    } else {
        counts.primitives += 2;
        counts.vertices += 6;
    }
}

Counts countSurface(const Grid& g, const CookStop& stop) {
    Counts c;
    if (g.pointsLike) {
        return c;
    }
    // Tested first, so a grid of a single node is handled as a row; countSingleColumn can rely on
    // segments1 not being 0.
    if (g.segments1 == 0) {
        countSingleRow(g, c);
    } else if (g.segments2 == 0) {
        countSingleColumn(g, c);
    } else if (makesFaces(g.connectivity)) {
        countFaces(g, c, stop);
    } else {
        if (makesRows(g.connectivity)) {
            countRows(g, c, stop);
        }
        if (makesColumns(g.connectivity)) {
            countColumns(g, c, stop);
        }
    }
    return c;
}

void PieceNumbering::number(const Settings& s, Piece& piece, Grid& grid, Totals& totals,
                            bool refuseSurfaces) {
    piece.firstPoint = totals.points;
    totals.points = checkedSum(totals.points, piece.pointCount);
    const bool same = any_ && sameShape(piece, shape_);
    if (same) {
        // The shift is measured from the piece that built shapeGrid_, which may lie several pieces
        // back. The counts copied below already include single caps.
        grid = movedGrid(shapeGrid_, piece.firstPoint - shape_.firstPoint);
        piece.primitiveCount = shape_.primitiveCount;
        piece.vertexCount = shape_.vertexCount;
    } else {
        grid = buildGrid(s, piece);
        const Grid& g = grid;
        // Segments plus open is the number of grid lines in a direction. A repeated shape skips
        // this test because the piece it copies has passed it, provided refuseSurfaces stays the
        // same between calls.
        if (refuseSurfaces && !g.pointsLike && g.segments1 + g.open1 >= 2 && g.segments2 + g.open2 >= 2) {
            throw CookError{
                "Only polygon surfaces are supported (set Primitive Type to Polygons): NURBS, Bezier, "
                "mesh and polygon soup primitives are not available in Zorvan."};
        }
        piece.primitiveCount = g.surfacePrimitives;
        piece.vertexCount = g.surfaceVertices;
        // A surface without primitives gets no caps. An open tube of 8 wrapping columns gains 2
        // primitives and 16 vertices.
        if (piece.singleCaps && g.surfacePrimitives > 0) {
            piece.primitiveCount = checkedSum(piece.primitiveCount, 2);
            piece.vertexCount = checkedSum(piece.vertexCount, checkedProduct(2, capVertexCount(g)));
        }
    }
    piece.firstPrimitive = totals.primitives;
    piece.firstVertex = totals.vertices;
    totals.primitives = checkedSum(totals.primitives, piece.primitiveCount);
    totals.vertices = checkedSum(totals.vertices, piece.vertexCount);
    // Shape and grid are replaced together, after firstPoint is set, since later shifts need both
    // to start at the same point.
    if (!same) {
        any_ = true;
        shape_ = piece;
        shapeGrid_ = grid;
    }
}

void layoutPiece(const Settings& s, Scratch& scratch, Piece piece, Totals& totals, bool refuseSurfaces) {
    Grid g;
    // A fresh numbering knows no earlier shape, so the grid is built anew. If it throws, nothing
    // is appended, and pieces and grids stay parallel.
    PieceNumbering().number(s, piece, g, totals, refuseSurfaces);
    scratch.pieces.push_back(piece);
    scratch.grids.push_back(g);
}

}  // namespace zv::geo::sweep
