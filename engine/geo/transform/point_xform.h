#pragma once
// Per-point transforms from the point attributes "N" (else "v"), "up",
// "trans", "pscale", "scale", "rot", "orient", "pivot" and "transform".
// Row vectors: a point x maps to x * M + t.
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"

namespace zv::geo {

// The 3x3 linear part row by row, then the translation.
struct PointXform {
    double m[12] = {};
};

// Non-owning references to the transform attributes of one container's
// points, null when absent, of string storage or too short. Valid while the
// container's point attribute set is unchanged.
struct PointXformAttribs {
    const Attribute* direction = nullptr;
    const Attribute* up = nullptr;
    const Attribute* trans = nullptr;
    const Attribute* pscale = nullptr;
    const Attribute* scale = nullptr;
    const Attribute* rot = nullptr;
    const Attribute* orient = nullptr;
    const Attribute* pivot = nullptr;
    const Attribute* transform3 = nullptr;
    const Attribute* transform4 = nullptr;
    // Only the rotation of a transform matrix is taken.
    bool rigid = false;

    // The transform of point i at position; fallbackDirections (3 doubles
    // per point, or null) supplies the direction when there is none.
    void transformOf(const double* fallbackDirections, int64_t point, const double* position,
                     PointXform& out) const;
};

PointXformAttribs findPointXformAttribs(const Detail& d);

}  // namespace zv::geo
