#pragma once

// Running totals over the indices of a list in blocks: the blocks are summed
// and then visited in parallel, each from the total of the blocks before it.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::bevel {

inline constexpr size_t kScanBlock = 16384;

// Sums amount(i) over each block of indices below n in parallel; sums[b] then
// holds the total of the blocks before b and the result is the whole total.
template <class Amount>
int64_t sumBlocks(size_t n, TrackedVector<int64_t>& sums, const Amount& amount) {
    const size_t blocks = (n + kScanBlock - 1) / kScanBlock;
    sums.assign(blocks + 1, 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t b = r.begin(); b < r.end(); ++b) {
            int64_t total = 0;
            for (size_t i = b * kScanBlock; i < std::min(n, (b + 1) * kScanBlock); ++i) {
                total += amount(i);
            }
            sums[b + 1] = total;
        }
    });
    for (size_t b = 0; b < blocks; ++b) {
        sums[b + 1] += sums[b];
    }
    return sums[blocks];
}

// Calls place(i, before) for every index below n in parallel, before being
// the sum of amount(j) over j < i, from the sums of sumBlocks.
template <class Amount, class Place>
void placeBlocks(size_t n, const TrackedVector<int64_t>& sums, const Amount& amount, const Place& place) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, sums.size() - 1, 1),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t b = r.begin(); b < r.end(); ++b) {
                              int64_t before = sums[b];
                              for (size_t i = b * kScanBlock; i < std::min(n, (b + 1) * kScanBlock); ++i) {
                                  place(i, before);
                                  before += amount(i);
                              }
                          }
                      });
}

}  // namespace zv::geo::bevel
