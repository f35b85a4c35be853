#pragma once

// The ring that two tube pieces share where a chain passes through a point:
// in the plane halving the turn, stretched across the bend so that the tube
// keeps its width (a miter), the stretch capped by the joint correction.

#include <cstdint>

#include "core/math/vec3.h"
#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

// The stretch across a bend from unit direction a to unit direction b; 1
// when the point does not bend.
double bendStretch(const math::Vec3<double>& a, const math::Vec3<double>& b, const WireSettings& settings);

// Appends the ring at input point p for incoming direction a, outgoing
// direction b and the incoming frame v1, v2; returns its index in
// batch.rings.
int32_t buildBendRing(WireBatch& batch, const WireInput& input, const PolyWireScratch& s, int32_t p,
                      const math::Vec3<double>& a, const math::Vec3<double>& b, const math::Vec3<double>& v1,
                      const math::Vec3<double>& v2);

// Appends n points at angles 2πl / n + π (l = 1..n) around centre in the
// plane of v1, v2, each with the single source p; returns the ring's index.
int32_t appendRing(WireBatch& batch, const math::Vec3<double>& centre, double radius, int32_t n,
                   const math::Vec3<double>& v1, const math::Vec3<double>& v2, const ElementSource& source);

}  // namespace zv::geo::wire
