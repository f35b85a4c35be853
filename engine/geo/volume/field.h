#pragma once

// A read-only view of a distance grid: unchanged (mode 0), inverted inside
// a box (1), or a shell inside (2) or outside (3) the surface.

#include <cstdint>

#include "geo/volume/sdf.h"

namespace zv::geo::volume {

struct FieldBounds {
    // Voxel units; faces count as inside.
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    double voxelSize = 0.1;
    float bandOutWorld = 0.3f;
    float bandInWorld = 0.3f;
    int32_t bandOut = 3;
    int32_t bandIn = 3;
};

struct Field {
    const Sdf* sdf = nullptr;
    const FieldBounds* bounds = nullptr;
    int32_t mode = 0;
    float offset = 0;

    float value(int64_t i, int64_t j, int64_t k) const;
    // Trilinear in world units.
    float sample(double x, double y, double z) const;
};

}  // namespace zv::geo::volume
