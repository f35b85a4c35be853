#include "geo/extrude/edge_chains.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_scan.h>

#include "geo/extrude/parallel_fill.h"

namespace zv::geo::extrude {

namespace {

int32_t highPointOf(const CookScratch& s, int32_t j) {
    return std::max(s.cornerPoint[static_cast<size_t>(j)], s.cornerNextPoint[static_cast<size_t>(j)]);
}

// Links each run of one edge among the n corners of a sorted bucket, their
// larger points in high, into its chain.
void linkRuns(CookScratch& s, const int32_t* corners, const int32_t* high, int64_t n) {
    for (int64_t run = 0; run < n;) {
        int64_t runEnd = run + 1;
        while (runEnd < n && high[runEnd] == high[run]) {
            ++runEnd;
        }
        const int32_t head = corners[run];
        int32_t next = -1;
        for (int64_t k = run + 1; k < runEnd; ++k) {
            s.cornerNextOnEdge[static_cast<size_t>(corners[k])] = next;
            s.cornerChainStart[static_cast<size_t>(corners[k])] = head;
            next = corners[k];
        }
        s.cornerNextOnEdge[static_cast<size_t>(head)] = next;
        s.cornerChainStart[static_cast<size_t>(head)] = head;
        run = runEnd;
    }
}

// Buckets of at most this many corners sort on the stack.
constexpr int64_t kSmallBucket = 32;

// Sorts bucket p by the larger point and corner and links each run of one
// edge into its chain.
void chainBucket(CookScratch& s, size_t p) {
    int32_t* begin = s.edgeBucketCorners.data() + s.edgeBucketStart[p];
    const int64_t n = s.edgeBucketStart[p + 1] - s.edgeBucketStart[p];
    if (n <= kSmallBucket) {
        // Larger point above the corner, so that the keys order as the pairs.
        uint64_t keys[kSmallBucket];
        for (int64_t k = 0; k < n; ++k) {
            const uint64_t key = (uint64_t{static_cast<uint32_t>(highPointOf(s, begin[k]))} << 32) |
                                 static_cast<uint32_t>(begin[k]);
            int64_t at = k;
            for (; at > 0 && keys[at - 1] > key; --at) {
                keys[at] = keys[at - 1];
            }
            keys[at] = key;
        }
        int32_t high[kSmallBucket];
        for (int64_t k = 0; k < n; ++k) {
            begin[k] = static_cast<int32_t>(keys[k] & 0xffffffffu);
            high[k] = static_cast<int32_t>(keys[k] >> 32);
        }
        linkRuns(s, begin, high, n);
        return;
    }
    std::sort(begin, begin + n, [&](int32_t x, int32_t y) {
        const int32_t hx = highPointOf(s, x);
        const int32_t hy = highPointOf(s, y);
        return hx < hy || (hx == hy && x < y);
    });
    TrackedVector<int32_t> high(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        high[static_cast<size_t>(k)] = highPointOf(s, begin[k]);
    }
    linkRuns(s, begin, high.data(), n);
}

// The corners of each undirected edge form one chain: its lowest corner,
// then the others in descending order. Corners are bucketed by the smaller
// point of their edge, each bucket sorted by the larger point and corner.
void buildEdgeChains(const Detail& input, CookScratch& s) {
    const auto c = static_cast<int32_t>(s.cornerPoint.size());
    const auto lowOf = [&](int32_t j) {
        return std::min(s.cornerPoint[static_cast<size_t>(j)], s.cornerNextPoint[static_cast<size_t>(j)]);
    };
    assignInParallel(s.edgeBucketStart, static_cast<size_t>(input.pointCount()) + 1, 0);
    int32_t* start = s.edgeBucketStart.data();
    const auto eachCorner = [c](auto&& fn) {
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, c, 4096), [&](const tbb::blocked_range<int32_t>& r) {
            for (int32_t j = r.begin(); j < r.end(); ++j) {
                fn(j);
            }
        });
    };
    // Each corner's rank in its bucket from the count, kept in the chain
    // links until the chains overwrite them.
    s.cornerNextOnEdge.resize(static_cast<size_t>(c));
    s.cornerChainStart.resize(static_cast<size_t>(c));
    int32_t* rank = s.cornerNextOnEdge.data();
    eachCorner([&](int32_t j) {
        rank[j] = std::atomic_ref<int32_t>(start[lowOf(j) + 1]).fetch_add(1, std::memory_order_relaxed);
    });
    // Each count becomes the sum of the counts up to it; a final pass reads a
    // count before it writes its sum.
    tbb::parallel_scan(
        tbb::blocked_range<size_t>(0, s.edgeBucketStart.size(), 16384), int32_t{0},
        [&](const tbb::blocked_range<size_t>& r, int32_t sum, bool final) {
            for (size_t p = r.begin(); p < r.end(); ++p) {
                sum += start[p];
                if (final) {
                    start[p] = sum;
                }
            }
            return sum;
        },
        std::plus<int32_t>());
    s.edgeBucketCorners.resize(static_cast<size_t>(c));
    // Each bucket in rank order, which the sort of the bucket makes
    // irrelevant; every corner is in one run of its bucket, which writes both
    // of its chain entries.
    eachCorner([&](int32_t j) { s.edgeBucketCorners[static_cast<size_t>(start[lowOf(j)] + rank[j])] = j; });
    // Buckets are independent: each writes the chains of its own corners.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s.edgeBucketStart.size() - 1, 4096),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t p = range.begin(); p != range.end(); ++p) {
                              chainBucket(s, p);
                          }
                      });
}

}  // namespace

void ensureEdgeChains(const Detail& input, CookScratch& s) {
    if (!s.edgeChainsBuilt) {
        buildEdgeChains(input, s);
        s.edgeChainsBuilt = true;
    }
}

}  // namespace zv::geo::extrude
