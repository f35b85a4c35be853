#pragma once

// One configurable fractal noise at a 4D point: one of 14 normalised bases,
// an optional fractal sum of octaves, folding and warping; always in [0, 1].

#include "core/math/vec4.h"

namespace zv::noise {

struct UnifiedParms {
    int basis = 3;    // 0 to 13, clamped
    int fractal = 3;  // 0 none, 1 standard, 2 terrain, 3 hybrid terrain
    bool fold = false;
    bool accumulateLatticeWarp = true;
    bool accumulateGradientWarp = false;
    bool latticeWarp = false;
    bool gradientWarp = false;
    float latticeWarpAmount = 0.0f;
    float latticeWarpFrequency = 1.0f;
    float gradientWarpAmount = 0.0f;
    float flowRotation = 0.0f;
    int period[4] = {1, 1, 1, 1};
    float octaves = 8.0f;
    float lacunarity = 2.01234f;
    float roughness = 0.5f;
};

float unified(const math::Vec4f& p, const UnifiedParms& parms);

}  // namespace zv::noise
