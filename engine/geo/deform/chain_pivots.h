#pragma once
// The road between pivots of a chain: a guide of the start, centre and end
// pivot of every placement on the Z axis, one open polygon per curve, and
// the template points set down between the (bent) start and end pivots.
#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/deform/chain_pattern.h"

namespace zv::geo::deform {

// Per placement, its centre, start and end points in the guide, -1 for none.
struct ChainPivots {
    TrackedVector<int32_t> centre;
    TrackedVector<int32_t> start;
    TrackedVector<int32_t> end;
};

// The guide with "N", "up", "transform" on its points and
// "__curve_num_chain" on its primitives; removed placements take no part.
void buildPivotGuide(const ChainPlan& plan, Detail& guide, ChainPivots& pivots);

// One template point per kept placement from the guide, bent (deformed) or
// not, with "__class", "__chunklen", "__index", "__curve_num_chain", "N",
// "up" and "transform"; with a non-empty uposName also that float attribute
// from the guide's "__curveu".
void buildPivotTemplatePoints(const ChainPlan& plan, const ChainPivots& pivots, const Detail& guide,
                              bool deformed, std::string_view uposName, Detail& points);

}  // namespace zv::geo::deform
