#pragma once

#include "core/math/vec3.h"

namespace zv::math {

// Bilinear patch of corners p0, p1, p2, p3:
// P(u, v) = p0(1-u)(1-v) + p1(1-u)v + p2·uv + p3·u(1-v), so the corners sit
// at (0, 0), (0, 1), (1, 1) and (1, 0).
Vec3<double> bilinearPoint(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                           const Vec3<double>& p3, double u, double v);

// The squared distance from p to the closest point P(u, v) of the patch, with
// (u, v) written: Gauss-Newton from the better of the two triangle starts.
// Without convergence inside the patch it takes the closest point on the four
// edges, or the last iterate when that lies in the patch and is closer.
double closestOnBilinear(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                         const Vec3<double>& p3, const Vec3<double>& p, double& u, double& v);

// Hits of the ray o + t·d with the patch (t in units of d; hits behind the
// origin count too), with u and v accepted within eps of [0, 1] and clamped.
// Returns the number of hits (0, 1 or 2), written to t[k], u[k], v[k].
int intersectBilinear(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                      const Vec3<double>& p3, const Vec3<double>& o, const Vec3<double>& d, double eps,
                      double t[2], double u[2], double v[2]);

}  // namespace zv::math
