#pragma once

// The conventions of the lattice generators (grid, sphere, torus, tube):
// connectivity values, the rule that turns one lattice cell into polygons
// and the rotation of their "r" parameter.

#include <cstdint>

#include "core/math/vec3.h"

namespace zv::geo::generators {

// Values of the "surftype" menu. 0 to 2 make polylines, 3 to 6 faces.
enum Connectivity : int32_t {
    kConnectRows = 0,
    kConnectCols = 1,
    kConnectRowCol = 2,
    kConnectTriangles = 3,
    kConnectQuads = 4,
    kConnectAltTriangles = 5,
    kConnectRevTriangles = 6,
};

// The largest point or vertex count a lattice generator builds: element
// counts are 32-bit wherever the geometry is read back.
inline constexpr int64_t kMaxLatticeElements = INT32_MAX;

// An integer parameter reading (already truncated and saturated to 64 bits)
// saturated to the 32-bit range of the generators' counts.
constexpr int32_t saturateToInt32(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// A "surftype" reading limited to 0 .. 6.
int32_t clampConnectivity(int64_t value);

constexpr bool isLineConnectivity(int32_t surftype) {
    return static_cast<uint32_t>(surftype) < 3u;
}

// A cell between rows r, r + 1 and columns c, c + 1 has the corners
// 0 = p00 (r, c), 1 = p01 (r, c + 1), 2 = p10 (r + 1, c), 3 = p11 (r + 1, c + 1).
// In a face mode it becomes one quadrilateral or two triangles, whose
// vertices follow each other; for "alttriangles" the cut depends on whether
// r + c is odd.
constexpr int32_t cellVertexCount(int32_t surftype) {
    return surftype == kConnectQuads ? 4 : 6;
}
constexpr int32_t cellPrimCount(int32_t surftype) {
    return surftype == kConnectQuads ? 1 : 2;
}
constexpr int32_t cellPrimVertexCount(int32_t surftype) {
    return surftype == kConnectQuads ? 4 : 3;
}
// The corner (0 .. 3) used by vertex k (0 .. cellVertexCount - 1) of the cell.
int32_t cellVertexCorner(int32_t surftype, bool oddCell, int32_t k);

// The rotation of an "r" parameter: degrees about X, then Y, then Z
// (R = Rz Ry Rx), sines and cosines taken in double and applied in float.
class LatticeRotation {
public:
    explicit LatticeRotation(const math::Vec3<float>& degrees);
    math::Vec3<float> apply(const math::Vec3<float>& v) const;

private:
    float sx_, cx_, sy_, cy_, sz_, cz_;
};

}  // namespace zv::geo::generators
