#pragma once

// Vertex normals for the fracture: at a cusp angle, weighted by corner
// angle, a zero normal written as computed.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

// Vertex normals on geometry, only on the vertices of the primitives that the
// primitive pattern group names when given; true on success. On failure
// geometry is unchanged and message holds the reason, or "Internal cook
// failed." when there is none: the interruption text once stop is requested.
bool computeVertexNormals(Detail& geometry, const char* group, double cuspAngle, TrackedString& message,
                          const CookStop& stop = {});

// Gives geometry the vertex normals that computeVertexNormals computed on
// normals, a copy of geometry taken before geometry gained other attributes:
// the "N" of other owners goes where normals has none, vertex "N" takes
// its values.
void takeNormals(Detail& geometry, const Detail& normals);

}  // namespace zv::geo::fracture
