#pragma once

// The reductions of attribute promotion: one value per tuple component from
// the values of a list of source elements, by method and storage class
// (floating as double, integers as 64-bit integers, strings by rank or text).

#include <cstdint>

#include "geo/attributes/promote_scratch.h"

namespace zv::geo::attributes {

// Ranks the distinct string ids of the source by the byte order of their
// texts; once per string source, before its reductions. Cook thread only.
void prepareStringRanks(PromoteContext& context);

// Reduces the listed source elements (count at least 1) component by
// component into the scratch's results, intResults or texts.
void reduceValues(PromoteContext& context, const int32_t* elements, int32_t count);

// One 64-bit integer from count values by method; sorted is the buffer of
// mode and median. The sort of the mode looks at the stop.
int64_t reduceIntegers(const int64_t* values, int32_t count, int32_t method, TrackedVector<int64_t>& sorted,
                       const CookStop& stop = {});

// Stores the last results into every component of target element e.
void storeResult(PromoteContext& context, int64_t e);

}  // namespace zv::geo::attributes
