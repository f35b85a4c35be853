#include "geo/scatter/budget.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/math/mix64.h"
#include "core/page_values.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {

namespace {

constexpr int64_t kMaxPoints = std::numeric_limits<int32_t>::max();

int64_t truncated(double count) {
    return fromDouble<long long>(count);
}

// std::upper_bound's probes in its order, without branches on the values.
int32_t upperBound(const double* sums, int64_t n, double target) {
    const double* first = sums;
    int64_t len = n;
    while (len > 0) {
        const int64_t half = len >> 1;
        const bool right = !(target < first[half]);
        first = right ? first + half + 1 : first;
        len = right ? len - half - 1 : half;
    }
    return static_cast<int32_t>(first - sums);
}

// The number of sums not above target: in non-decreasing sums, the upper
// bound that upperBound finds, without its branches.
int32_t countAtMost(const double* sums, int32_t n, double target) {
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
        count += target < sums[k] ? 0 : 1;
    }
    return count;
}

// The upper bounds of draws in non-decreasing prefix sums, each searched
// among a few slots around the draw's bucket, one bucket per slot. A draw
// that those slots do not bracket is searched in full.
class SlotGuide {
public:
    SlotGuide(const double* sums, int64_t n, double total)
        : sums_(sums), n_(n), total_(total), scale_(static_cast<double>(n) / total) {
        starts_.resize(static_cast<size_t>(n + 1));
        const double step = total / static_cast<double>(n);
        // Each run of buckets searches for its first edge, then walks.
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, n + 1, 4096),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              int64_t i = upperBound(sums, n, static_cast<double>(r.begin()) * step);
                              for (int64_t b = r.begin(); b < r.end(); ++b) {
                                  const double edge = static_cast<double>(b) * step;
                                  while (i < n && !(edge < sums[i])) {
                                      ++i;
                                  }
                                  starts_[static_cast<size_t>(b)] = static_cast<int32_t>(i);
                              }
                          });
    }

    // out[j] = the upper bound of targets[j], for count (at most kGroup)
    // draws: each stage's loads are issued for the whole group before the
    // next stage needs them.
    void findGroup(const double* targets, int count, int32_t* out) const {
        int64_t buckets[kGroup];
        for (int j = 0; j < count; ++j) {
            const double target = targets[j];
            buckets[j] =
                target >= 0 && target < total_ ? std::min(static_cast<int64_t>(target * scale_), n_ - 1) : -1;
            __builtin_prefetch(starts_.data() + std::max<int64_t>(buckets[j] - 1, 0));
        }
        int32_t lo[kGroup];
        int32_t hi[kGroup];
        for (int j = 0; j < count; ++j) {
            const int64_t b = std::max<int64_t>(buckets[j], 0);
            lo[j] = starts_[static_cast<size_t>(std::max<int64_t>(b - 1, 0))];
            hi[j] = starts_[static_cast<size_t>(std::min(b + 2, n_))];
            __builtin_prefetch(sums_ + std::max(lo[j] - 1, 0));
            __builtin_prefetch(sums_ + std::min<int64_t>(hi[j], n_ - 1));
        }
        for (int j = 0; j < count; ++j) {
            const double target = targets[j];
            if (buckets[j] >= 0 && (lo[j] == 0 || !(target < sums_[lo[j] - 1])) &&
                (hi[j] == n_ || target < sums_[hi[j]])) {
                out[j] = lo[j] + (hi[j] - lo[j] <= kScan ? countAtMost(sums_ + lo[j], hi[j] - lo[j], target)
                                                         : upperBound(sums_ + lo[j], hi[j] - lo[j], target));
            } else {
                out[j] = upperBound(sums_, n_, target);
            }
        }
    }

    static constexpr int kGroup = 16;
    // Spans up to this long are counted rather than bisected.
    static constexpr int32_t kScan = 8;

private:
    const double* sums_;
    int64_t n_;
    double total_;
    double scale_;
    TrackedVector<int32_t> starts_;
};

// Target of forced draw k: a uniform share of the weight sum.
double drawTarget(uint64_t base, int64_t k, double sum) {
    return unitOf(math::mix64(base + static_cast<uint64_t>(k + 1) * kGamma)) * sum;
}

}  // namespace

int64_t distributeForcedTotal(TrackedVector<double>& weights, int64_t total, uint64_t seedWord,
                              TrackedVector<int32_t>& pointSlots, TrackedVector<PointRange>& ranges,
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
    bool ascending = true;
    for (double& w : weights) {
        ascending = ascending && w >= 0;
        prefix += w;
        w = prefix;
    }
    pointSlots.resize(static_cast<size_t>(total));
    const auto last = static_cast<int32_t>(weights.size() - 1);
    const auto size = static_cast<int64_t>(weights.size());
    const uint64_t base = saltedBase(seedWord, kForcedSalt);
    // Only the number of draws per slot matters (the sorted draws give the
    // ranges), and each draw depends only on its number: each thread counts
    // into a histogram of its own, summed per slot afterwards, or, with too
    // many slots for that, all into one shared histogram.
    const bool ownHistograms = size * static_cast<int64_t>(tbb::this_task_arena::max_concurrency()) <= total;
    TrackedVector<int32_t> perSlot(static_cast<size_t>(size), 0);
    tbb::enumerable_thread_specific<TrackedVector<int32_t>> histograms(
        [size] { return TrackedVector<int32_t>(static_cast<size_t>(size), 0); });
    // Counts the slot of every draw, a group of draws at a time.
    const int64_t groups = (total + SlotGuide::kGroup - 1) / SlotGuide::kGroup;
    auto drawAll = [&](auto&& findGroup) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, groups, 4096 / SlotGuide::kGroup),
            [&](const tbb::blocked_range<int64_t>& r) {
                int32_t* counts = ownHistograms ? histograms.local().data() : nullptr;
                double targets[SlotGuide::kGroup];
                int32_t slots[SlotGuide::kGroup];
                for (int64_t g = r.begin(); g < r.end(); ++g) {
                    checkStretch(stop, g);
                    const int64_t k = g * SlotGuide::kGroup;
                    const int count = static_cast<int>(std::min<int64_t>(SlotGuide::kGroup, total - k));
                    for (int j = 0; j < count; ++j) {
                        targets[j] = drawTarget(base, k + j, sum);
                    }
                    findGroup(targets, count, slots);
                    for (int j = 0; j < count; ++j) {
                        const auto slot = static_cast<size_t>(std::min(slots[j], last));
                        if (counts) {
                            ++counts[slot];
                        } else {
                            std::atomic_ref<int32_t>(perSlot[slot]).fetch_add(1, std::memory_order_relaxed);
                        }
                    }
                }
            });
        if (!ownHistograms) {
            return;
        }
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, size, 4096),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (const TrackedVector<int32_t>& counts : histograms) {
                                  for (int64_t slot = r.begin(); slot < r.end(); ++slot) {
                                      perSlot[static_cast<size_t>(slot)] += counts[static_cast<size_t>(slot)];
                                  }
                              }
                          });
    };
    // The guide needs a finite bucket width and count per unit weight.
    const double step = sum / static_cast<double>(size);
    if (ascending && std::isfinite(sum) && total >= size && std::isnormal(step) &&
        std::isfinite(static_cast<double>(size) / sum)) {
        const SlotGuide guide(weights.data(), size, sum);
        drawAll(
            [&](const double* targets, int count, int32_t* out) { guide.findGroup(targets, count, out); });
    } else {
        drawAll([&](const double* targets, int count, int32_t* out) {
            for (int j = 0; j < count; ++j) {
                out[j] = upperBound(weights.data(), size, targets[j]);
            }
        });
    }
    int64_t first = 0;
    for (int64_t slot = 0; slot < size; ++slot) {
        if (perSlot[static_cast<size_t>(slot)] > 0) {
            ranges.push_back({static_cast<int32_t>(slot), static_cast<int32_t>(first)});
            first += perSlot[static_cast<size_t>(slot)];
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
