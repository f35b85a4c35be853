#pragma once

// Where the circle generator puts planar coordinates: the axis plane, the
// winding, the rotation and uniform scale M = Rz Ry Rx scale (in float) and
// the centre, which is neither rotated nor scaled.

#include <cstdint>

#include "core/math/vec3.h"
#include "geo/generators/circle.h"

namespace zv::geo::generators {

class CirclePlane {
public:
    explicit CirclePlane(const CircleShape& p);

    // The world position of planar (a, b): mapped into the plane in double,
    // rounded to float and placed in float.
    math::Vec3<float> point(double a, double b) const;

private:
    float m_[3][3];
    float center_[3];
    int32_t orient_;
    bool reverse_;
};

}  // namespace zv::geo::generators
