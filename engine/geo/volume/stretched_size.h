#pragma once

// Sizing a large buffer a stretch at a time, with a look at the stop between
// stretches: writing the values and first touching the pages are most of
// what a large buffer costs.

#include <algorithm>
#include <cstddef>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"

namespace zv::geo::volume {

// v.resize(n), the new elements value-initialised kStepsPerLook at a time;
// throws CookError kCookInterrupted when the stop is requested.
template <class T>
void resizeInStretches(TrackedVector<T>& v, size_t n, const CookStop& stop) {
    constexpr auto kStretch = static_cast<size_t>(kStepsPerLook);
    if (v.size() >= n) {
        v.resize(n);
        return;
    }
    v.reserve(n);
    while (v.size() < n) {
        v.resize(std::min(n, v.size() + kStretch));
        stop.check();
    }
}

// v.assign(n, T()), a stretch at a time.
template <class T>
void zeroInStretches(TrackedVector<T>& v, size_t n, const CookStop& stop) {
    v.clear();
    resizeInStretches(v, n, stop);
}

}  // namespace zv::geo::volume
