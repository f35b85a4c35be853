#pragma once

// Per-corner quantities of the normal computations.

#include <cstdint>

#include "core/math/vec3.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_topology.h"

namespace zv::geo::normals {

// A corner at point P with its neighbours in the polygon's vertex order.
struct CornerFrame {
    int64_t prevPoint = 0;
    int64_t nextPoint = 0;
    // Radians between the edges towards the neighbours; 0 for a corner whose
    // edges both vanish.
    double angle = 0.0;
    // The unit normal of the corner's own plane, on the face normal's side;
    // the face normal for a corner whose sine squared is at most 1e-6.
    math::Vec3<double> normal;
};

CornerFrame cornerFrame(const Topology& topo, const PointCorner& corner);

// What the corner adds to a normal sum under the weighting (0 to 3; any
// other value acts as 1).
math::Vec3<double> contribution(const Topology& topo, const PointCorner& corner, int weighting);

}  // namespace zv::geo::normals
