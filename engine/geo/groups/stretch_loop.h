#pragma once

// An index loop that looks at the stop between stretches of kStopStretch
// indices, so that its steps pay nothing for the looks.

#include <algorithm>
#include <cstdint>

#include "core/cook_stop_work.h"

namespace zv::geo::groups {

// body(i) for i = 0, 1, ... n - 1 in order.
template <class Body>
void forEachIndexLooking(int64_t n, const CookStop& stop, Body&& body) {
    for (int64_t first = 0; first < n; first += kStopStretch) {
        checkStretch(stop, first);
        const int64_t last = std::min(n, first + kStopStretch);
        for (int64_t i = first; i < last; ++i) {
            body(i);
        }
    }
}

}  // namespace zv::geo::groups
