#pragma once

// Pushing scattered points apart over the surface: each point gets a disc
// from the density where it lies, overlapping discs push each other in the
// tangent plane, and moved points are put back onto the surface.

#include <cstdint>

#include "core/cook_stop.h"
#include "geo/scatter/density.h"
#include "geo/scatter/input_surface.h"
#include "geo/scatter/output.h"
#include "geo/scatter/prim_eval.h"
#include "geo/scatter/scatter_scratch.h"

namespace zv::geo::scatter {

struct RelaxSettings {
    int64_t iterations = 0;
    RadiusSettings radius;
    // Points stay on their own primitive and only push points of it.
    bool ownPrimitive = false;
    // Looked at by the steps of every pass over the points.
    CookStop stop;
};

// The key of the grid cell of size cell holding p.
uint64_t cellKey(const math::Vec3f& p, double cell);

// Rewrites the scratch's pointPrim, pointU and pointV; throws CookError
// kCookInterrupted when the stop is requested.
void relaxPoints(ScatterScratch& s, const InputSurface& surface, int64_t slotCount,
                 const DensityContext& density, const NormalSource& normals, const RelaxSettings& settings);

}  // namespace zv::geo::scatter
