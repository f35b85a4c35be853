#pragma once
// The capture coordinate of a path deform's points along the forward axis,
// shared by the points of each rigid piece so that the piece moves along its
// curve as a whole.
#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// captureZ := z of "P" for every point.
void captureCoordinates(PathDeformScratch& s);

// Rigid pieces from the rigid group: the patches of rigid primitives that
// share edges. groupType 0 primitives, 1 points, 2 edges, 3 vertices
// (clamped). pointInRigidGroup receives the points of the group. False, with
// the message in error, when the pattern is rejected.
bool rigidByGroup(PathDeformScratch& s, std::string_view pattern, int64_t groupType, TrackedString* error,
                  PatternScratch* patterns, TrackedVector<uint8_t>& pointInRigidGroup,
                  const CookStop& stop = {});

// Rigid pieces from the values of a point attribute, else of a primitive
// attribute. False when neither exists.
bool rigidByPieceAttribute(PathDeformScratch& s, std::string_view attrib, const CookStop& stop = {});

// Both look at the stop along their loops and sorts.

}  // namespace zv::geo::pathdeform
