#pragma once

// The steps of element deletion: the subset plan of the kept elements with
// the hole edges they leave, and the polygons that close those holes.

#include "core/detail.h"
#include "geo/groups/blast_scratch.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::groups {

// Fills s.plan from s.keepPoint (point deletion, deletedPrims null) or from
// the deleted primitives (their member bits); records hole edges when
// fillHoles is on.
void planKept(const Detail& input, BlastScratch& s, const BitArray* deletedPrims, bool negate,
              bool fillHoles);

// Appends a closed polygon to s.plan for every hole loop the hole edges close.
void planHoles(BlastScratch& s);

// The union-find root of point p with path halving.
int32_t holeRoot(TrackedVector<int32_t>& parent, int32_t p);

}  // namespace zv::geo::groups
