#pragma once

// The sparse fill: coarse cells two voxels wide that lie inside the volume,
// grown by the jitter reach, filled block by block in a fixed block order.

#include "core/cook_stop.h"
#include "geo/volume/field.h"
#include "geo/volume/lattice_points.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

struct SparseParms {
    double sep = 0.1;
    double offset[3] = {0, 0, 0};
    double jitterScale = 0;
    double jitterSeed = 0;
    bool doMinIso = false;
    double minIso = 0;
    double iso = 0;
    bool doOversampling = false;
    double oversampling = 1;
    double oversamplingBandwidth = 0;
    bool tetrahedral = false;
    bool doDither = false;
    double ditherNormal[3] = {0, 0, 0};
    double ditherAngle = 0;
    bool invert = false;
    // Looked at by the cells of every pass of the fill.
    CookStop stop;
};

LatticeSettings latticeSettings(const SparseParms& p);

// Leaves the points in sdf.points (emptied by the caller); throws CookError
// "The volume is too large for this Point Separation." beyond 2e9 coarse
// cells, "Too many points." for 2^31 points or more and kCookInterrupted
// when the stop is requested.
void fillSparse(Sdf& sdf, const FieldBounds& bounds, const SparseParms& p);

}  // namespace zv::geo::volume
