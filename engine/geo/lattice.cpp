/*
 * Gives lattice generators their cell layout and orientation: it limits the connectivity choice,
 * maps a polygon vertex of a cell to one of its four corners, and rotates points by angles in
 * degrees.
 */
#include "geo/lattice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::geo {

int32_t clampConnectivity(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, kConnectRows, kConnectRevTriangles));
}

int32_t cellVertexCorner(int32_t surftype, bool oddCell, int32_t k) {
    // All three tables keep the winding 0, 1, 3, 2. The plain triangles share the diagonal 0-3 and
    // the reversed ones 1-2; alternating cells switch between them.
    static constexpr int32_t quads[4] = {0, 1, 3, 2};
    static constexpr int32_t triangles[6] = {0, 1, 3, 0, 3, 2};
    static constexpr int32_t reversed[6] = {0, 1, 2, 1, 3, 2};
    if (surftype == kConnectQuads) {
        return quads[k];
    }
    const bool reverse = surftype == kConnectRevTriangles || (surftype == kConnectAltTriangles && oddCell);
    return reverse ? reversed[k] : triangles[k];
}

namespace {

void sinCos(float degrees, float& s, float& c) {
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    s = static_cast<float>(std::sin(radians));
    c = static_cast<float>(std::cos(radians));
}

}  // namespace

LatticeRotation::LatticeRotation(const math::Vec3<float>& degrees) {
    sinCos(degrees.x, sx, cx);
    sinCos(degrees.y, sy, cy);
    sinCos(degrees.z, sz, cz);
}

math::Vec3<float> LatticeRotation::apply(const math::Vec3<float>& v) const {
    // Turns about x, then y, then z: degrees (0, 0, 90) take (1, 0, 0) to (0, 1, 0), up to
    // rounding.
    const float y1 = v.y * cx - v.z * sx;
    const float z1 = v.y * sx + v.z * cx;
    const float x2 = v.x * cy + z1 * sy;
    const float z2 = -v.x * sy + z1 * cy;
    return {x2 * cz - y1 * sz, x2 * sz + y1 * cz, z2};
}

}  // namespace zv::geo
