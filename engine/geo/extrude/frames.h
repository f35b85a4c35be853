#pragma once

// Cluster frames and front placement: front positions, the centres before
// and after extrusion, a frame per cluster (from a local-axis attribute or
// the minimum-area rectangle of its boundary), the twist and the front
// transform of the front points, and the pivot and total rotation that the
// division rings follow.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

// Gathers the side texture attributes (s.uvAttribs; the front's centre
// scales their coordinates) and places each cluster's front.
void placeFronts(const Detail& input, const FaceSettings& settings, CookScratch& s);

// The direction in the plane (x, y) of the smallest-area rectangle around
// points, which it sorts and deduplicates; fallback when fewer than three
// distinct points or no usable hull edge remain. hull is working storage.
// Throws CookError kCookInterrupted once a stop is requested.
math::Vec3d minimumRectangleDirection(TrackedVector<math::Vec3d>& points, const math::Vec3d& fallback,
                                      TrackedVector<math::Vec3d>& hull, const CookStop& stop = {});

}  // namespace zv::geo::extrude
