#pragma once

// Jittered lattice points of one coarse cell, kept between a lower field
// value and the iso value, optionally dithered near those values.

#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/volume/field.h"

namespace zv::geo::volume {

struct LatticeSettings {
    float spacing = 0.1f;
    math::Vec3f gridOffset;
    math::Vec3f jitter;
    float jitterSeed = 0;
    float minIso = -1e23f;
    float isoValue = 0;
    float extraSamples = 0;
    float surfaceBand = 0;
    int32_t useTetrahedral = 0;
    uint8_t useDither = 0;
    math::Vec3f ditherNormal;
    float ditherCos = 1;
};

struct LatticeContext {
    const Field& field;
    const LatticeSettings& settings;
    TrackedVector<float>& out;
    // Counts every pass of a cell, a unit of kTestsPerLook.
    StopCounter& passes;
};

void emitLatticeBox(const LatticeContext& ctx, const math::Vec3f& spacing, const math::Vec3f& boxMin,
                    const math::Vec3f& boxMax, const math::Vec3f& offset, float seed, float ratio,
                    float lower);
void emitTetrahedralCell(const LatticeContext& ctx, const math::Vec3f& spacing, const math::Vec3f& boxMin,
                         const math::Vec3f& boxMax, float seed, float ratio, float lower);
// The main pass and the oversampling passes of one cell box, each counted
// in ctx.passes.
void emitCellPoints(const LatticeContext& ctx, const math::Vec3f& boxMin, const math::Vec3f& boxMax);

}  // namespace zv::geo::volume
