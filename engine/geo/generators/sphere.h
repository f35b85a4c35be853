#pragma once

// The sphere lattices: a geodesic sphere ("poly") or a latitude-longitude
// mesh ("polymesh") oriented along an axis, scaled per axis and uniformly,
// rotated and centred; and the bounding sphere that fits one around a
// geometry.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/generators/geodesic.h"

namespace zv::geo::generators {

struct SphereShape {
    // 0 geodesic, 1 latitude-longitude mesh.
    int32_t type = 1;
    int32_t surftype = 4;
    // The pole axis: 0 X, 1 Y, 2 Z.
    int32_t orient = 1;
    int32_t rows = 13;
    int32_t cols = 24;
    int32_t freq = 2;
    bool upole = false;
    bool triangularpoles = true;
    float rad[3] = {1, 1, 1};
    float t[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
    float scale = 1;
};

// A sphere around the points that the primitives of geometry use (all its
// points when it has no primitives): with `accurate` grown from the widest
// pair of axis extremes, else from the last point. Looks at the current stop
// along the points.
void boundingSphere(const Detail& geometry, bool accurate, math::Vec3<float>& centre, float& radius);

// "Too many points." or "Too many vertices." when the sphere would exceed
// kMaxLatticeElements; null otherwise.
const char* sphereSizeError(const SphereShape& p);

// Builds spheres, keeping the geodesic lattice and the mesh's sines and
// cosines between builds.
class SphereBuilder {
public:
    // Builds the sphere into out. With `last`, the shape that out was built
    // with and that nothing changed since, only the stages whose values
    // differ are rebuilt (a move of a finite centre only translates). Looks
    // at the current stop along every pass.
    void build(Detail& out, const SphereShape& p, const SphereShape* last);

private:
    void buildTopology(Detail& d, const SphereShape& p, const CookStop& stop);
    void buildPositions(Detail& d, const SphereShape& p, const CookStop& stop);

    GeodesicLattice lattice_;
    TrackedVector<float> rowSin_, rowCos_, colSin_, colCos_;
};

}  // namespace zv::geo::generators
