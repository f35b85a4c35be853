#pragma once
// Curves through every sample: global open and closed collocation and the
// natural cubic. Knots run from 0 to 1 and every sample component is
// interpolated. Each returns false when its system cannot be solved (the
// knots are then already written, the control values not).
#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/curve/spline.h"
#include "geo/fit/data.h"

namespace zv::geo::fit {

// An open curve of the order (below it for fewer samples, then raised)
// with averaged knots.
bool globalOpen(const Data& data, int32_t order, int32_t mode, curve::Spline& out);

// A periodic curve: n + 2 * order - 1 knots and the n control points of
// the samples; the curve's last order - 1 points repeat the first ones.
bool globalClosed(const Data& data, int32_t order, int32_t mode, TrackedVector<double>& knotsOut,
                  TrackedVector<double>& valuesOut);

// A cubic with knots at the sample parameters and no second derivative at
// either end: n + 2 control points.
bool naturalCubic(const Data& data, int32_t mode, curve::Spline& out);

}  // namespace zv::geo::fit
