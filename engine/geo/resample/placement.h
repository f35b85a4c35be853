#pragma once
// Where the new points of one walked primitive go: even steps of length or
// count along the arc, the chord or one axis, per edge, or the curve's own
// vertices or control points.
#include <atomic>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/resample/curve_walker.h"
#include "geo/resample/resample_settings.h"

namespace zv::geo::resample {

// Samples of a curve with their parameters and running lengths, reused
// from primitive to primitive.
struct MeasureTable {
    TrackedVector<double> params;
    TrackedVector<math::Vec3d> samples;
    TrackedVector<double> lengths;
};

// The new points of a cook: each primitive claims an upper bound of its
// count before it makes its positions. Counting only sums the claims and
// makes nothing, so a cook can learn its bound before it allocates.
struct PointBudget {
    std::atomic<int64_t> claimed{0};
    int64_t limit = kMaxElements;
    bool countOnly = false;

    bool claim(int64_t n) {
        const int64_t total = claimed.fetch_add(n, std::memory_order_relaxed) + n;
        return !countOnly && total <= limit;
    }
    bool exceeded() const { return claimed.load(std::memory_order_relaxed) > limit; }
};

// The positions of the new points of primitive p into out, in order. False,
// with out empty, when they would overrun the budget or the measure table
// would pass kMaxElements.
bool placePositions(const CurveWalker& walker, const ResampleSettings& s, int64_t p, MeasureTable& table,
                    PointBudget& budget, TrackedVector<CurvePosition>& out);

}  // namespace zv::geo::resample
