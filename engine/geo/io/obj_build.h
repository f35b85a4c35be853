#pragma once

// The build phase of the OBJ reader: the parsed lists replace the contents
// of the container.

#include "core/detail.h"
#include "geo/io/obj_data.h"

namespace zv::geo::io {

// Retires every attribute but "P" and every group, then writes points,
// vertices, polygons, "Cd", "uv" and "N" with page-parallel loops. The
// indices of data must have been checked.
void buildObjDetail(Detail& detail, ObjData& data);

}  // namespace zv::geo::io
