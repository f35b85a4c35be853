#pragma once

// Positions, attribute values and point groups of the new elements of
// skinned grids, taken from the geometry the grids were built from.
// Attributes are visited in the source's list order; primitive attributes
// and primitive, vertex and edge groups are not carried over.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/skin/skin_attributes.h"
#include "geo/skin/skin_layout.h"

namespace zv::geo::skin {

// For every source point or vertex attribute with an output attribute of
// the same name: "P" gets the grids' positions, numeric ones their values,
// strings the texts of source samples. New points of primary source samples
// join the output point groups of the source groups holding their points.
void transferSkinAttributes(Detail& output, const Detail& source, const SkinLayout& layout,
                            BlendValues& blendValues);

}  // namespace zv::geo::skin
