#pragma once
// The u of every vertex of the cross sections a sweep uses: 0 at the start
// of each curve, growing along it evenly or by chord length.
#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::sweep {

// Writes out[v] for the vertices of the listed primitives (out holds one
// entry per cross-section vertex); other entries are left alone.
void computeCurveUVs(const Detail& cross, const TrackedVector<int32_t>& curves, bool reverse,
                     bool lengthWeighted, TrackedVector<float>& out);

}  // namespace zv::geo::sweep
