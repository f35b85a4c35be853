#pragma once
// The primitives a join takes: the selected polygons and open curves with
// two or more vertices, split into groups (all, runs of N, every Nth) and
// ordered into chains, optionally only where ends share a point.
#include "core/detail.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_scratch.h"

namespace zv::geo::curve {

// The candidates among s.selection, in primitive order, flagged in
// s.primFlags.
void findJoinCandidates(const Detail& in, JoinScratch& s);

// The chains of the candidates into s.chains.
void buildJoinChains(const Detail& in, const JoinSettings& settings, JoinScratch& s);

}  // namespace zv::geo::curve
