#pragma once

#include "core/math/vec3.h"

namespace zv::math {

// Parameter t in [0, 1] of the point a + t(b - a) closest to p; 0 for a
// segment of zero length.
double closestOnSegment(const Vec3<double>& p, const Vec3<double>& a, const Vec3<double>& b);

// Barycentric weights of the point u·a + v·b + w·c of the triangle closest to
// p; a triangle collapsed to one point gives (1, 0, 0).
void closestOnTriangle(const Vec3<double>& p, const Vec3<double>& a, const Vec3<double>& b,
                       const Vec3<double>& c, double& u, double& v, double& w);

}  // namespace zv::math
