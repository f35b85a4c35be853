/*
 * Picks the cusp angle for normals made ahead of the cut: recomputing wins over everything, and
 * otherwise normals are made only when interior normals are wanted and the exterior choice or a
 * missing N calls for them.
 */
#include "geo/fracture/normals_choice.h"

namespace zv::geo::fracture {

std::optional<double> cuspAngleBeforeCutting(ExteriorNormals exterior, bool interiorNormals, bool hasN,
                                             double exteriorCuspAngle) {
    if (exterior == ExteriorNormals::Recompute) {
        return exteriorCuspAngle;
    }
    if (!interiorNormals) {
        return std::nullopt;
    }
    if (exterior == ExteriorNormals::None) {
        return 180.0;
    }
    return hasN ? std::nullopt : std::optional<double>(exteriorCuspAngle);
}

}  // namespace zv::geo::fracture
