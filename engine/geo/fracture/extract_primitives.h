#pragma once

// The part of a geometry that a primitive selection chooses or leaves out.

#include "core/detail.h"
#include "core/element_group.h"

namespace zv::geo::fracture {

// The output becomes the primitives of source whose bit in selection equals
// side, in source order with their vertices in order, and only the points
// they use, in ascending source order; attributes and groups come along.
void extractPrimitives(const Detail& source, const ElementGroup& selection, bool side, Detail& output);

}  // namespace zv::geo::fracture
