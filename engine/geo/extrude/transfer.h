#pragma once

// Attribute values and group memberships of the face path's output: every
// element copies its one source element; source groups reach only the kept
// and front elements.

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude {

void transferAttributesAndGroups(Detail& output, const Detail& input, const CookScratch& s,
                                 const FaceExtrudeCounts& counts);

}  // namespace zv::geo::extrude
