#pragma once

// The output base of a skin: input 0 without the primitives the skin
// consumes, and the V cross sections of input 1 that are kept.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"

namespace zv::geo::skin {

// plan keeps every primitive of input not flagged in skinned, with the
// points they use and the points no primitive uses, in source order.
void planKeptPrimitives(SubsetPlan& plan, const Detail& input, const TrackedVector<char>& skinned);

// plan keeps the primitives prims of input in list order, with only the
// points they use, in source order.
void planCrossSections(SubsetPlan& plan, const Detail& input, const TrackedVector<int32_t>& prims);

// Adds to output, holding their defaults, the point and then the vertex
// attributes of from whose names output lacks for that owner.
void addMissingAttributes(Detail& output, const Detail& from, TrackedVector<double>& defaults);

}  // namespace zv::geo::skin
