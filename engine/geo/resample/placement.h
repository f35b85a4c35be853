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
// from primitive to primitive; primitive is the one measured, or -1.
struct MeasureTable {
    int64_t primitive = -1;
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

    bool exceeded() const { return claimed.load(std::memory_order_relaxed) > limit; }
};

// One task's claims on a budget: they add up here and reach the shared
// count in batches, so tasks do not contend on it. A claim fails when the
// shared count with this task's unsent claims passes the limit; the rest
// is sent when the share ends.
class BudgetShare {
public:
    explicit BudgetShare(PointBudget& budget) : budget_(budget) {}
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;
    ~BudgetShare() { send(); }

    bool claim(int64_t n) {
        pending_ += n;
        const int64_t total = budget_.claimed.load(std::memory_order_relaxed) + pending_;
        if (pending_ >= kBatch) {
            send();
        }
        return !budget_.countOnly && total <= budget_.limit;
    }
    bool exceeded() const {
        return budget_.claimed.load(std::memory_order_relaxed) + pending_ > budget_.limit;
    }

private:
    static constexpr int64_t kBatch = int64_t{1} << 16;

    void send() {
        if (pending_ != 0) {
            budget_.claimed.fetch_add(pending_, std::memory_order_relaxed);
            pending_ = 0;
        }
    }

    PointBudget& budget_;
    int64_t pending_ = 0;
};

// The positions of the new points of primitive p into out, in order. False,
// with out empty, when they would overrun the budget or the measure table
// would pass kMaxElements. A table already holding p is used as it is.
bool placePositions(const CurveWalker& walker, const ResampleSettings& s, int64_t p, MeasureTable& table,
                    BudgetShare& budget, TrackedVector<CurvePosition>& out);

}  // namespace zv::geo::resample
