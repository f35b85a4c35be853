#pragma once

// Sizing large scratch lists with their first values written in parallel,
// so that their pages are first touched by many threads, and running
// offsets over many records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_scan.h>

#include "core/unfilled_vector.h"

namespace zv::geo::extrude {

// As v.assign(n, value).
template <class T>
void assignInParallel(UnfilledVector<T>& v, size_t n, const T& value) {
    v.resize(n);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 16384), [&](const tbb::blocked_range<size_t>& r) {
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                  v.begin() + static_cast<std::ptrdiff_t>(r.end()), value);
    });
}

// store(i, offset) with the sum of count(k) over k < i, for i in [0, n);
// returns the sum of all.
template <class Count, class Store>
int64_t runningOffsets(size_t n, Count&& count, Store&& store) {
    return tbb::parallel_scan(
        tbb::blocked_range<size_t>(0, n, 4096), int64_t{0},
        [&](const tbb::blocked_range<size_t>& r, int64_t sum, bool final) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                if (final) {
                    store(i, sum);
                }
                sum += count(i);
            }
            return sum;
        },
        std::plus<int64_t>());
}

}  // namespace zv::geo::extrude
