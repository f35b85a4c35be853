/*
 * Rounds a double to an int32_t, settling NaN and out-of-range values before the cast.
 */
#include "geo/wire/wire_settings.h"

#include <cmath>
#include <limits>

namespace zv::geo::wire {

int32_t roundToCount(double x) {
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(x)) {
        return 0;
    }
    const double r = std::round(x);
    // Doubles hold both limits exactly.
    if (r >= kMax) {
        return std::numeric_limits<int32_t>::max();
    }
    if (r <= kMin) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(r);
}

}  // namespace zv::geo::wire
