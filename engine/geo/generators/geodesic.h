#pragma once

// The geodesic sphere lattice: a regular icosahedron whose twenty faces are
// divided into f^2 triangles each, the lattice points placed on the unit
// sphere. Corner and edge points shared between faces are numbered once.
//
// Position (m, k) of a face (A, B, C), rows m = 0 .. f and k = 0 .. m, has
// the barycentric coordinates k / f towards A, (m - k) / f towards B and
// (f - m) / f towards C: row 0 is corner C, row f runs from B to A.

#include <array>
#include <cstdint>

#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::generators {

// The twelve unit vertices of the icosahedron (0 and 11 the poles on -Z
// and +Z) and its twenty faces, each wound clockwise seen from outside.
const std::array<math::Vec3<double>, 12>& icosaVertices();
const std::array<std::array<int32_t, 3>, 20>& icosaFaces();

class GeodesicLattice {
public:
    // 10 f^2 + 2; saturates at the 64-bit maximum where that overflows.
    static int64_t pointCount(int32_t f);
    // 20 f^2, saturating as pointCount does.
    static int64_t triangleCount(int32_t f);

    // Builds the lattice of frequency f >= 1; nothing when it is held already.
    // Looks at the stop along the lattice's rows.
    void build(int32_t f, const CookStop& stop = {});
    // 0 while none was built.
    int32_t frequency() const { return latticeFreq_; }
    // The three point numbers of triangle t, wound clockwise seen from outside.
    void triPoints(int64_t t, int64_t out[3]) const;
    // The unit position of a point.
    math::Vec3<float> unit(int64_t point) const {
        const float* u = latticeUnit_.data() + 3 * point;
        return {u[0], u[1], u[2]};
    }
    // The point number at position (m, k) of a face.
    int64_t index(int32_t face, int64_t m, int64_t k) const;

private:
    int32_t latticeFreq_ = 0;
    TrackedVector<int64_t> latticeIndex_;
    TrackedVector<float> latticeUnit_;
};

}  // namespace zv::geo::generators
