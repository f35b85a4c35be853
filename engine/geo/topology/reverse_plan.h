#pragma once

// The subset plan that reorders the vertices of primitives in place: every
// point and primitive kept, each vertex slot taking over the point, values
// and groups of the vertex that now stands in it, and the knots of reversed
// curves mirrored.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/subset_plan.h"
#include "core/unfilled_vector.h"

namespace zv::geo::topology {

enum class VertexOrder : int32_t { Reverse, Shift };

// Fills plan (emptied first) for input, whose counts must fit 32 bits. Only
// the members of selected (every primitive when null) with vertices change:
// Reverse turns open primitives around, keeps the first vertex of closed
// polygons and Bezier curves first and starts closed NURBS curves at vertex
// (order - 2) mod count; Shift moves every vertex offset places forward,
// wrapping around, and keeps the knots.
void planVertexOrder(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                     SubsetPlan& plan);

// The input vertex each vertex slot takes under planVertexOrder, for inputs
// without curve data (whose knots stay as they are).
void vertexOrderSources(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                        UnfilledVector<int32_t>& sources);

// (x mod n) in 0 .. n - 1 for any sign of x; n must be positive.
inline int64_t wrapIndex(int64_t x, int64_t n) {
    const int64_t r = x % n;
    return r < 0 ? r + n : r;
}

}  // namespace zv::geo::topology
