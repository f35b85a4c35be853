/*
 * Walks a piece's grid and reports each primitive to a sink, first its vertex count and closed
 * flag, then exactly that many vertices. walkSpanTopology picks the part a span is responsible for
 * and either hands the whole piece to walkPieceTopology or walks the cells of its own rows. Both
 * use the same cell and cap functions in the same order, so a split piece yields the same sequence
 * as a whole one. Sinks can rely on that order to number primitives and vertices as they arrive.
 */
#pragma once
// The primitives of one piece in output order, handed to a sink with
// primitive(vertexCount, closed) and vertex(i, j), the grid node of each
// vertex: start cap, rows, columns, cells row by row, end cap.
#include <cstdint>

#include <algorithm>

#include "geo/sweep/piece.h"
#include "geo/sweep/spans.h"

namespace zv::geo::sweep {

namespace detail {

struct Node {
    int64_t i;
    int64_t j;
};

template <class Sink>
void row(Sink& sink, const Grid& g, int64_t i) {
    const int64_t m = g.segments2;
    // A closed row leaves out node m, which is the same point as node 0. With m = 4 it has 4
    // vertices, otherwise 5; seamAny keeps the row open with the repeated end.
    const bool closed = rowEndsCoincide(g, i) && !g.seamAny;
    sink.primitive(static_cast<int32_t>(closed ? m : m + 1), closed);
    for (int64_t j = 0; j < (closed ? m : m + 1); ++j) {
        sink.vertex(i, j);
    }
}

template <class Sink>
void column(Sink& sink, const Grid& g, int64_t j) {
    const int64_t n = g.segments1;
    // Same rule along the other direction: node n is dropped only when the column closes on itself
    // and no seam is kept.
    const bool closed = columnEndsCoincide(g, j) && !g.seamAny;
    sink.primitive(static_cast<int32_t>(closed ? n : n + 1), closed);
    for (int64_t i = 0; i < (closed ? n : n + 1); ++i) {
        sink.vertex(i, j);
    }
}

template <class Sink>
void single(Sink& sink, int64_t i, int64_t j) {
    sink.primitive(1, false);
    sink.vertex(i, j);
}

template <class Sink>
void triangle(Sink& sink, Node a, Node b, Node c) {
    sink.primitive(3, true);
    sink.vertex(a.i, a.j);
    sink.vertex(b.i, b.j);
    sink.vertex(c.i, c.j);
}

// Corners a and b lie on row i, c and d on row i + 1, with b and d one column further. A change in
// what is emitted here must also be made in the counts that reserve the slices.
template <class Sink>
void cell(Sink& sink, const Grid& g, int64_t i, int64_t j) {
    const Node a{i, j};
    const Node b{i, j + 1};
    const Node c{i + 1, j};
    const Node d{i + 1, j + 1};
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    // Corners are compared by output point, not by grid node, since different nodes can share a
    // point. Only border cells are tested.
    if (g.triangularPoles && (i == 0 || i == n - 1 || j == 0 || j == m - 1)) {
        const int64_t pa = nodePoint(g, i, j);
        const int64_t pb = nodePoint(g, i, j + 1);
        const int64_t pc = nodePoint(g, i + 1, j);
        const int64_t pd = nodePoint(g, i + 1, j + 1);
        // Nothing is left to draw when the side a-c or b-d has shrunk to a point, or when both row
        // edges have.
        if (pa == pc || pb == pd || (pa == pb && pc == pd)) {
            return;
        }
        // One collapsed row edge leaves three distinct corners, so the cell becomes one triangle
        // whatever the connectivity.
        if (pa == pb) {
            triangle(sink, a, d, c);
            return;
        }
        if (pc == pd) {
            triangle(sink, a, b, c);
            return;
        }
    }
    switch (g.connectivity) {
        case Connectivity::Quads:
            sink.primitive(4, true);
            sink.vertex(a.i, a.j);
            sink.vertex(b.i, b.j);
            sink.vertex(d.i, d.j);
            sink.vertex(c.i, c.j);
            return;
        case Connectivity::ReverseTriangles:
            triangle(sink, a, b, c);
            triangle(sink, b, d, c);
            return;
        case Connectivity::AlternatingTriangles:
            // Cells alternate like a checkerboard: (0, 1) has odd parity and is cut along b-c,
            // while (1, 1) is even and is cut along a-d below.
            if (((i ^ j) & 1) != 0) {
                triangle(sink, a, b, c);
                triangle(sink, b, d, c);
                return;
            }
            break;
        default:
            break;
    }
    triangle(sink, a, b, d);
    triangle(sink, a, d, c);
}

template <class Sink>
void surface(Sink& sink, const Grid& g) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const bool rows = makesRows(g.connectivity);
    const bool columns = makesColumns(g.connectivity);
    // With a single node row, columns shrink to one-vertex primitives. For m = 3 there are 4 of
    // them, or 3 when the row's ends coincide, as node m would repeat node 0. Face connectivities
    // emit nothing.
    if (n == 0) {
        if (rows) {
            if (m == 0) {
                single(sink, 0, 0);
            } else {
                row(sink, g, 0);
            }
        }
        if (columns) {
            for (int64_t j = 0; j < (m == 0 ? 1 : m); ++j) {
                single(sink, 0, j);
            }
            if (m > 0 && !rowEndsCoincide(g, 0)) {
                single(sink, 0, m);
            }
        }
        return;
    }
    // The mirrored case of a single node column: rows become single points and the column stays a
    // line.
    if (m == 0) {
        if (rows) {
            for (int64_t i = 0; i < n; ++i) {
                single(sink, i, 0);
            }
            if (!columnEndsCoincide(g, 0)) {
                single(sink, n, 0);
            }
        }
        if (columns) {
            column(sink, g, 0);
        }
        return;
    }
    if (makesFaces(g.connectivity)) {
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < m; ++j) {
                cell(sink, g, i, j);
            }
        }
        return;
    }
    if (rows) {
        // Row 0 is skipped when direction 1 is open and its line isn't wanted. Row n is added
        // after the loop only without wrapping, where it would repeat row 0.
        for (int64_t i = g.open1 && !g.firstRowLine ? 1 : 0; i < n; ++i) {
            row(sink, g, i);
        }
        if (!g.wraps1 && g.lastRowLine) {
            row(sink, g, n);
        }
    }
    if (columns) {
        for (int64_t j = g.open2 && !g.firstColumnLine ? 1 : 0; j < m; ++j) {
            column(sink, g, j);
        }
        if (!g.wraps2 && g.lastColumnLine) {
            column(sink, g, m);
        }
    }
}

// A cap along row 0 or n when direction 1 is open, else along column 0 or
// m; reversed lists the line's other nodes in descending order.
template <class Sink>
void cap(Sink& sink, const Grid& g, bool end, bool reversed) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const int64_t count = g.open1 ? m : n;
    sink.primitive(static_cast<int32_t>(count), true);
    for (int64_t k = 0; k < count; ++k) {
        // Node 0 stays first in both directions. With count 4, the order is 0, 1, 2, 3 or,
        // reversed, 0, 3, 2, 1.
        const int64_t t = k == 0 ? 0 : reversed ? count - k : k;
        if (g.open1) {
            sink.vertex(end ? n : 0, t);
        } else {
            sink.vertex(t, end ? m : 0);
        }
    }
}

}  // namespace detail

template <class Sink>
void walkPieceTopology(const Piece& piece, const Grid& grid, bool swapRowsColumns, Sink& sink) {
    // Without surface primitives the caps are left out too.
    if (grid.surfacePrimitives == 0) {
        return;
    }
    // The start and end caps use opposite tests, so they are wound in opposite directions. With
    // crossWrap set and no swap, the start cap is reversed and the end cap is not.
    if (piece.singleCaps) {
        detail::cap(sink, grid, false, piece.crossWrap != swapRowsColumns);
    }
    if (!grid.pointsLike) {
        detail::surface(sink, grid);
    }
    if (piece.singleCaps) {
        detail::cap(sink, grid, true, piece.crossWrap == swapRowsColumns);
    }
}

// The primitives that a span writes: the whole piece from its first span,
// or for a split surface of cells the cells of its rows, with the start
// cap in the first span and the end cap in the last.
template <class Sink>
void walkSpanTopology(const Span& span, const Piece& piece, const Grid& grid, bool swapRowsColumns,
                      Sink& sink) {
    if (!span.split) {
        // Later spans of an unsplit piece write nothing, otherwise its primitives would be emitted
        // more than once.
        if (span.firstRow == 0) {
            walkPieceTopology(piece, grid, swapRowsColumns, sink);
        }
        return;
    }
    const int64_t n = grid.segments1;
    if (piece.singleCaps && span.firstRow == 0) {
        detail::cap(sink, grid, false, piece.crossWrap != swapRowsColumns);
    }
    // The last span ends at n + 1, but cell rows stop at n - 1, hence the limit.
    for (int64_t i = span.firstRow; i < std::min(span.endRow, n); ++i) {
        for (int64_t j = 0; j < grid.segments2; ++j) {
            detail::cell(sink, grid, i, j);
        }
    }
    // Only the last span of a piece reaches past n, so the end cap is written once, after the
    // final cells.
    if (piece.singleCaps && span.endRow > n) {
        detail::cap(sink, grid, true, piece.crossWrap == swapRowsColumns);
    }
}

}  // namespace zv::geo::sweep
