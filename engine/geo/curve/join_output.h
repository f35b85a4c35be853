#pragma once
// The output of a join: the passed-through primitives, then one primitive
// per chain; kept input points in input order followed by one new point per
// joined control point in key order; attributes and groups carried over from
// the elements each output element was made from.
#include <cstdint>
#include <span>

#include "core/detail.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_scratch.h"

namespace zv::geo::curve {

// Joins one chain through the general curve joining, appending its control
// points and stored knots and filling record's kind, order and flags; false,
// with nothing appended, when its curves' orders differ.
bool appendJoinedChain(const Detail& in, std::span<const int32_t> primitives,
                       std::span<const uint8_t> reversed, const JoinSettings& settings, JoinWork& work,
                       JoinControlPoints& controlPoints, TrackedVector<double>& knots,
                       JoinOutputPrim& record);

// The output records of the chains in s.chains: the passed-through
// primitives, then each chain joined; false when a chain's curve orders
// differ.
bool planJoinRecords(const Detail& in, const JoinSettings& settings, JoinScratch& s);

// Rebuilds out, a copy of in, from the records in s.
void buildJoinOutput(Detail& out, const Detail& in, JoinScratch& s);

}  // namespace zv::geo::curve
