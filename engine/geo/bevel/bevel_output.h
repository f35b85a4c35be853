#pragma once

// Writes a bevel's output plan into its output geometry: the element
// counts, the polygon and vertex tables, closed flags and curve data of
// copied primitives, the attributes and groups taken over from the input
// and the new positions.

#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Keeps only the attributes and groups of out whose names the input has for
// the same owner ("P" always), drops every edge group and sizes out to the
// plan's counts.
void prepareOutput(Detail& out, const Detail& in, const BevelScratch& s);

// Fills the prepared out from the plan and the input.
void assembleOutput(Detail& out, const Detail& in, const BevelScratch& s);

}  // namespace zv::geo::bevel
