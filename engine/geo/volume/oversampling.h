#pragma once

// Extra jittered copies of the dense lattice candidates near the surface,
// added after the kept lattice points round by round.

#include "core/cook_stop.h"
#include "geo/volume/field.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

struct OversamplingParms {
    double sep = 0.1;
    double oversampling = 1;
    double bandwidth = 0;
    double jitterScale = 0;
    double jitterSeed = 0;
    bool invert = false;
    // Looked at by the candidates of every round.
    CookStop stop;
};

// Reads sdf.latticePoints, fills sdf.nearSurface (using sdf.keep as
// scratch) and appends the accepted points to sdf.points; throws CookError
// "Too many points." when the rounds could pass 2147483647 points, and
// kCookInterrupted when the stop is requested.
void oversampleSurface(Sdf& sdf, const FieldBounds& bounds, const OversamplingParms& p);

}  // namespace zv::geo::volume
