#pragma once

// Texture coordinates across a bevel: each output vertex's weighted input
// vertices, and the re-weighting of the texture vertex attributes.

#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Whether in has a numeric vertex attribute of type texture.
bool needTextureSources(const Detail& in);

// Appends the mean value weights, scaled by share, of p inside the input
// polygon of vertex v; zero weights are left out.
void addTextureSources(const FilletContext& f, int32_t v, const math::Vec3d& p, double share);

// Appends the texture sources of one emitted vertex and closes its run.
void appendTextureSources(const FilletContext& f, const PendingVertex& p);

// Rewrites every texture vertex attribute of out as the weighted sum of the
// input values over each vertex's run; an empty run takes the defaults.
void reweightTextures(Detail& out, const Detail& in, const BevelScratch& s);

}  // namespace zv::geo::bevel
