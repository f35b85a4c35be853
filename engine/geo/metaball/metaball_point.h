#pragma once

// One metaball as a geometry: a single point in the group "metaball"
// carrying the transform, weight, kernel and exponents that readBall reads.

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::metaball {

struct MetaballShape {
    // The radii are scaled so that the ball's own field is 1 at them; the
    // weight must then lie outside [-1, 1].
    bool threshold = false;
    double weight = 2;
    TrackedString kernelName = "wyvill";
    math::Vec3d radii{1, 1, 1};
    math::Vec3d center{0, 0, 0};
    // Degrees about x, then y, then z.
    math::Vec3d angles{0, 0, 0};
    double expXY = 1;
    double expZ = 1;
};

// out becomes the ball's point.
void buildMetaball(geo::Detail& out, const MetaballShape& shape);

}  // namespace zv::metaball
