/*
 * Converts doubles to integers without the undefined behaviour of an out-of-range cast; the 64-bit
 * conversion does the checks, and the others build on it.
 */
#include "nodes/params/numeric.h"

#include <cmath>
#include <limits>

namespace zv::params {

int64_t toInt64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // 2^63 is exactly representable; every double below it truncates into range.
    constexpr double kLimit = 9223372036854775808.0;
    // 2^63 itself does not fit, hence >=, whereas -2^63 does, hence the strict < below.
    if (v >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (v < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(v);
}

int32_t toInt32(double v) {
    const int64_t wide = toInt64(v);
    if (wide > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (wide < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(wide);
}

// The largest int64_t rounds up as a double, so 1e300 gives exactly 2^63.
double truncateToInteger(double v) {
    return static_cast<double>(toInt64(v));
}

}  // namespace zv::params
