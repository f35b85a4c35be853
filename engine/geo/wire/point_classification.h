#pragma once

// The two passes over the input points after the wire graph: radius,
// divisions and kind of every point on a wired edge, then how far from each
// smooth joint its tubes begin.

#include <cstdint>

#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

// Points [first, end) with a valence above 0: pointRadius when the scale
// attribute is used, pointDivisions when the divisions attribute is used,
// and pointKind.
void classifyWirePoints(const WireInput& input, PolyWireScratch& s, int64_t first, int64_t end);

// jointOffset of the smooth joints among points [first, end); reads
// pointRadius, so it runs after classifyWirePoints has covered every point.
void computeJointOffsets(const WireInput& input, PolyWireScratch& s, int64_t first, int64_t end);

}  // namespace zv::geo::wire
