#pragma once
// The first steps of a path deform cook on its working geometry: the
// selection of the deformed points and primitives, and the turn of the
// selected positions into the frame whose +Z is the forward direction.
#include <cstdint>
#include <string_view>

#include "core/element_selection_scratch.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// Whether a geometry of that many points and vertices is too large to deform:
// either count at 536870911 (0x1FFFFFFF) or more.
bool tooManyElements(int64_t points, int64_t vertices);

// Fills pointGroup, primGroup and (for vertices) vertexGroup of the scratch
// from the pattern over workGeo; groupType 0 primitives, 1 points, 2 edges, 3
// vertices (clamped). selectAll receives whether the pattern was blank. False,
// with the message in error, when the pattern is rejected.
bool selectDeformed(PathDeformScratch& s, std::string_view pattern, int64_t groupType, bool& selectAll,
                    TrackedString* error, PatternScratch* patterns);

// A direction menu's vector: 0 +X, 1 +Y, 2 +Z, 3 the custom vector
// normalised (zero when it has no length), fallback for any other value.
math::Vec3f axisDirection(int64_t menu, const math::Vec3f& custom, const math::Vec3f& fallback);

// The rows S, V, F that take the forward direction onto +Z and the up
// direction onto +Y; when they are parallel or zero, the turn from +Z onto F
// reversed.
math::Mat3<float> alignmentFrame(const math::Vec3f& forward, const math::Vec3f& up);

// Each point of group p becomes (S·p, V·p, F·p); equal values are not stored.
void alignPositions(Detail& geometry, const ElementGroup& group, const math::Mat3<float>& frame);

}  // namespace zv::geo::pathdeform
