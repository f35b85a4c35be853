// Default knot vectors of curves given without knots.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo {

// Resizes knots to length (none for 0 or less) and fills it with 0, 0, 1,
// 2, ..., length - 3, length - 3: knot 0 is 0 and knot i is min(i - 1,
// length - 3). The default of a closed NURBS curve.
void defaultApiKnots(int64_t length, TrackedVector<double>& knots);

// The clamped uniform vector of an open NURBS curve of count CVs: count +
// order knots, entry i being 0 below order - 1 and min(i - order, count -
// order) + 1 from there on.
void clampedUniformKnots(int64_t count, int32_t order, TrackedVector<double>& knots);

}  // namespace zv::geo
