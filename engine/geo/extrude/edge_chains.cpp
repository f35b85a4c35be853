#include "geo/extrude/edge_chains.h"

#include <algorithm>
#include <atomic>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zv::geo::extrude {

namespace {

int32_t highPointOf(const CookScratch& s, int32_t j) {
    return std::max(s.cornerPoint[static_cast<size_t>(j)], s.cornerNextPoint[static_cast<size_t>(j)]);
}

// Sorts bucket p by the larger point and corner and links each run of one
// edge into its chain.
void chainBucket(CookScratch& s, size_t p) {
    const auto begin = s.edgeBucketCorners.begin() + s.edgeBucketStart[p];
    const auto end = s.edgeBucketCorners.begin() + s.edgeBucketStart[p + 1];
    if (end - begin > 1) {
        std::sort(begin, end, [&](int32_t x, int32_t y) {
            const int32_t hx = highPointOf(s, x);
            const int32_t hy = highPointOf(s, y);
            return hx < hy || (hx == hy && x < y);
        });
    }
    for (auto run = begin; run != end;) {
        auto runEnd = run + 1;
        while (runEnd != end && highPointOf(s, *runEnd) == highPointOf(s, *run)) {
            ++runEnd;
        }
        const int32_t head = *run;
        int32_t next = -1;
        for (auto k = run + 1; k != runEnd; ++k) {
            s.cornerNextOnEdge[static_cast<size_t>(*k)] = next;
            s.cornerChainStart[static_cast<size_t>(*k)] = head;
            next = *k;
        }
        s.cornerNextOnEdge[static_cast<size_t>(head)] = next;
        s.cornerChainStart[static_cast<size_t>(head)] = head;
        run = runEnd;
    }
}

// The corners of each undirected edge form one chain: its lowest corner,
// then the others in descending order. Corners are bucketed by the smaller
// point of their edge, each bucket sorted by the larger point and corner.
void buildEdgeChains(const Detail& input, CookScratch& s) {
    const auto c = static_cast<int32_t>(s.cornerPoint.size());
    const auto lowOf = [&](int32_t j) {
        return std::min(s.cornerPoint[static_cast<size_t>(j)], s.cornerNextPoint[static_cast<size_t>(j)]);
    };
    s.edgeBucketStart.assign(static_cast<size_t>(input.pointCount()) + 1, 0);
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
    for (size_t p = 1; p < s.edgeBucketStart.size(); ++p) {
        s.edgeBucketStart[p] += s.edgeBucketStart[p - 1];
    }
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
