#pragma once

// The corners of primitives grouped by point, stably: every point's corners
// come out in primitive order, then vertex order, the order in which the
// primitives list them. The corners are bucketed by point range block by
// block of primitives, then each bucket by point, in parallel and without
// atomic counts.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::topology {

// One corner of a primitive.
struct PointCorner {
    int32_t vertex;
    int32_t prim;
};

// The working arrays of a grouping, for callers that keep them between cooks.
struct CornerGroupScratch {
    // Block b's next place in bucket k at cursors[b * buckets + k].
    TrackedVector<int64_t> cursors;
    // Bucket k at bucketed[bucketStart[k] .. bucketStart[k + 1]).
    UnfilledVector<PointCorner> bucketed;
    UnfilledVector<int64_t> bucketStart;
};

namespace detail {
inline constexpr int64_t kMaxBuckets = 512;
inline constexpr int64_t kMaxBlocks = 64;
inline constexpr int64_t kBlockPrims = 2048;
}  // namespace detail

namespace detail {

// The bucketing of a grouping: the kept corners of prims[0, primCount) into
// s.bucketed, bucket k (points k << shift onwards) at
// s.bucketed[s.bucketStart[k] .. s.bucketStart[k + 1]), each in primitive
// order, then vertex order. Returns the bucket count.
template <class Keep>
int64_t bucketCorners(int64_t points, const PrimitiveInfo* prims, int64_t primCount, const int64_t* links,
                      CornerGroupScratch& s, int shift, Keep&& keep) {
    const int64_t buckets = std::max<int64_t>(1, (points + (int64_t{1} << shift) - 1) >> shift);
    const int64_t blocks = std::clamp<int64_t>(primCount / kBlockPrims, 1, kMaxBlocks);
    const auto blockFirst = [&](int64_t b) {
        return b * primCount / blocks;
    };
    const auto forBlockCorners = [&](int64_t b, auto&& fn) {
        for (int64_t prim = blockFirst(b); prim < blockFirst(b + 1); ++prim) {
            const PrimitiveInfo& info = prims[prim];
            if (keep(prim, info)) {
                for (int32_t i = 0; i < info.vertexCount; ++i) {
                    const int64_t v = info.start + i;
                    fn(links[v] >> shift, PointCorner{static_cast<int32_t>(v), static_cast<int32_t>(prim)});
                }
            }
        }
    };
    TrackedVector<int64_t>& cursors = s.cursors;
    cursors.assign(static_cast<std::size_t>(buckets * blocks), 0);
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, blocks, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t b = r.begin(); b < r.end(); ++b) {
            forBlockCorners(b, [&](int64_t k, const PointCorner&) { ++cursors[b * buckets + k]; });
        }
    });
    s.bucketStart.resize(static_cast<std::size_t>(buckets + 1));
    int64_t total = 0;
    for (int64_t k = 0; k < buckets; ++k) {
        s.bucketStart[k] = total;
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t count = cursors[b * buckets + k];
            cursors[b * buckets + k] = total;
            total += count;
        }
    }
    s.bucketStart[buckets] = total;
    s.bucketed.resize(static_cast<std::size_t>(total));
    PointCorner* bucketed = s.bucketed.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, blocks, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t b = r.begin(); b < r.end(); ++b) {
            forBlockCorners(
                b, [&](int64_t k, const PointCorner& c) { bucketed[cursors[b * buckets + k]++] = c; });
        }
    });
    return buckets;
}

// The smallest shift that leaves at most kMaxBuckets buckets.
inline int bucketShift(int64_t points) {
    int shift = 0;
    while ((int64_t{1} << shift) * kMaxBuckets < points) {
        ++shift;
    }
    return shift;
}

// Bucket k of a grouping by point, its corners read from bucket[0 ..
// size): starts[p] for its points p receives the first slot of p's corners,
// and place(slot, i) is called for each corner bucket[i], in order.
template <class Place>
void groupBucket(int64_t points, const int64_t* links, const CornerGroupScratch& s, int shift, int64_t k,
                 const PointCorner* bucket, int32_t* starts, Place&& place) {
    const int64_t first = k << shift;
    const int64_t last = std::min(points, (k + 1) << shift);
    std::fill(starts + first, starts + last, 0);
    const int64_t begin = s.bucketStart[k];
    const int64_t size = s.bucketStart[k + 1] - begin;
    for (int64_t i = 0; i < size; ++i) {
        ++starts[links[bucket[i].vertex]];
    }
    int64_t at = begin;
    for (int64_t p = first; p < last; ++p) {
        const int32_t count = starts[p];
        starts[p] = static_cast<int32_t>(at);
        at += count;
    }
    for (int64_t i = 0; i < size; ++i) {
        place(starts[links[bucket[i].vertex]]++, i);
    }
    // Each start has moved to the next point's start.
    for (int64_t p = last - 1; p > first; --p) {
        starts[p] = starts[p - 1];
    }
    if (last > first) {
        starts[first] = static_cast<int32_t>(begin);
    }
}

}  // namespace detail

// Groups the corners of prims[0, primCount) by their points in [0, points),
// links[v] being vertex v's point. starts (points + 1 entries) receives each
// point's first slot and the corner count last. The sink provides
// keep(prim, info), whether a primitive's corners take part; resize(total),
// called once the count is known; and place(slot, corner) for every corner.
template <class Sink>
void groupCornersByPoint(int64_t points, const PrimitiveInfo* prims, int64_t primCount, const int64_t* links,
                         CornerGroupScratch& s, int32_t* starts, Sink& sink) {
    const int shift = detail::bucketShift(points);
    const int64_t buckets =
        detail::bucketCorners(points, prims, primCount, links, s, shift,
                              [&](int64_t prim, const PrimitiveInfo& info) { return sink.keep(prim, info); });
    const int64_t total = s.bucketStart[buckets];
    sink.resize(total);
    const PointCorner* bucketed = s.bucketed.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, buckets, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t k = r.begin(); k < r.end(); ++k) {
            const PointCorner* bucket = bucketed + s.bucketStart[k];
            detail::groupBucket(points, links, s, shift, k, bucket, starts,
                                [&](int64_t slot, int64_t i) { sink.place(slot, bucket[i]); });
        }
    });
    starts[points] = static_cast<int32_t>(total);
}

// As groupCornersByPoint with keep(prim, info) for the sink's keep, the
// grouped corners left in s.bucketed: the slots of point p are
// s.bucketed[starts[p] .. starts[p + 1]).
template <class Keep>
void groupCornersByPointInPlace(int64_t points, const PrimitiveInfo* prims, int64_t primCount,
                                const int64_t* links, CornerGroupScratch& s, int32_t* starts, Keep&& keep) {
    const int shift = detail::bucketShift(points);
    const int64_t buckets = detail::bucketCorners(points, prims, primCount, links, s, shift, keep);
    PointCorner* bucketed = s.bucketed.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, buckets, 1), [&](const tbb::blocked_range<int64_t>& r) {
        // Each bucket is read from a copy while its own range is rewritten.
        TrackedVector<PointCorner> copy;
        for (int64_t k = r.begin(); k < r.end(); ++k) {
            copy.assign(bucketed + s.bucketStart[k], bucketed + s.bucketStart[k + 1]);
            detail::groupBucket(points, links, s, shift, k, copy.data(), starts,
                                [&](int64_t slot, int64_t i) { bucketed[slot] = copy[i]; });
        }
    });
    starts[points] = static_cast<int32_t>(s.bucketStart[buckets]);
}

}  // namespace zv::geo::topology
