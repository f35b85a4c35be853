#pragma once

// The clipping plane, the signed distance to it and the signed distances of
// every input point.

#include <cstdint>

#include "core/attribute.h"
#include "core/memory_tracker.h"

namespace zv::geo::clip {

// Inputs at or past either bound are refused: vertex records of a cut may
// number four times the input's vertices, and points, vertices and
// primitives are numbered in 32 bits.
inline constexpr int64_t kMaxClipVertices = 536870911;
inline constexpr int64_t kMaxClipPoints = 2147483647;
inline constexpr int64_t kMaxClipPrimitives = 2147483647;

struct ClipPlane {
    double normal[3] = {1, 0, 0};
    double origin[3] = {0, 0, 0};
    double offset = 0;

    // Above the plane when positive; evaluated in this order, in double.
    double distance(double x, double y, double z) const {
        const double d = ((x - origin[0]) * normal[0] - offset) + (y - origin[1]) * normal[1];
        return d + (z - origin[2]) * normal[2];
    }
};

// The plane through origin, moved by offset along the unit direction of
// dir. False, with the plane unchanged, when the sum of the squares of dir
// is zero or not finite.
bool makeClipPlane(const float dir[3], const float origin[3], float offset, ClipPlane& plane);

// distances is sized to the attribute's element count; element i gets the
// distance of components 0 to 2 of attribute (at least three numeric
// components), or 0 when its magnitude is at most tolerance. Page-parallel.
void computeClipDistances(const Attribute& attribute, const ClipPlane& plane, double tolerance,
                          TrackedVector<double>& distances);

}  // namespace zv::geo::clip
