// Rounding doubles to single precision without an undefined conversion.
#pragma once

#include <cmath>
#include <limits>

namespace zv::math {

// The float nearest to v. Magnitudes that round beyond the float range give
// the infinity of their sign; NaN stays NaN.
inline float nearestFloat(double v) {
    // FLT_MAX plus half a unit in its last place: the first magnitude that rounds to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::fabs(v) >= kOverflow) {
        return std::signbit(v) ? -kInfinity : kInfinity;
    }
    return static_cast<float>(v);
}

}  // namespace zv::math
