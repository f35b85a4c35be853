#pragma once

// The page loops of the peak operator: points pushed along a direction per
// point, and computed point normals copied into existing normal attributes.

#include <cstdint>

#include "core/attribute.h"
#include "core/bit_array.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::deform {

struct PeakDisplacement {
    // Points to move; null moves every point.
    const BitArray* selection = nullptr;
    // Three floats per point used as the directions; null reads direction.
    const float* normals = nullptr;
    // A float or double point attribute of three or more components.
    const Attribute* direction = nullptr;
    // Unit directions from the attribute (computed normals are used as they are).
    bool normalize = false;
    double amount = 0;
    // Component 0 scales the amount per point; null leaves it unscaled.
    const Attribute* mask = nullptr;
};

// P += direction * amount * mask for the selected points. Every page of "P"
// is made private and "P" gets a new data id, even when nothing moves.
void displacePoints(Detail& d, const PeakDisplacement& s);

// Components 0 to 2 of every point of n (a numeric point attribute) take the
// point's normal, integers truncated toward zero.
void writePointNormals(Attribute& n, const TrackedVector<float>& normals);
// Components 0 to 2 of every vertex of n take the normal of its point.
void writeVertexNormals(const Detail& d, Attribute& n, const TrackedVector<float>& normals);

}  // namespace zv::geo::deform
