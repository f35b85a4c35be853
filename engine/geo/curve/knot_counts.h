#pragma once

// Knot bookkeeping of stored curves: how many knots a NURBS primitive keeps,
// how many segments a Bezier primitive has, and the full knot vector of a
// Bezier curve from its breakpoints.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::curve {

// Knots of a NURBS curve of V vertices and order k: V + k open, V + 2k - 1
// closed, V + k + 1 closed when only the first vertex repeats.
int64_t nurbsKnotCount(int64_t vertexCount, int32_t order, bool closed, bool repeatFirstOnly);

// Segments of a Bezier curve of V vertices and order k, or -1 when V does not
// fit: open curves need V - 1, closed ones V, to be a positive multiple of
// k - 1.
int64_t bezierSegments(int64_t vertexCount, int32_t order, bool closed);

// The full knot vector of a Bezier curve: breakpoints[0 .. segments], the
// end ones repeated k times, the inner ones k - 1 times. Negative segments,
// or an order below 1, leave out empty.
void bezierKnots(const double* breakpoints, int64_t segments, int32_t order, TrackedVector<double>& out);

// bezierKnots over breakpoint(i), i = 0 .. segments.
template <class Breakpoint>
void expandBezierKnots(Breakpoint&& breakpoint, int64_t segments, int32_t order, TrackedVector<double>& out) {
    out.clear();
    if (segments < 0 || order < 1) {
        return;
    }
    out.reserve(static_cast<std::size_t>((segments - 1) * (order - 1) + 2 * order));
    for (int64_t i = 0; i <= segments; ++i) {
        const int32_t repeat = i == 0 || i == segments ? order : order - 1;
        out.insert(out.end(), static_cast<std::size_t>(repeat), breakpoint(i));
    }
}

}  // namespace zv::geo::curve
