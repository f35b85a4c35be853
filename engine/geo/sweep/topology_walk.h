#pragma once
// The primitives of one piece in output order, handed to a sink with
// primitive(vertexCount, closed) and vertex(point): start cap, rows,
// columns, cells row by row, end cap.
#include <cstdint>

#include "geo/sweep/piece.h"

namespace zv::geo::sweep {

namespace walk_detail {

template <class Sink>
void line(Sink& sink, int64_t count, bool seams, bool closedEnds, auto&& at) {
    const bool closed = closedEnds && !seams;
    sink.primitive(static_cast<int32_t>(closed ? count : count + 1), closed);
    for (int64_t k = 0; k < count; ++k) {
        sink.vertex(at(k));
    }
    if (!closed) {
        sink.vertex(at(count));
    }
}

template <class Sink>
void row(Sink& sink, const Grid& g, int64_t i) {
    line(sink, g.segments2, g.seamAny, rowEndsCoincide(g, i), [&](int64_t j) { return nodePoint(g, i, j); });
}

template <class Sink>
void column(Sink& sink, const Grid& g, int64_t j) {
    line(sink, g.segments1, g.seamAny, columnEndsCoincide(g, j),
         [&](int64_t i) { return nodePoint(g, i, j); });
}

template <class Sink>
void single(Sink& sink, int64_t point) {
    sink.primitive(1, false);
    sink.vertex(point);
}

template <class Sink>
void triangle(Sink& sink, int64_t a, int64_t b, int64_t c) {
    sink.primitive(3, true);
    sink.vertex(a);
    sink.vertex(b);
    sink.vertex(c);
}

template <class Sink>
void cell(Sink& sink, const Grid& g, int64_t i, int64_t j) {
    const int64_t a = nodePoint(g, i, j);
    const int64_t b = nodePoint(g, i, j + 1);
    const int64_t c = nodePoint(g, i + 1, j);
    const int64_t d = nodePoint(g, i + 1, j + 1);
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    if (g.triangularPoles && (i == 0 || i == n - 1 || j == 0 || j == m - 1)) {
        if (a == c || b == d || (a == b && c == d)) {
            return;
        }
        if (a == b) {
            triangle(sink, a, d, c);
            return;
        }
        if (c == d) {
            triangle(sink, a, b, c);
            return;
        }
    }
    switch (g.connectivity) {
        case Connectivity::Quads:
            sink.primitive(4, true);
            sink.vertex(a);
            sink.vertex(b);
            sink.vertex(d);
            sink.vertex(c);
            return;
        case Connectivity::ReverseTriangles:
            triangle(sink, a, b, c);
            triangle(sink, b, d, c);
            return;
        case Connectivity::AlternatingTriangles:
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
    if (n == 0) {
        if (rows) {
            if (m == 0) {
                single(sink, nodePoint(g, 0, 0));
            } else {
                row(sink, g, 0);
            }
        }
        if (columns) {
            for (int64_t j = 0; j < (m == 0 ? 1 : m); ++j) {
                single(sink, nodePoint(g, 0, j));
            }
            if (m > 0 && !rowEndsCoincide(g, 0)) {
                single(sink, nodePoint(g, 0, m));
            }
        }
        return;
    }
    if (m == 0) {
        if (rows) {
            for (int64_t i = 0; i < n; ++i) {
                single(sink, nodePoint(g, i, 0));
            }
            if (!columnEndsCoincide(g, 0)) {
                single(sink, nodePoint(g, n, 0));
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
        const int64_t t = k == 0 ? 0 : reversed ? count - k : k;
        sink.vertex(g.open1 ? nodePoint(g, end ? n : 0, t) : nodePoint(g, t, end ? m : 0));
    }
}

}  // namespace walk_detail

template <class Sink>
void walkPieceTopology(const Piece& piece, const Grid& grid, bool swapRowsColumns, Sink& sink) {
    if (grid.surfacePrimitives == 0) {
        return;
    }
    if (piece.singleCaps) {
        walk_detail::cap(sink, grid, false, piece.crossWrap != swapRowsColumns);
    }
    if (!grid.pointsLike) {
        walk_detail::surface(sink, grid);
    }
    if (piece.singleCaps) {
        walk_detail::cap(sink, grid, true, piece.crossWrap == swapRowsColumns);
    }
}

}  // namespace zv::geo::sweep
