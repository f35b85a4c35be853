#pragma once

// Deleting the points or primitives that a group pattern selects (or every
// other one): deleted points take their vertices out of their primitives,
// primitives left too short go, NURBS curves lose the knots of their deleted
// points, and the simple holes of closed polygons can be closed again.

#include <cstdint>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/groups/blast_scratch.h"

namespace zv::geo::groups {

struct BlastSettings {
    TrackedString pattern;
    // geo::GroupTypeParm value, 0 or 2 to 4.
    int32_t groupType = 0;
    bool negate = false;
    bool fillHoles = false;
    bool computeNormals = false;
    bool removeGroups = false;
};

// Writes input less the deleted elements into output. False with the
// reason in error when the pattern fails; output is then untouched. The
// counts of input must fit 32-bit indices.
bool blast(Detail& output, const Detail& input, const BlastSettings& settings, BlastScratch& scratch,
           PatternScratch* patternScratch, TrackedString& error);

}  // namespace zv::geo::groups
