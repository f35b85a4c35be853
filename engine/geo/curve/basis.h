#pragma once

// The basis of one NURBS or Bezier curve: order, control-point count and the
// full knot vector U of count + order values, with the span search and the
// basis functions over it. A copy: once made it does not depend on the
// container it was read from.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::curve {

// Largest supported order (degree 10).
inline constexpr int32_t kMaxOrder = 11;

struct Basis {
    // 1 NURBS; any other value Bezier (2 as stored).
    int32_t kind = 1;
    int32_t order = 4;
    int64_t vertexCount = 0;
    int64_t firstVertex = 0;
    // n, the number of control points; control point i is vertex
    // firstVertex + (i mod vertexCount).
    int64_t count = 0;
    bool closed = false;
    TrackedVector<double> knots;

    // The span s with U[s] <= u < U[s + 1], kept to the domain
    // [U[order - 1], U[count]]: the domain's end belongs to the last
    // non-empty span, and nothing below order - 1 is returned.
    int64_t findSpan(double u) const;
    // The order non-zero basis functions N[s - order + 1 .. s] at u into
    // out[0 .. order - 1]; zero-width knot intervals contribute 0.
    void basisFuns(int64_t span, double u, double* out) const;
    // The spans from order - 1 to count - 1 whose knot interval is not empty.
    void spans(TrackedVector<int64_t>& out) const;
};

}  // namespace zv::geo::curve
