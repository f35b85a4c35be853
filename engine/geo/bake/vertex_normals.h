#pragma once

// The per-vertex normals a bake works with.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::geo::bake {

// Three floats per vertex: the first three components of a numeric vertex
// "N", else of a numeric point "N" through each vertex's point, else (with
// compute) uniform vertex normals with a 30 degree cusp, else zeros.
void gatherVertexNormals(const Detail& geometry, TrackedVector<float>& out, normals::NormalScratch& scratch,
                         bool compute);

}  // namespace zv::geo::bake
