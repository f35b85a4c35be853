/*
 * Supplies the lattice generators with the split of a cell into polygon corners and with a
 * rotation whose sines and cosines are prepared once and then applied per vector.
 */
#include "geo/generators/lattice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::geo::generators {

int32_t clampConnectivity(int64_t value) {
    // Limited while still 64 bits wide, so that a large value cannot wrap into the valid range.
    return static_cast<int32_t>(std::clamp<int64_t>(value, kConnectRows, kConnectRevTriangles));
}

// The plain triangles cut the cell from corner 0 to 3, the reversed ones from 1 to 2. Alternating
// mode picks by parity: k = 2 is corner 3 in an even cell and 2 in an odd one.
int32_t cellVertexCorner(int32_t surftype, bool oddCell, int32_t k) {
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
    sinCos(degrees.x, sx_, cx_);
    sinCos(degrees.y, sy_, cy_);
    sinCos(degrees.z, sz_, cz_);
}

math::Vec3<float> LatticeRotation::apply(const math::Vec3<float>& v) const {
    // The X turn feeds the Y turn, and that the Z turn; the order cannot be swapped.
    const float y1 = v.y * cx_ - v.z * sx_;
    const float z1 = v.y * sx_ + v.z * cx_;
    const float x2 = v.x * cy_ + z1 * sy_;
    const float z2 = -v.x * sy_ + z1 * cy_;
    return {x2 * cz_ - y1 * sz_, x2 * sz_ + y1 * cz_, z2};
}

}  // namespace zv::geo::generators
