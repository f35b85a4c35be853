#pragma once

// Point and vertex normals recomputed around the points that snapped.

#include "core/detail.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

// Rewrites a numeric "N" of tuple size 3 (point, vertex or both) on every
// point of a primitive that touches a snapped point. remap (old point -> new,
// -1 dropped) is null when the output was not rebuilt.
void recomputeSnappedNormals(Detail& out, FuseScratch& s, const UnfilledVector<int32_t>* remap);

}  // namespace zv::geo::cleanup
