#pragma once

// The exact mesh type; included only by the two files that run the exact
// kernel.

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using FaceNumbers = SurfaceMesh::Property_map<SurfaceMesh::Face_index, int>;

// Each face carries the operand triangle number it was cut from.
struct ExactMesh {
    SurfaceMesh mesh;
    FaceNumbers numbers;

    ExactMesh() : numbers(mesh.add_property_map<SurfaceMesh::Face_index, int>("f:number", -1).first) {}
    ExactMesh(const ExactMesh&) = delete;
    ExactMesh& operator=(const ExactMesh&) = delete;
};

}  // namespace zv::geo::meshbool
