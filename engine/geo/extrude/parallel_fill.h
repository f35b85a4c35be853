#pragma once

// Sizing large scratch lists with their first values written in parallel,
// so that their pages are first touched by many threads.

#include <algorithm>
#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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

}  // namespace zv::geo::extrude
