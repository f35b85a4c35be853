// The default knot vector of open NURBS curves in geometry documents.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::io {

// The clamped uniform vector of an open NURBS curve of count CVs: count +
// order knots, entry i being 0 below order - 1 and min(i - order, count -
// order) + 1 from there on.
void clampedUniformKnots(int64_t count, int32_t order, TrackedVector<double>& knots);

}  // namespace zv::geo::io
