#pragma once
// Parameters of samples: intervals between consecutive samples and open
// parameters from 0 to 1, uniform, by chord length or centripetal. Both
// look at the current stop along the samples.
#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/fit/data.h"

namespace zv::geo::fit {

// n - 1 intervals (n when closed: the last one runs back to the first
// sample); all 1 when uniform or when every sample coincides.
void intervals(const Data& data, bool closed, int32_t mode, TrackedVector<double>& out);

// n non-decreasing parameters, the first 0 and the last exactly 1.
void openParams(const Data& data, int32_t mode, TrackedVector<double>& out);

}  // namespace zv::geo::fit
