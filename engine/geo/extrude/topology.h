#pragma once

// The output topology plan of the face path: loop offsets, point use, kept
// points, the output counts and their limit, the reset and sizing of the
// output, and the kept and front primitives.

#include <cstdint>

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

struct FaceExtrudeCounts {
    int64_t keptPoints = 0;    // K
    int64_t frontPoints = 0;   // F
    int64_t ringPoints = 0;    // R
    int64_t keptPrims = 0;     // P0
    int64_t keptVertices = 0;  // V0
    int64_t frontPrims = 0;
    int64_t frontVertices = 0;
    int64_t sideQuads = 0;  // Q
    int64_t points() const { return keptPoints + frontPoints + ringPoints; }
    int64_t vertices() const { return keptVertices + frontVertices + 4 * sideQuads; }
    int64_t primitives() const { return keptPrims + frontPrims + sideQuads; }
    // V1 and P1: the kept and front vertices and primitives.
    int64_t keptAndFrontVertices() const { return keptVertices + frontVertices; }
    int64_t keptAndFrontPrims() const { return keptPrims + frontPrims; }
};

// Loop offsets, the arc-length fractions of the side texture coordinates
// (of the attributes placeFronts gathered), point use, kept points and the
// counts; false when the output would exceed the element limit (nothing is
// written then).
bool planFaceOutput(const Detail& input, const FaceSettings& settings, CookScratch& s,
                    FaceExtrudeCounts& counts);

// Resets and sizes the output and writes its kept and front primitives.
void writeKeptAndFront(Detail& output, const Detail& input, const FaceSettings& settings, CookScratch& s,
                       const FaceExtrudeCounts& counts);

}  // namespace zv::geo::extrude
