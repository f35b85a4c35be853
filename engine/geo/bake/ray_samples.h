#pragma once

// The fixed sample sequence of the bake's cone rays: tables for the first
// 1024 rays, a hash beyond, so every sample sees the same directions
// whatever thread runs it.

#include <array>
#include <cstdint>

#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::geo::bake {

inline constexpr int kSampleTableSize = 1024;

extern const std::array<float, kSampleTableSize> coneSamples;
extern const std::array<float, kSampleTableSize> azimuthSamples;
extern const std::array<float, kSampleTableSize> curvatureAzimuthSamples;

// A 64-bit mix of x, its top 24 bits as a float in [0, 1).
float sampleHash(uint64_t x);

// The two samples of ray l: cone and azimuth, from the curvature table or
// hash when curvature is set.
struct RaySample {
    float cone;
    float azimuth;
};

RaySample raySample(int32_t l, bool curvature);

// The unit direction of a ray inside a cone of half-angle theta (radians)
// around the axis whose turn from (1, 0, 0) is axisTurn.
math::Vec3<float> coneDirection(const RaySample& s, float cosTheta, const math::Mat3<float>& axisTurn);

}  // namespace zv::geo::bake
