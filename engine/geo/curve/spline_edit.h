#pragma once
// Shape-preserving edits of a spline: knot insertion, degree elevation and
// extraction of Bezier segments. Control values are combined as plain
// vectors of the spline's dimension; knots are grouped by exact equality.
#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/curve/spline.h"

namespace zv::geo::curve {

// Inserts u up to times times, never above multiplicity order - 1.
void insertKnot(Spline& s, double u, int32_t times);

// Raises the order by t (nothing for t < 1).
void elevateDegree(Spline& s, int32_t t);

// The Bezier segments of s over [a, b] (domain values): breaksOut lists a,
// every distinct knot strictly inside and b; valuesOut the (order - 1) *
// segments + 1 control values. s is not changed. Looks at the current stop
// along the knots and points.
void toBezier(const Spline& s, double a, double b, TrackedVector<double>& valuesOut,
              TrackedVector<double>& breaksOut);

}  // namespace zv::geo::curve
