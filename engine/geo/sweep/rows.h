#pragma once
// Rows: one frame per backbone vertex of every piece, with the rings of
// grid caps around them; the frames already carry the sweep's scale.
#include <cstdint>

#include "core/detail.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/transforms.h"
#include "geo/sweep/cap_rings.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// Row r becomes the frame x.
inline void setRow(Scratch& s, int64_t r, const frame::Xform& x) {
    double* m = s.rowMatrices.data() + 9 * r;
    double* t = s.rowTranslations.data() + 3 * r;
    for (int k = 0; k < 9; ++k) {
        m[k] = x.m[k];
    }
    for (int k = 0; k < 3; ++k) {
        t[k] = x.m[9 + k];
    }
}

// The frame of every vertex of the distinct backbone primitives of the
// pieces, in parallel, each primitive once.
void computeFrames(const Detail& backbones, const frame::FrameParms& parms,
                   const frame::ScaleRampLookup& scaleRamp, Scratch& s);

// Numbers the rows of every piece and fills them from the vertex frames
// and cap rings; without backbones only a grid-capped piece has rows.
void buildRows(const Settings& settings, const CapShape& caps, Scratch& s);

// Total rows after buildRows.
inline int64_t rowCount(const Scratch& s) {
    return static_cast<int64_t>(s.rowTranslations.size() / 3);
}

// Per row: the normal matrix (inverse, identity when singular, negated
// when mirrored) and / or the quaternion of its rotation ((0, 0, 0, 1)
// when singular).
void prepareRowTransforms(Scratch& s, bool normals, bool quaternions);

}  // namespace zv::geo::sweep
