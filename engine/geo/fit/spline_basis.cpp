/*
 * Wraps a fitted spline's knots in a basis, evaluates that basis for one matrix row, and raises a
 * spline's order without ever lowering it.
 */
#include "geo/fit/spline_basis.h"

#include "core/cook_stop_work.h"
#include "geo/curve/spline_edit.h"

namespace zv::geo::fit {

curve::Basis basisOf(const curve::Spline& s) {
    curve::Basis b;
    b.kind = 1;
    b.order = s.order;
    b.count = static_cast<int64_t>(s.knots.size()) - s.order;
    b.vertexCount = b.count;
    b.firstVertex = 0;
    b.closed = false;
    copyLooking(b.knots, s.knots, CookStop::current());
    return b;
}

// out needs room for order values. For order 4 and span 5 the first value belongs to control point
// 2.
int64_t collocate(const curve::Basis& basis, double u, double* out) {
    const int64_t s = basis.findSpan(u);
    basis.basisFuns(s, u, out);
    return s - basis.order + 1;
}

void elevateTo(curve::Spline& s, int32_t order) {
    if (s.order < order) {
        curve::elevateDegree(s, order - s.order);
    }
}

}  // namespace zv::geo::fit
