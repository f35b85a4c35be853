// GCC 12 reports uninitialised reads inside the exact kernel's inlined
// intersection tests, where no value is read before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include <array>
#include <vector>

#include "geo/meshbool/cgal_mesh.h"
#include "geo/meshbool/exact_mesh.h"

namespace zv::geo::meshbool {

namespace PMP = CGAL::Polygon_mesh_processing;

void ExactMeshDeleter::operator()(ExactMesh* mesh) const noexcept {
    delete mesh;
}

bool makeExactSolid(Mesh& mesh) {
    // The referenced points only, renumbered in point order.
    const size_t n = mesh.positions.size() / 3;
    std::vector<int> index(n, -1);
    for (int v : mesh.triangles) {
        index[static_cast<size_t>(v)] = 0;
    }
    std::vector<Kernel::Point_3> points;
    for (size_t i = 0; i < n; ++i) {
        if (index[i] == 0) {
            index[i] = static_cast<int>(points.size());
            const double* p = &mesh.positions[3 * i];
            points.emplace_back(p[0], p[1], p[2]);
        }
    }
    std::vector<std::array<size_t, 3>> faces(mesh.triNumbers.size());
    for (size_t t = 0; t < faces.size(); ++t) {
        for (size_t k = 0; k < 3; ++k) {
            faces[t][k] = static_cast<size_t>(index[static_cast<size_t>(mesh.triangles[3 * t + k])]);
        }
    }
    // Splits points whose faces form more than one fan; the orientation is
    // already consistent, so no face turns.
    PMP::orient_polygon_soup(points, faces);
    auto exact = std::unique_ptr<ExactMesh, ExactMeshDeleter>(new ExactMesh);
    SurfaceMesh& sm = exact->mesh;
    PMP::polygon_soup_to_polygon_mesh(points, faces, sm);
    size_t t = 0;
    for (SurfaceMesh::Face_index f : sm.faces()) {
        exact->numbers[f] = mesh.triNumbers[t++];
    }
    PMP::remove_degenerate_faces(sm);
    sm.collect_garbage();
    if (!CGAL::is_closed(sm) || PMP::does_self_intersect(sm) || !PMP::does_bound_a_volume(sm)) {
        return false;
    }
    mesh.impl = std::move(exact);
    return true;
}

}  // namespace zv::geo::meshbool
