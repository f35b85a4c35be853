#pragma once

// The curve forms of the circle generator: the exact rational circle from
// four quadrant arcs, and NURBS or Bezier curves through evenly spaced
// samples of the circle or arc.

#include "core/memory_tracker.h"
#include "geo/fit/fitted.h"
#include "geo/generators/circle.h"
#include "geo/generators/circle_plane.h"

namespace zv::geo::generators {

// The closed rational circle of p.order into out, with its weights (none for
// order 2, whose control points are the diamond through the quadrant points).
void perfectCircle(const CircleShape& p, const CirclePlane& plane, fit::Fitted& out,
                   TrackedVector<double>& weights);

// The curve through divisions (+ 1 unless closed) samples; a closed arc adds
// straight legs to and from the centre. False when no curve fits (also for
// a single sample).
bool interpolatedCircle(const CircleShape& p, const CirclePlane& plane, fit::Fitted& out);

// Rebuilds out as the single curve, "Pw" holding the weights when there are any.
void writeCircleCurve(Detail& out, const fit::Fitted& curve, const TrackedVector<double>& weights);

}  // namespace zv::geo::generators
