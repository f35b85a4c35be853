/*
 * Integer size formulas for stored curves, and the pointer form of the Bezier knot expansion,
 * which forwards to the header template.
 */
#include "geo/curve/knot_counts.h"

namespace zv::geo::curve {

int64_t nurbsKnotCount(int64_t vertexCount, int32_t order, bool closed, bool repeatFirstOnly) {
    if (!closed) {
        return vertexCount + order;
    }
    if (repeatFirstOnly) {
        return vertexCount + order + 1;
    }
    return vertexCount + 2 * int64_t{order} - 1;
}

int64_t bezierSegments(int64_t vertexCount, int32_t order, bool closed) {
    if (order < 2) {
        return -1;
    }
    const int64_t m = order - 1;
    if (closed) {
        // At order 4, six closed vertices give 6 / 3 = 2 segments, as do seven open ones; five
        // closed vertices leave a remainder and give -1.
        return vertexCount < m || vertexCount % m != 0 ? -1 : vertexCount / m;
    }
    return vertexCount < order || (vertexCount - 1) % m != 0 ? -1 : (vertexCount - 1) / m;
}

void bezierKnots(const double* breakpoints, int64_t segments, int32_t order, TrackedVector<double>& out) {
    expandBezierKnots([&](int64_t i) { return breakpoints[i]; }, segments, order, out);
}

}  // namespace zv::geo::curve
