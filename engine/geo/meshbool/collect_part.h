#pragma once

// Appends one Boolean part's polygons, corners, points and seams to a Result.

#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/operand.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {

void collectPart(const Mesh& a, const Mesh& b, const ResultMesh& mesh, int partIndex, Part part,
                 const Options& options, Result& result);

}  // namespace zv::geo::meshbool
