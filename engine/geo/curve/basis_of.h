#pragma once

// Reading the basis of a curve primitive from a container, with the checks
// that make a stored curve usable.

#include <cstdint>

#include "core/detail.h"
#include "geo/curve/basis.h"

namespace zv::geo::curve {

// True when primitive p is a usable NURBS or Bezier curve; out then holds
// its basis (Bezier breakpoints expanded to the full knot vector). False for
// a container without curve data, a polygon, an order outside 2 to 11, no
// vertices, a knot count that does not fit the vertices, knots outside the
// knot table, decreasing knots or an empty domain; out may then be partly
// written and must not be used.
bool basisOf(const Detail& d, int64_t p, Basis& out);

}  // namespace zv::geo::curve
