#pragma once
// Page-by-page loops of a join: each page handled whole by one task, so that
// per-page results do not depend on how the pages are spread over threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/page_attribute.h"

namespace zv::geo::curve {

// Runs body(page, first, last) over each page of [0, n), pages in parallel;
// a single page on the calling thread, as the many short chains of a join
// would spend more on starting tasks than on their work.
template <class Body>
void forEachPage(int64_t n, Body&& body) {
    if (n <= kPageSize) {
        if (n > 0) {
            body(std::size_t{0}, int64_t{0}, n);
        }
        return;
    }
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; b += kPageSize) {
            body(static_cast<std::size_t>(b >> kPageShift), b, std::min(b + kPageSize, last));
        }
    });
}

inline std::size_t pageCount(int64_t n) {
    return static_cast<std::size_t>((n + kPageMask) >> kPageShift);
}

}  // namespace zv::geo::curve
