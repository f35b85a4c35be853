#pragma once
// Samples to fit: count samples of dimension doubles each. The first three
// components are the position, the only ones that distances measure.
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fit {

struct Data {
    int64_t count = 0;
    int32_t dimension = 3;
    TrackedVector<double> values;
};

// Parameterisation modes; any other non-zero value acts as chord length.
inline constexpr int32_t kUniform = 0;
inline constexpr int32_t kChordLength = 1;
inline constexpr int32_t kCentripetal = 2;

}  // namespace zv::geo::fit
