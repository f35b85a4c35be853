#pragma once

// Bulk writers of the remeshed output: the new triangles, positions, target
// size and shape quality per element, and recomputed normals.

#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/remesh/remesh_scratch.h"

namespace zv::geo::remesh {

// Primitives keptPrims + j and vertices keptVertices + 3j .. + 2 become the
// remesher's triangle j.
void writeTriangles(Detail& output, int64_t keptPrims, int64_t keptVertices, const Scratch& s);
// "P" of each output point from its remesher point or kept source point.
void writePositions(Detail& output, const Detail& source, const Scratch& s);
// The remesher's size per point; a kept point its input size, 0 beyond it.
void writeMeshSizes(Attribute& size, const Scratch& s);
// 0 for kept primitives, the shape quality of each new triangle.
void writeMeshQuality(Attribute& quality, int64_t keptPrims, const Scratch& s);
// Components 0 to 2 of n from s.normals, the others left as they are.
void writeNormals(Attribute& n, const Scratch& s);

}  // namespace zv::geo::remesh
