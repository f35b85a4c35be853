#pragma once
// Chains of polygons joined into one polyline without refinement or wrap:
// the control points go straight to their output form, each from one input
// vertex or, at a blended joint, from two.
#include <cstdint>
#include <span>

#include "core/detail.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_scratch.h"

namespace zv::geo::curve {

// Whether the chain is polygons only, joined without wrap and either bridged
// or blended at full tolerance.
bool joinsAsPolyline(const Detail& in, std::span<const int32_t> primitives, const JoinSettings& settings);

// Appends the control points appendJoinedChain gives such a chain and fills
// record's kind, order and flags the same way.
// Bit-identical on any number of threads.
void appendPolylineChain(const Detail& in, std::span<const int32_t> primitives,
                         std::span<const uint8_t> reversed, const JoinSettings& settings,
                         JoinPolylineWork& work, JoinControlPoints& controlPoints, JoinOutputPrim& record);

}  // namespace zv::geo::curve
