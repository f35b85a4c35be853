#pragma once

// Barycentric weights of a point in a triangle with exact zeros and ones
// within a tolerance.

namespace zv::geo::meshbool {

// Exactly 1 for a corner within tolerance of p (others 0); (1, 0, 0) for a
// triangle whose longest edge is shorter than the tolerance; interpolation
// along the longest edge for a needle; otherwise the sub-triangle weights,
// each exactly 0 when p lies within the tolerance of the opposite edge.
void barycentric(const double p[3], const double* const corners[3], double tolerance, double weights[3]);

}  // namespace zv::geo::meshbool
