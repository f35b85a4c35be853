#pragma once

// Where a curve is sampled when it becomes a polygon: lists of curve
// parameters, in the order the polygon visits them. Both samplers empty the
// list first, sample every non-empty knot span from its start, and end an
// open curve with the end of its domain, U[count].

#include <cstdint>
#include <functional>

#include "core/memory_tracker.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"

namespace zv::geo::curve {

using ParameterList = TrackedVector<double>;

// Fills the list for one curve; it is handed over as the previous curve
// left it.
using ParameterSource = std::function<void(const Basis&, const ControlPoints&, ParameterList&)>;

// count equal steps per span (one below 2).
void sampleParameters(const Basis& basis, int32_t count, ParameterList& out);

// ceil(length x density) equal steps per span, 1 to 1000, the length being
// 16 chords along the span. A negative density counts as 0.
void sampleParametersByLength(const Basis& basis, const ControlPoints& cps, double density,
                              ParameterList& out);

// 13 equal steps per span, the control points unused: how the extrude, skin
// and sweep operators turn their input curves into polygons.
extern const ParameterSource kThirteenStepsPerSpan;

}  // namespace zv::geo::curve
