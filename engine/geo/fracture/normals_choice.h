#pragma once

// Whether the geometry to fracture gets vertex normals before it is cut, and
// at which cusp angle.

#include <optional>

namespace zv::geo::fracture {

enum class ExteriorNormals { Preserve = 0, Recompute = 1, None = 2 };

// hasN: the geometry has a vertex or point "N" of any storage.
std::optional<double> cuspAngleBeforeCutting(ExteriorNormals exterior, bool interiorNormals, bool hasN,
                                             double exteriorCuspAngle);

}  // namespace zv::geo::fracture
