#pragma once
// Stretch softening around the rigid group of a path deform: selected points
// near a rigid point take part of its capture coordinate, by their distance
// along the polygon edges.
#include <cstdint>
#include <functional>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// Rewrites captureZ of the selected points within radius (along the edges of
// workGeo, measured on the positions of `input`) of a rigid point. falloff,
// when set, gives the weight 1 - falloff(t) at the relative distance t;
// without it the weight is the smoothstep of t. The edge graph, the search
// and the rewrite look at the stop.
void softenStretch(PathDeformScratch& s, const Detail& input, const TrackedVector<uint8_t>& pointInRigidGroup,
                   float radius, const std::function<double(double)>& falloff, const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
