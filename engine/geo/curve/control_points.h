#pragma once

// The control points of one curve as read from a container: positions from
// "P" widened to double and weights from the point attribute "Pw".

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/curve/basis.h"

namespace zv::geo::curve {

struct ControlPoints {
    TrackedVector<math::Vec3d> points;
    // 1 unless the container has a numeric point attribute "Pw".
    TrackedVector<double> weights;
    // Some weight differs from 1 (a NaN weight counts).
    bool rational = false;
};

// The basis.count control points of a curve whose basis basisOf read from d.
void controlPoints(const Detail& d, const Basis& basis, ControlPoints& out);

}  // namespace zv::geo::curve
