#pragma once
// A chain of cubic Bezier segments through the samples, built from tangents
// estimated locally, with optional sharp corners between straight runs.
#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/fit/data.h"

namespace zv::geo::fit {

struct LocalCurve {
    // n - 1 for an open curve, n for a closed one.
    int64_t segments = 0;
    // 3 * segments + 1 control points; segment j uses points 3j .. 3j + 3.
    TrackedVector<double> points;
    // Per segment its tangent length, the knot spacing of its NURBS form.
    TrackedVector<double> speeds;
    // Per sample 1 where the curve has a sharp corner.
    TrackedVector<uint8_t> corners;
};

void localCubic(const Data& data, bool closed, bool corners, LocalCurve& out);

}  // namespace zv::geo::fit
