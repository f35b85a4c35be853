#pragma once

// The output of a hole node: every outline with holes becomes one bridged
// polygon at the outline's place, its holes leave the primitive order and
// can be snapped onto its plane; or, un-bridging, every selected polygon
// with bridges is split into its outline and hole polygons appended at the
// end.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/cleanup/hole_scratch.h"

namespace zv::geo::cleanup {

struct HoleOutputFlags {
    bool snap = false;
    bool removeUnusedPoints = false;
};

// Builds out from in and the hole links that detectHoles left in s. Returns
// the holes left out because no finite distance reaches them (non-finite
// positions): they are dropped with their outline's other holes kept.
// Throws kCookInterrupted, leaving out as it was, when the stop is requested.
int64_t buildBridgedOutput(Detail& out, const Detail& in, HoleScratch& s, const HoleOutputFlags& flags,
                           const CookStop& stop = {});

// Builds out from in with the bridges of the selected polygons (null: every
// primitive) split.
void buildUnbridgedOutput(Detail& out, const Detail& in, const ElementGroup* selection, HoleScratch& s);

}  // namespace zv::geo::cleanup
