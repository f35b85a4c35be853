#pragma once

// The low part of a bake's scene: the faces of the surface geometry (LOW,
// or the cage in tracing mode 2) with per-corner positions, ray offsets,
// uvs, UDIM tiles and tangents.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/bake/bake_scene.h"

namespace zv::geo::bake {

struct LowSurfaceInput {
    // The geometry whose uv layout is baked.
    const Detail* surface = nullptr;
    // LOW: the uv fallback of a cage, and the source of piece names.
    const Detail* low = nullptr;
    // The surface is the cage: rays run the other way.
    bool cage = false;
    float traceDistance = 0.0f;
    bool bakeByName = false;
    // Corners fall into UDIM tiles; otherwise every corner is in 1001.
    bool udim = false;
};

// 1001 + floor(u) + 10 floor(v), each floor and the sum saturated to 32
// bits (NaN floors to 0).
int32_t udimTile(float u, float v);

// Fills the low part of scene but its tangents, numbering pieces from its
// pieceNames. False with "The LOW geometry has no uv attribute.".
bool buildLowFaces(const LowSurfaceInput& input, BakeScene& scene, TrackedString& message);

// The corner tangents of the low faces. It reads and writes only low corner
// data, so the high part may be built meanwhile. False with "Cannot compute
// tangents of the LOW geometry.".
bool buildLowTangents(BakeScene& scene, TrackedString& message);

// buildLowFaces, then buildLowTangents.
bool buildLowSurface(const LowSurfaceInput& input, BakeScene& scene, TrackedString& message);

}  // namespace zv::geo::bake
