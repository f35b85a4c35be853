#pragma once

// Normals for the fracture, computed by a private Normal node.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv {

// Vertex normals on geometry, only on the primitives of group when given;
// true on success. On failure geometry is unchanged and message holds the
// inner node's text, or "Internal cook failed." when it gives none.
bool runInternalNormal(uint32_t nodeId, StringsTable* strings, geo::Detail& geometry, const char* group,
                       TrackedString& message, double cuspAngle);

// Gives geometry the vertex normals that runInternalNormal computed on
// normals, a copy of geometry taken before geometry gained other attributes:
// the "N" of other owners goes where normals has none, vertex "N" takes
// its values.
void takeNormals(geo::Detail& geometry, const geo::Detail& normals);

}  // namespace zv
