#pragma once
// The output of a join: the passed-through primitives, then one primitive
// per chain; kept input points in input order followed by one new point per
// joined control point in key order; attributes and groups carried over from
// the elements each output element was made from.
#include "core/detail.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_scratch.h"

namespace zv::geo::curve {

// The output records of the chains in s.chains: the passed-through
// primitives, then each chain joined; false when a chain's curve orders
// differ.
bool planJoinRecords(const Detail& in, const JoinSettings& settings, JoinScratch& s);

// Rebuilds out, a copy of in, from the records in s.
void buildJoinOutput(Detail& out, const Detail& in, JoinScratch& s);

}  // namespace zv::geo::curve
