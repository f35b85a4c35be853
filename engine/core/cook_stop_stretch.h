// Long loops that look at the stop once per stretch of elements: at the start
// of every stretch of kStopStretch elements but the first, so that a loop
// shorter than one stretch never asks.
#pragma once

#include <cstdint>

#include "core/cook_stop.h"

namespace zv {

inline constexpr int64_t kStopStretch = int64_t{1} << 14;

// Looks at the stop when element i begins a stretch other than the first.
inline void checkStretch(const CookStop& stop, int64_t i) {
    if (i != 0 && i % kStopStretch == 0) {
        stop.check();
    }
}

}  // namespace zv
