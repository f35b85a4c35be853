#pragma once
// Relative positions U on a curve turned into curve parameters, linearly over
// the domain or by relative arc length through a table of chord lengths.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::carve {

// Sample parameters and cumulative chord lengths of one curve; built on
// first use, emptied by the caller before the next curve.
struct ArcLengthTable {
    TrackedVector<double> params;
    TrackedVector<double> lengths;

    void clear() {
        params.clear();
        lengths.clear();
    }
};

struct MappingContext {
    bool arcLength = false;
    // knots[order - 1], knots[cvs] - knots[order - 1] and knots[cvs].
    double start = 0.0;
    double length = 0.0;
    double end = 0.0;
    const curve::WorkCurve* curve = nullptr;
    // The source primitive's kind: 0 polygon, otherwise a curve.
    int32_t kind = 0;
    ArcLengthTable* table = nullptr;
    // Looked at along a long curve's table.
    CookStop stop;
};

// The parameter of u (0..1); by arc length it snaps to a knot within
// max(length, 1)·1e-9. A curve without a non-empty span, or a result that is
// not finite, gives start.
double parameterOfU(const MappingContext& context, double u);

}  // namespace zv::geo::carve
