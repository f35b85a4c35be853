#pragma once

// Points and weighted basis values of a curve at a parameter. Both take the
// basis and the control points read for it, and allocate nothing.

#include <cstdint>

#include "core/math/vec3.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"

namespace zv::geo::curve {

// The curve point at u: control points blended by basis function times
// weight, divided by the sum of those products unless it is exactly 0 or 1.
math::Vec3d evaluate(const Basis& basis, const ControlPoints& cps, double u);

// The order basis values at u into out; for rational control points they
// are multiplied by the weights and normalised to sum 1 (unless the sum is
// 0). Returns the control point out[0] belongs to.
int64_t weights(const Basis& basis, const ControlPoints& cps, double u, double* out);

}  // namespace zv::geo::curve
