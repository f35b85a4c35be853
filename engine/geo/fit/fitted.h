#pragma once
// Fit results as curve primitives store them, and the entry point that
// picks the fitting method from an operator's settings.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/curve/spline.h"
#include "geo/fit/data.h"
#include "geo/fit/local_cubic.h"

namespace zv::geo::fit {

struct Fitted {
    // 1 NURBS curve, 2 Bezier curve.
    uint32_t kind = 1;
    int32_t order = 4;
    bool closed = false;
    // NURBS: the full knot vector; Bezier: one breakpoint per segment boundary.
    TrackedVector<double> knots;
    TrackedVector<double> values;
};

// Raises one Bezier segment of count points (dim doubles each) by t into
// out, which holds count + t points.
void elevateBezier(const double* points, int32_t count, int32_t dim, int32_t t, double* out);

// The Bezier control points of every segment of the local curve at order
// (at least 4): (order - 1) * segments + 1 points.
void localSegments(const LocalCurve& curve, int32_t order, int32_t dim, TrackedVector<double>& out);

// The spline as NURBS or Bezier; when closed, the last drop doubles (the
// repeated first point) are removed.
void finishOpen(const curve::Spline& s, bool bezier, bool closed, int32_t drop, Fitted& out);

// The local curve at order as Bezier (one parameter unit per segment) or
// NURBS (knots at the running segment speeds).
void finishLocal(const LocalCurve& curve, int32_t order, bool bezier, bool closed, int32_t dim, Fitted& out);

// A closed interpolation: periodic, else open through the samples and the
// first one again.
bool closedResult(const Data& data, int32_t order, int32_t mode, bool bezier, Fitted& out);

// Interpolates (method != 0) or approximates the samples; output 1 gives
// Bezier curves. scheme 1 local cubic, 2 natural cubic (order 4 and up),
// else global; closing 0 never, 1 always, 2 as the input. The stop reaches
// the refinement of an approximation.
bool fitPrimitive(const Data& data, bool inputClosed, int32_t method, int32_t output, int32_t order,
                  int32_t scheme, int32_t mode, int32_t closing, bool corners, double tolerance,
                  double smoothness, Fitted& out, const CookStop& stop = {});

}  // namespace zv::geo::fit
