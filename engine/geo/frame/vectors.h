#pragma once
// Small vector functions of the curve frames.
#include "core/math/vec3.h"

namespace zv::frame {

// a / |a|, or a itself when |a|^2 is 0.
math::Vec3d unit(const math::Vec3d& a);

// A unit vector perpendicular to v, from the axis of v's smallest
// component; the zero vector gives that axis, (0, 1, 0).
math::Vec3d arbitraryPerp(const math::Vec3d& v);

// v without its component along the unit n, made unit; arbitraryPerp(n)
// when almost nothing is left.
math::Vec3d perpendicularTo(const math::Vec3d& v, const math::Vec3d& n);

// u carried by the smallest rotation that takes the unit a onto the unit b
// (two reflections); unchanged when a and b are opposite.
math::Vec3d transportUp(const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& u);

}  // namespace zv::frame
