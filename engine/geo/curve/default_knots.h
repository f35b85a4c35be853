// The knots a curve takes when none were given for it.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo {

// Resizes knots to length (none for 0 or less) and fills it with 0, 0, 1,
// 2, ..., length - 3, length - 3: knot 0 is 0 and knot i is min(i - 1,
// length - 3). The default of closed NURBS curves and of curves a host
// gave without knots.
void defaultApiKnots(int64_t length, TrackedVector<double>& knots);

}  // namespace zv::geo
