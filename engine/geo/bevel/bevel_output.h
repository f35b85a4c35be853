#pragma once

// Writes a bevel's output plan into its output geometry: the element
// counts, the polygon and vertex tables, closed flags and curve data of
// copied primitives, the attributes and groups taken over from the input
// the new positions, the normals and the groups.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/bevel/bevel_groups.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Keeps only the attributes and groups of out whose names the input has for
// the same owner ("P" always), drops every edge group and sizes out to the
// plan's counts.
void prepareOutput(Detail& out, const Detail& in, const BevelScratch& s);

// Fills the prepared out from the plan and the input, then updates its
// normals, carries the input's edge groups between unmoved points and makes
// the wanted output groups. The stop is checked between steps and pages.
void assembleOutput(Detail& out, const Detail& in, BevelScratch& s, const OutputGroupNames& groups,
                    bool pointBevel, const CookStop& stop = {});

// Adds the edges of every input edge group of a valid name that out does not
// have yet whose two points are kept and unmoved.
void carryInputEdgeGroups(Detail& out, const Detail& in, const BevelScratch& s);

}  // namespace zv::geo::bevel
