#pragma once
// The attributes and groups of a copy-to-points output: the source's, copied
// into every copy and transformed by kind, and the target points' that the
// "targetattribs" rules pick, copied or combined into the copies.
#include "core/detail.h"
#include "geo/copy/copy_points_layout.h"

namespace zv::geo::copy {

// The target point attributes (except "P") and visible point groups that
// s.rules select, into s.attribApplies and s.groupApplies; the last matching
// rule decides, strings are always copied.
void collectTargetApplies(const Detail& target, CopyScratch& s);

// Retires every attribute but point "P", every group and every edge group.
void resetOutput(Detail& out);

// Writes the attributes and groups of the output whose topology stands.
void writeAttributesAndGroups(Detail& out, const Detail& source, const CopyLayout& l, bool oriented);

}  // namespace zv::geo::copy
