#pragma once

// Smooth joints closed by the convex hull of the tube rings that end there,
// without the hull faces across a single tube's opening; and the tube
// batches' points renumbered to wire point numbers.

#include <cstdint>

#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

// The position of wire point w among the tube batches' points.
const math::Vec3<double>& wirePointPosition(const PolyWireScratch& s, int64_t w);

// The hull polygons of joint groups [batch.firstChain, batch.endChain) of
// s.jointRings, in wire point numbers; the hull scratch is released after.
void buildJointHulls(const WireInput& input, const PolyWireScratch& s, WireBatch& batch);

// Adds the first wire point number of tube batch b to its vertices.
void renumberBatchVertices(PolyWireScratch& s, int32_t b);

}  // namespace zv::geo::wire
