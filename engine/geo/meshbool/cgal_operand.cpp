// GCC 12 reports uninitialised reads inside the exact kernel's inlined
// intersection tests, where no value is read before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include <array>
#include <vector>

#include "geo/meshbool/cgal_mesh.h"
#include "geo/meshbool/counted_points.h"
#include "geo/meshbool/exact_mesh.h"

namespace zv::geo::meshbool {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using Inexact = CGAL::Exact_predicates_inexact_constructions_kernel;

// Whether the closed mesh bounds a volume (no self-intersection, outward),
// tested on its double positions with exact predicates only: every position
// of an operand is a float, so nothing is rounded.
bool boundsVolume(SurfaceMesh& sm, const CookStop& stop) {
    if (!CGAL::is_closed(sm)) {
        return false;
    }
    using Points = SurfaceMesh::Property_map<SurfaceMesh::Vertex_index, Inexact::Point_3>;
    Points points = sm.add_property_map<SurfaceMesh::Vertex_index, Inexact::Point_3>("v:double").first;
    for (SurfaceMesh::Vertex_index v : sm.vertices()) {
        const Kernel::Point_3& p = sm.point(v);
        points[v] = {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
    }
    // The self-intersection test compares the pairs of faces whose boxes
    // meet: the stop is looked at every so many point reads.
    ReadCounter<CookStop> reads(stop);
    const auto np =
        PMP::parameters::vertex_point_map(CountedPoints<Points, ReadCounter<CookStop>>(points, reads))
            .geom_traits(Inexact());
    bool bounds = !PMP::does_self_intersect(sm, np);
    stop.check();
    bounds = bounds && PMP::does_bound_a_volume(sm, np);
    sm.remove_property_map(points);
    return bounds;
}

}  // namespace

void ExactMeshDeleter::operator()(ExactMesh* mesh) const noexcept {
    delete mesh;
}

namespace {

// The exact mesh of the first count triangles over the points they use,
// renumbered in point order.
std::unique_ptr<ExactMesh, ExactMeshDeleter> exactMesh(const Mesh& mesh, size_t count, const CookStop& stop) {
    const size_t n = mesh.positions.size() / 3;
    std::vector<int> index(n, -1);
    for (size_t i = 0; i < 3 * count; ++i) {
        index[static_cast<size_t>(mesh.triangles[i])] = 0;
    }
    std::vector<Kernel::Point_3> points;
    for (size_t i = 0; i < n; ++i) {
        if (index[i] == 0) {
            index[i] = static_cast<int>(points.size());
            const double* p = &mesh.positions[3 * i];
            points.emplace_back(p[0], p[1], p[2]);
        }
    }
    std::vector<std::array<size_t, 3>> faces(count);
    for (size_t t = 0; t < count; ++t) {
        for (size_t k = 0; k < 3; ++k) {
            faces[t][k] = static_cast<size_t>(index[static_cast<size_t>(mesh.triangles[3 * t + k])]);
        }
    }
    // Splits points whose faces form more than one fan; the orientation is
    // already consistent, so no face turns.
    if (mesh.pinched) {
        PMP::orient_polygon_soup(points, faces);
        stop.check();
    }
    auto exact = std::unique_ptr<ExactMesh, ExactMeshDeleter>(new ExactMesh);
    SurfaceMesh& sm = exact->mesh;
    PMP::polygon_soup_to_polygon_mesh(points, faces, sm);
    size_t t = 0;
    for (SurfaceMesh::Face_index f : sm.faces()) {
        exact->numbers[f] = mesh.triNumbers[t++];
    }
    stop.check();
    PMP::remove_degenerate_faces(sm);
    sm.collect_garbage();
    return exact;
}

}  // namespace

bool makeExactSolid(Mesh& mesh, const CookStop& stop) {
    auto exact = exactMesh(mesh, mesh.triNumbers.size(), stop);
    stop.check();
    if (!boundsVolume(exact->mesh, stop)) {
        return false;
    }
    mesh.impl = std::move(exact);
    return true;
}

void makeExactSurface(Mesh& mesh, const CookStop& stop) {
    // The shell lists its front triangles first.
    const int front = static_cast<int>(mesh.triPrims.size());
    size_t count = 0;
    while (count < mesh.triNumbers.size() && mesh.triNumbers[count] >= mesh.triOffset &&
           mesh.triNumbers[count] < mesh.triOffset + front) {
        ++count;
    }
    mesh.impl = exactMesh(mesh, count, stop);
}

}  // namespace zv::geo::meshbool
