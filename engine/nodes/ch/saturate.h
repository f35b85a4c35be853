// Truncation of a double to a 32-bit int without undefined results.
#pragma once

#include <cstdint>
#include <limits>

#include "nodes/params/numeric.h"

namespace zv::ch {

// Toward zero; values beyond the int range saturate, NaN gives 0.
inline int32_t saturatingInt32(double v) {
    const int64_t wide = params::toInt64(v);
    if (wide > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (wide < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(wide);
}

}  // namespace zv::ch
