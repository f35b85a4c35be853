#pragma once

// Page-parallel writers that turn the per-point hit buffers of a ray scratch
// into point attributes of the output. Each writes only the points its rule
// names and leaves every other value as it was; values convert to the
// destination's storage (integers truncate toward zero).

#include <cstdint>

#include "core/attribute.h"
#include "core/math/vec3.h"
#include "geo/ray/ray_scratch.h"

namespace zv::geo::ray {

// Components 0 .. 2 of every point from one triple per point.
void writeVectorArray(Attribute& dest, const math::Vec3d* values, int64_t pointCount);
// hitNormal of every point with a hit.
void writeHitNormals(Attribute& dest, const Scratch& scratch, int64_t pointCount);
// hitDist of every processed point.
void writeHitDistances(Attribute& dest, const Scratch& scratch, int64_t pointCount);
// The collision primitive number of every processed point's hit, -1 without one.
void writeHitPrims(Attribute& dest, const Scratch& scratch, int64_t pointCount);
// (u, v, 0) of every processed point.
void writeHitUvw(Attribute& dest, const Scratch& scratch, int64_t pointCount);

}  // namespace zv::geo::ray
