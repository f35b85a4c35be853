#pragma once

// Carries the attributes and groups of the geometry to fracture onto the
// assembled pieces through the source tables of the assembly, then writes
// the exact piece positions to "P".

#include "core/detail.h"
#include "core/element_source.h"
#include "geo/fracture/cook_buffers.h"

namespace zv::geo::fracture {

ElementSource elementSource(const SourceEntry& entry);

// Every attribute of every owner but point "P", which writeExactPositions
// fills; float and double primitive attributes of interior faces blend the
// faces' source primitives. Frees interiorBlends.
void transferAttributes(Detail& pieces, const Detail& part, CookBuffers& buffers);

// Point, vertex and primitive groups; interior faces join no primitive
// group.
void transferGroups(Detail& pieces, const Detail& part, const CookBuffers& buffers);

// "P" from pointPositions, then frees the point, vertex and primitive
// source tables and the positions.
void writeExactPositions(Detail& pieces, CookBuffers& buffers);

}  // namespace zv::geo::fracture
