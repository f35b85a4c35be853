#pragma once
// The vertex and primitive tables of every piece, written in parallel into
// the slices that layout reserved, then committed to the output.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/sweep/layout.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// The scratch's primitive vertex counts, closed flags, start vertices and
// vertex points of spans [first, last), the arrays sized for the totals.
void writePieceTopology(Scratch& scratch, bool swapRowsColumns, int64_t first, int64_t last);

// Splits the pieces into spans, sets the output's point count and, unless
// pointsOnly, builds and writes the vertex and primitive tables. Throws
// CookError kCookInterrupted when stop is requested.
void buildTopology(Detail& out, Scratch& scratch, const Totals& totals, bool pointsOnly, bool swapRowsColumns,
                   const CookStop& stop = {});

}  // namespace zv::geo::sweep
