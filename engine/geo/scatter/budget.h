#pragma once

// How many points each slot gets: a forced total shared out by weight, or
// per-slot counts under an optional limit, laid out as point ranges.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/scatter/point_range.h"

namespace zv::geo::scatter {

// Draws `total` points over the slots in proportion to weights, which
// become their prefix sums; ranges gets one entry per slot drawn, in slot
// order, as sorting the draws would give. Returns the number of points: 0
// (and no ranges) when the weights sum to nothing positive. pointSlots, the
// per-point array that the points' slots go to later, takes its size before
// the draws, so that a count that memory cannot hold fails at once.
// forcedDensity is points per unit weight. Every block of draws checks the
// stop.
int64_t distributeForcedTotal(TrackedVector<double>& weights, int64_t total, uint64_t seedWord,
                              TrackedVector<int32_t>& pointSlots, TrackedVector<PointRange>& ranges,
                              double& forcedDensity, const CookStop& stop = {});

__extension__ using CountSum = unsigned __int128;

// The exact sum of the counts, each truncated to a 64-bit integer.
CountSum totalCount(const TrackedVector<double>& counts);

// Scales counts down to at most limit when useLimit and they exceed it.
// Returns the point total after that; ranges gets one entry per slot with
// points. A total above the largest 32-bit integer returns -1.
int64_t budgetCounts(TrackedVector<double>& counts, bool useLimit, int64_t limit,
                     TrackedVector<PointRange>& ranges);

// Generation chunks for that many ranges.
int64_t chunkCountFor(int64_t rangeCount);

}  // namespace zv::geo::scatter
