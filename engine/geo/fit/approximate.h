#pragma once
// Smoothing least-squares splines through the first and the last sample,
// with knots refined until every sample lies within a tolerance.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/curve/spline.h"
#include "geo/fit/data.h"

namespace zv::geo::fit {

// Fits the order on clamped knots 0 .. 1 with the given interior knots at
// the sample parameters t; smoothness > 0 penalises the second differences
// of the control polygon when there are fewer control points than samples.
// Looks at the stop between stretches of samples and of control points.
bool leastSquares(const Data& data, const TrackedVector<double>& t, int32_t order,
                  const TrackedVector<double>& interior, double smoothness, curve::Spline& out,
                  const CookStop& stop = {});

// Chord-length least squares refined at the worst samples outside the
// tolerance; false only when the first fit fails (a failed refit keeps the
// last good one). Throws kCookInterrupted when the stop is requested; it is
// checked before every refinement pass and along the samples of each.
bool approximate(const Data& data, int32_t order, double tolerance, double smoothness, curve::Spline& out,
                 const CookStop& stop = {});

}  // namespace zv::geo::fit
