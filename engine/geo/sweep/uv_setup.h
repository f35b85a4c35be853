#pragma once
// The sweep's texture coordinates: which "uv" sources the output gets, the
// computed cross-section and column u, and the values of every source.
#include <cstdint>

#include "core/detail.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// What the texture coordinates ask of the operator.
struct UvRequest {
    bool compute = false;
    // Computed uvs replace a "uv" the cross sections already hold.
    bool overrideExisting = false;
    bool reversed = false;
    bool lengthWeighted = true;
    // 0 normalised, 1 snapped to whole tiles, 2 raw; read only for
    // length-weighted computed uvs.
    int32_t uMode = 0;
    int32_t vMode = 0;
    // Read only with backbones; without them both hold.
    bool useMeshEdgeLengths = false;
    bool propScalePerCurve = false;
    bool flipU = false;
    float uScale = 1;
    float vScale = 1;
};

// Texture-coordinate sources, cross-section u and the shape's column u.
void setUpUvs(Detail& out, const Settings& settings, const UvRequest& request, Scratch& scratch);

// Fills every texture-coordinate source.
void writeUvs(Detail& out, const Settings& settings, const UvRequest& request, const Scratch& scratch);

}  // namespace zv::geo::sweep
