#include "geo/scatter/budget.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/mix64.h"
#include "core/page_values.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {

namespace {

constexpr int64_t kMaxPoints = std::numeric_limits<int32_t>::max();

int64_t truncated(double count) {
    return fromDouble<long long>(count);
}

}  // namespace

int64_t distributeForcedTotal(TrackedVector<double>& weights, int64_t total, uint64_t seedWord,
                              TrackedVector<int32_t>& drawn, TrackedVector<PointRange>& ranges,
                              double& forcedDensity, const CookStop& stop) {
    forcedDensity = 0;
    double sum = 0;
    for (double w : weights) {
        sum += w;
    }
    if (!(sum > 0) || total == 0) {
        return 0;
    }
    double prefix = 0;
    for (double& w : weights) {
        prefix += w;
        w = prefix;
    }
    const auto last = static_cast<int32_t>(weights.size() - 1);
    drawn.resize(static_cast<size_t>(total));
    const uint64_t base = saltedBase(seedWord, kForcedSalt);
    // Each draw depends only on its number, so they run in parallel; a
    // count per slot then gives the ranges that sorting the draws would.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, total, 4096), [&](const tbb::blocked_range<int64_t>& r) {
        stop.check();
        for (int64_t k = r.begin(); k < r.end(); ++k) {
            const double target = unitOf(math::mix64(base + static_cast<uint64_t>(k + 1) * kGamma)) * sum;
            const auto slot = static_cast<int32_t>(std::upper_bound(weights.begin(), weights.end(), target) -
                                                   weights.begin());
            drawn[static_cast<size_t>(k)] = std::min(slot, last);
        }
    });
    TrackedVector<int64_t> perSlot(weights.size(), 0);
    for (int32_t slot : drawn) {
        ++perSlot[static_cast<size_t>(slot)];
    }
    int64_t first = 0;
    for (size_t slot = 0; slot < perSlot.size(); ++slot) {
        if (perSlot[slot] > 0) {
            ranges.push_back({static_cast<int32_t>(slot), static_cast<int32_t>(first)});
            first += perSlot[slot];
        }
    }
    forcedDensity = static_cast<double>(total) / sum;
    return total;
}

CountSum totalCount(const TrackedVector<double>& counts) {
    CountSum n = 0;
    for (double c : counts) {
        const int64_t t = truncated(c);
        n += t > 0 ? static_cast<CountSum>(t) : 0;
    }
    return n;
}

int64_t budgetCounts(TrackedVector<double>& counts, bool useLimit, int64_t limit,
                     TrackedVector<PointRange>& ranges) {
    CountSum n = totalCount(counts);
    if (useLimit && n > static_cast<CountSum>(limit)) {
        const double scale = static_cast<double>(std::min(limit, kMaxPoints)) / static_cast<double>(n);
        for (double& c : counts) {
            c = std::floor(static_cast<double>(truncated(c)) * scale);
        }
        n = totalCount(counts);
    }
    // Checked also under a limit that needed no rescale: a limit above the
    // 32-bit range would otherwise let the range table wrap.
    if (n > static_cast<CountSum>(kMaxPoints)) {
        return -1;
    }
    int64_t running = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int64_t c = truncated(counts[i]);
        if (c > 0) {
            ranges.push_back({static_cast<int32_t>(i), static_cast<int32_t>(running)});
            running += c;
        }
    }
    return static_cast<int64_t>(n);
}

int64_t chunkCountFor(int64_t rangeCount) {
    if (rangeCount >= 1040) {
        return 64;
    }
    const int64_t c = rangeCount / 16;
    return c >= 2 ? c : 1;
}

}  // namespace zv::geo::scatter
