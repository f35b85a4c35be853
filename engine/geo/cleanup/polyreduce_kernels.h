#pragma once

// Data-parallel kernels that fill parts of the reduction input: working
// positions, the facing test of the triangles for one view point, and the
// seam classes of the triangle corners. Each writes only the slots of its
// own loop index.

#include <cstdint>
#include <span>

#include "core/attribute.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "geo/polyreduce/reducer.h"

namespace zv::geo::cleanup {

// positions[p] = P(p) widened to doubles for p < count; positions is
// already sized to count.
void copyWorkingPositions(int64_t count, const PageAttribute<float>& P,
                          TrackedVector<math::Vec3d>& positions);

// Per triangle: facing[t] = whether the triangle's front side sees view;
// a facing triangle's weight becomes at least (weight - 1) u + 1, with u 1
// for a negative falloff, 0 for a zero falloff, and else falling linearly
// from 1 at the view point to 0 at the falloff distance from the centroid.
// triangleWeights and facing hold one entry per triangle.
void markFrontFacing(polyreduce::Input& input, const math::Vec3d& view, uint8_t* facing, double weight,
                     double falloff);

// cornerSeams[c] = the class of corner c's vertex values among the corners
// of its point, numbered by first appearance and capped at 15. Two corners
// are equal when every component of every attribute is equal as a double
// (NaN never equal). seamAttribs are vertex attributes and not empty.
void classifyCornerSeams(const TrackedVector<int32_t>& ptCornerOff, const TrackedVector<int32_t>& ptCorners,
                         const TrackedVector<int32_t>& cornerVertex,
                         std::span<const Attribute* const> seamAttribs, TrackedVector<int32_t>& cornerSeams);

}  // namespace zv::geo::cleanup
