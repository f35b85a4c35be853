#pragma once
// Small helpers between fitted splines and curve bases.
#include <cstdint>

#include "geo/curve/basis.h"
#include "geo/curve/spline.h"

namespace zv::geo::fit {

// The NURBS basis of a spline: its order and a copy of its knots, with
// knots - order control points from vertex 0, open.
curve::Basis basisOf(const curve::Spline& s);

// The order basis values at u into out; returns the control point out[0]
// belongs to.
int64_t collocate(const curve::Basis& basis, double u, double* out);

// Raises the spline to order when it is lower.
void elevateTo(curve::Spline& s, int32_t order);

}  // namespace zv::geo::fit
