// The ranked walk of a sweep: entries tried one at a time in ranked order.
// The collapses are bound by memory latency (each entry's neighbourhood lies
// anywhere in the mesh), so the walk asks the cache for the entries ahead.
// Only the entries up to the walk's limit are sorted first; the rest is
// sorted when the walk gets there.

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

// How far ahead the walk prefetches: an entry's own data, then its target's
// and its first triangle, then the triangles around both (one corner of
// each list a step, from kListsAhead down to kNearAhead), then their points.
constexpr int64_t kFarAhead = 24;
constexpr int64_t kMidAhead = 16;
constexpr int64_t kListsAhead = 12;
constexpr int64_t kNearAhead = 3;
constexpr int64_t kNextAhead = 2;
// Slots of the list walks in flight, by entry.
constexpr int64_t kListSlots = 16;
static_assert(kListsAhead < kListSlots);

// Cost bits above the point id: finite non-negative costs order as their bits,
// and all keys differ.
uint64_t rankKey(const RankedEntry& e) {
    return (static_cast<uint64_t>(std::bit_cast<uint32_t>(e.cost)) << 32) | static_cast<uint32_t>(e.point);
}

bool ranksBefore(const RankedEntry& x, const RankedEntry& y) {
    return rankKey(x) < rankKey(y);
}

void sortRange(TrackedVector<RankedEntry>::iterator begin, TrackedVector<RankedEntry>::iterator end) {
    if (end - begin >= 500) {
        tbb::parallel_sort(begin, end, ranksBefore);
    } else {
        std::sort(begin, end, ranksBefore);
    }
}

}  // namespace

bool Reducer::Impl::walkEntry(int64_t entry, CollapseScratch& s, CountChange& change) {
    const int32_t p = ranked[static_cast<size_t>(entry)].point;
    const uint32_t stamp = static_cast<uint32_t>(sweep);
    const size_t ps = static_cast<size_t>(p);
    if (pointData[ps].sweepStamp == stamp) {
        return false;
    }
    const int32_t a = choices[ps].firstTarget;
    const int32_t b = choices[ps].secondTarget;
    const bool aStale = pointData[static_cast<size_t>(a)].sweepStamp == stamp;
    const bool bStale = b >= 0 && pointData[static_cast<size_t>(b)].sweepStamp == stamp;
    bool done =
        !aStale && collapse(p, a, choices[ps].firstPosition, choices[ps].firstViaDiagonal != 0, s, change);
    if (!done && b >= 0 && !bStale) {
        done = collapse(p, b, choices[ps].secondPosition, choices[ps].secondViaDiagonal != 0, s, change);
    }
    if (!done && !aStale && !bStale) {
        cost[ps] = std::numeric_limits<float>::infinity();
    }
    return done;
}

// Both prefetch helpers are inlined: a call to a function that only reads
// and returns nothing is dropped by the optimiser, prefetches and all.
[[gnu::always_inline]] inline void Reducer::Impl::prefetchCorner(int32_t c) const {
    const size_t t = static_cast<size_t>(c / 3);
    // Both ends: a triangle's corners may straddle two lines.
    __builtin_prefetch(&cornerData[3 * t], 1);
    __builtin_prefetch(&cornerData[3 * t + 2].origin, 1);
    __builtin_prefetch(&triangleAlive[t]);
    __builtin_prefetch(&owners[t]);
}

[[gnu::always_inline]] inline void Reducer::Impl::prefetchEntry(int64_t entry, PrefetchStage stage) const {
    if (entry >= static_cast<int64_t>(ranked.size())) {
        return;
    }
    const size_t p = static_cast<size_t>(ranked[static_cast<size_t>(entry)].point);
    if (stage == PrefetchStage::Point) {
        // Both ends: a choice may straddle two lines.
        __builtin_prefetch(&choices[p]);
        __builtin_prefetch(reinterpret_cast<const char*>(&choices[p]) + sizeof(Choice) - 1);
        __builtin_prefetch(&pointData[p]);
        return;
    }
    const size_t a = static_cast<size_t>(choices[p].firstTarget);
    if (stage == PrefetchStage::Target) {
        __builtin_prefetch(&pointData[a]);
        if (pointData[p].cornerHead >= 0) {
            prefetchCorner(pointData[p].cornerHead);
        }
        return;
    }
    for (const size_t centre : {p, a}) {
        for (int32_t c = pointData[centre].cornerHead; c >= 0; c = cornerData[static_cast<size_t>(c)].next) {
            const size_t first = 3 * static_cast<size_t>(c / 3);
            for (size_t k = 0; k < 3; ++k) {
                const size_t q = static_cast<size_t>(cornerData[first + k].point);
                __builtin_prefetch(&positions[q]);
                __builtin_prefetch(&dirty[q]);
            }
        }
    }
}

[[gnu::always_inline]] inline void Reducer::Impl::startLists(int64_t entry, int32_t* reached) const {
    reached[0] = -1;
    reached[1] = -1;
    if (entry >= static_cast<int64_t>(ranked.size())) {
        return;
    }
    const size_t p = static_cast<size_t>(ranked[static_cast<size_t>(entry)].point);
    reached[0] = pointData[p].cornerHead;
    reached[1] = pointData[static_cast<size_t>(choices[p].firstTarget)].cornerHead;
    for (int k = 0; k < 2; ++k) {
        if (reached[k] >= 0) {
            prefetchCorner(reached[k]);
        }
    }
}

[[gnu::always_inline]] inline void Reducer::Impl::advanceLists(int32_t* reached) const {
    for (int k = 0; k < 2; ++k) {
        if (reached[k] >= 0) {
            reached[k] = cornerData[static_cast<size_t>(reached[k])].next;
            if (reached[k] >= 0) {
                prefetchCorner(reached[k]);
            }
        }
    }
}

int64_t Reducer::Impl::walkRanked(int64_t counted, int64_t target, bool& reached) {
    const bool byPoints = counted == 1;
    const int64_t n = static_cast<int64_t>(ranked.size());
    const int64_t current = byPoints ? pointCount : polygonCount;
    const int64_t excess = passedTarget ? n : std::max<int64_t>(1, current - target);
    const int64_t limit = std::max<int64_t>(0, std::min(n / 8, excess + excess / 8));
    // The entries the walk reaches unless it collapses nothing up to its limit.
    const auto sorted = ranked.begin() + std::min(n, limit + 1);
    std::nth_element(ranked.begin(), sorted, ranked.end(), ranksBefore);
    sortRange(ranked.begin(), sorted);
    int32_t lists[kListSlots][2];
    for (int64_t e = 0; e < kListsAhead; ++e) {
        startLists(e, lists[e]);
    }
    int64_t k = 0;
    for (int64_t j = 0; j < n; ++j) {
        if (j > limit && k > 0) {
            break;
        }
        checkStretch(options.stop, j);
        if (j == limit + 1) {
            sortRange(sorted, ranked.end());
        }
        prefetchEntry(j + kFarAhead, PrefetchStage::Point);
        prefetchEntry(j + kMidAhead, PrefetchStage::Target);
        startLists(j + kListsAhead, lists[(j + kListsAhead) % kListSlots]);
        for (int64_t e = j + kNearAhead; e < j + kListsAhead; ++e) {
            advanceLists(lists[e % kListSlots]);
        }
        prefetchEntry(j + kNextAhead, PrefetchStage::Points);
        CountChange change;
        if (!walkEntry(j, scratch, change)) {
            continue;
        }
        pointCount += change.points;
        polygonCount += change.polygons;
        ++k;
        if (!passedTarget && (byPoints ? pointCount : polygonCount) <= target) {
            reached = true;
            break;
        }
    }
    takeQueries(scratch);
    return k;
}

}  // namespace zv::geo::polyreduce
