#pragma once

// Edge chains of the face path's corners: the corners of each undirected
// edge linked through s.cornerNextOnEdge from s.cornerChainStart, and the
// corners bucketed by the smaller point of their edge.

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

// Builds the chains of the current corners unless they are built already.
void ensureEdgeChains(const Detail& input, CookScratch& s);

}  // namespace zv::geo::extrude
