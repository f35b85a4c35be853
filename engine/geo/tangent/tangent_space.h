#pragma once

// Per-corner tangents and bitangent signs of a triangle and quad mesh in the
// tangent-space convention that normal maps are baked and read in.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo {

struct TangentSpaceInput {
    // Face f owns corners faceStarts[f] to faceStarts[f + 1] - 1; the last
    // entry is the corner count.
    const TrackedVector<int32_t>& faceStarts;
    const TrackedVector<math::Vec3<float>>& positions;
    const TrackedVector<math::Vec3<float>>& normals;  // unit length
    // u and v in the first two components.
    const TrackedVector<math::Vec3<float>>& texCoords;
};

// Sizes both outputs to the corner count with tangent (1, 0, 0) and sign 1,
// then fills them. False for a face of more than 4 corners, per-corner lists
// shorter than the corner count, or a failed generation; corners the
// generator does not reach keep the defaults.
bool mikkTangents(const TangentSpaceInput& input, TrackedVector<math::Vec3<float>>& tangents,
                  TrackedVector<float>& signs);

}  // namespace zv::geo
