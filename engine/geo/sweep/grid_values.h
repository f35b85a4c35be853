#pragma once
// Writing one component of a value per grid node over the vertices or the
// points of a piece, in the order the topology emits them, into pages
// made private beforehand.
#include <cstdint>

#include "core/page_attribute.h"
#include "geo/sweep/piece.h"
#include "geo/sweep/topology_walk.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

// What the single caps of a piece get: the value of the node each cap
// vertex lies on, or fixed values at the two ends of the v direction
// (nothing when the caps run along it).
struct CapValues {
    bool byNode = true;
    double start = 0;
    double end = 0;
};

namespace detail {

template <class T, class Value>
struct VertexSink {
    PrivateWriter<T> values;
    int64_t component;
    const Grid& grid;
    bool swapRowsColumns;
    bool singleCaps;
    const CapValues& caps;
    Value& value;
    int64_t next;
    int64_t prim = -1;

    void primitive(int32_t, bool) { ++prim; }
    void vertex(int64_t i, int64_t j) {
        const int64_t at = next++;
        const bool startCap = singleCaps && prim == 0;
        const bool endCap = singleCaps && prim == grid.surfacePrimitives + 1;
        if ((startCap || endCap) && !caps.byNode) {
            // Caps lie across the v direction only when it is open.
            const bool across = swapRowsColumns ? grid.open2 : grid.open1;
            if (across) {
                values.set(at, component, static_cast<T>(startCap ? caps.start : caps.end));
            }
            return;
        }
        values.set(at, component, static_cast<T>(value(i, j)));
    }
};

}  // namespace detail

// value(i, j) at every vertex of the piece, replaying its topology.
template <class T, class Value>
void writeVertexValues(PageAttribute<T>& values, int64_t component, const Piece& piece, const Grid& grid,
                       bool swapRowsColumns, const CapValues& caps, Value&& value) {
    detail::VertexSink<T, Value> sink{PrivateWriter<T>(values), component, grid,  swapRowsColumns,
                                      piece.singleCaps,         caps,      value, piece.firstVertex};
    walkPieceTopology(piece, grid, swapRowsColumns, sink);
}

// The same for the vertices that one span of the piece writes.
template <class T, class Value>
void writeSpanVertexValues(PageAttribute<T>& values, int64_t component, const Span& span, const Piece& piece,
                           const Grid& grid, bool swapRowsColumns, const CapValues& caps, Value&& value) {
    detail::VertexSink<T, Value> sink{
        PrivateWriter<T>(values), component, grid,  swapRowsColumns,
        piece.singleCaps,         caps,      value, span.split ? span.firstVertex : piece.firstVertex};
    sink.prim = (span.split ? span.firstPrimitive - piece.firstPrimitive : 0) - 1;
    walkSpanTopology(span, piece, grid, swapRowsColumns, sink);
}

// visit(i, j, point) over the nodes of a grid that write a point, a point
// shared by several nodes visited last by the latest of them.
template <class Visit>
void forEachWrittenNode(const Grid& g, Visit&& visit) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    if (n == 0 && m == 0) {
        visit(0, 0, nodePoint(g, 0, 0));
        return;
    }
    if (n == 0 || m == 0) {
        const int64_t count = n == 0 ? m : n;
        const auto at = [&](int64_t k) {
            return n == 0 ? nodePoint(g, 0, k) : nodePoint(g, k, 0);
        };
        const auto call = [&](int64_t k) {
            n == 0 ? visit(0, k, at(k)) : visit(k, 0, at(k));
        };
        for (int64_t k = 0; k < count; ++k) {
            call(k);
        }
        if (at(count) != at(0) && at(count) != at(count - 1)) {
            call(count);
        }
        return;
    }
    int64_t last = -1;
    for (int64_t i = 0; i <= n; ++i) {
        for (int64_t j = 0; j <= m; ++j) {
            const int64_t point = nodePoint(g, i, j);
            if (j >= 1 && point == last) {
                continue;
            }
            if (j == m && point == nodePoint(g, i, 0)) {
                continue;
            }
            if (i == n && point == nodePoint(g, 0, j)) {
                continue;
            }
            visit(i, j, point);
            last = point;
        }
    }
}

// value(i, j) at every point of the piece.
template <class T, class Value>
void writePointValues(PageAttribute<T>& values, int64_t component, const Grid& grid, Value&& value) {
    PrivateWriter<T> writer(values);
    forEachWrittenNode(grid, [&](int64_t i, int64_t j, int64_t point) {
        writer.set(point, component, static_cast<T>(value(i, j)));
    });
}

}  // namespace zv::geo::sweep
