// Saturating conversion of parameter values to integers.
#pragma once

#include <cstdint>

namespace zv::params {

// Truncates toward zero into the 64-bit range: values beyond it (and the
// infinities) saturate to the nearest end, NaN gives 0.
int64_t toInt64(double v);

// toInt64(v) saturated further into the 32-bit range.
int32_t toInt32(double v);

// The value an integer-valued parameter stores for `v`: toInt64(v) as a double.
double truncateToInteger(double v);

}  // namespace zv::params
