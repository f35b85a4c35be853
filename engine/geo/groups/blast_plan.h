#pragma once

// The steps of element deletion: the subset plan of the kept elements with
// the hole edges they leave, and the polygons that close those holes.

#include "core/detail.h"
#include "core/element_group.h"
#include "geo/groups/blast_scratch.h"

namespace zv::geo::groups {

// Fills s.keepPoint and s.plan for the deletion of the points that selected
// holds (every other point when negate is on); records hole edges when
// fillHoles is on.
void planPointDeletion(const Detail& input, BlastScratch& s, const ElementGroup& selected, bool negate,
                       bool fillHoles);

// Fills s.keepPoint and s.plan for the deletion of the primitives whose
// bits are set (clear when negate is on).
void planPrimitiveDeletion(const Detail& input, BlastScratch& s, const BitArray& selected, bool negate);

// Appends a closed polygon to s.plan for every hole loop the hole edges close.
void planHoles(BlastScratch& s);

// The union-find root of point p with path halving.
int32_t holeRoot(TrackedVector<int32_t>& parent, int32_t p);

}  // namespace zv::geo::groups
