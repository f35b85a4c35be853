#pragma once

// Points on one lattice over the input's box, aligned to an offset, jittered
// and kept where they lie inside the volume (or outside, inverted).

#include <cstdint>

#include "core/cook_stop.h"
#include "geo/volume/field.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// Menu values of the volume source.
enum class VolumeSource : int32_t { Auto = 0, Geometry = 1, Fog = 2, Sdf = 3 };

struct DenseSettings {
    double sep = 0.1;
    bool tetrahedral = false;
    double offset[3] = {0, 0, 0};
    double jitterScale = 0;
    double jitterSeed = 0;
    bool invert = false;
    VolumeSource source = VolumeSource::Auto;
    bool convertToFog = false;
    // Looked at by the candidates of every pass.
    CookStop stop;
};

// Per axis: cells + 1 points from centre - extent / 2 to centre + extent / 2.
struct DenseLattice {
    double centre[3] = {0, 0, 0};
    double extent[3] = {0, 0, 0};
    int64_t cells[3] = {0, 0, 0};
};

// The lattice over a box in world units (an empty or inverted box counts as
// the zero box) and its candidate count; throws CookError "Too many points."
// beyond 2147483647 candidates.
DenseLattice denseLattice(const double boxMin[3], const double boxMax[3], const DenseSettings& settings,
                          int64_t& candidates);

// Fills sdf.latticePoints with the unjittered candidates, then sdf.keep and
// sdf.points with the kept jittered points in candidate order. Throws
// CookError kCookInterrupted when the stop is requested.
void fillDenseLattice(Sdf& sdf, const FieldBounds& bounds, const double boxMin[3], const double boxMax[3],
                      const DenseSettings& settings);

}  // namespace zv::geo::volume
