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
#include <cstddef>
#include <memory>
#include <vector>

#include "geo/meshbool/cgal_mesh.h"
#include "geo/meshbool/counted_points.h"
#include "geo/meshbool/exact_mesh.h"
#include "geo/meshbool/kernel_thread.h"

namespace zv::geo::meshbool {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using Inexact = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vertex = SurfaceMesh::Vertex_index;

// Whether the closed mesh bounds a volume (no self-intersection, outward),
// tested on its double positions with exact predicates only: every position
// of an operand is a float, so nothing is rounded.
bool boundsVolume(SurfaceMesh& sm, const CookStop& stop) {
    if (!CGAL::is_closed(sm)) {
        return false;
    }
    using Points = SurfaceMesh::Property_map<Vertex, Inexact::Point_3>;
    Points points = sm.add_property_map<Vertex, Inexact::Point_3>("v:double").first;
    for (Vertex v : sm.vertices()) {
        checkStretch(stop, static_cast<int64_t>(v.idx()));
        const Kernel::Point_3& p = sm.point(v);
        points[v] = {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
    }
    // The self-intersection test compares the pairs of faces whose boxes
    // meet: the stop is looked at every so many point reads.
    StopCounter reads(stop, kTestsPerLook);
    const auto np =
        PMP::parameters::vertex_point_map(CountedPoints<Points>(points, reads)).geom_traits(Inexact());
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

// An operand's triangles as the exact kernel takes them, and what it makes
// of them; owned by the kernel's thread while it builds.
struct Soup {
    // The points that the triangles use, renumbered in point order, the
    // triangles over them and each triangle's number.
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    std::vector<int> numbers;
    bool pinched = false;
    bool solid = false;
    std::unique_ptr<ExactMesh, ExactMeshDeleter> exact;
    bool bounds = false;  // a solid's exact mesh bounds a volume
};

// The soup of the mesh's first count triangles.
void fillSoup(const Mesh& mesh, size_t count, Soup& soup, const CookStop& stop) {
    const size_t n = mesh.positions.size() / 3;
    std::vector<int> index(n, -1);
    for (size_t i = 0; i < 3 * count; ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        index[static_cast<size_t>(mesh.triangles[i])] = 0;
    }
    for (size_t i = 0; i < n; ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (index[i] == 0) {
            index[i] = static_cast<int>(soup.points.size());
            const double* p = &mesh.positions[3 * i];
            soup.points.emplace_back(p[0], p[1], p[2]);
        }
    }
    soup.faces.resize(count);
    for (size_t t = 0; t < count; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        for (size_t k = 0; k < 3; ++k) {
            soup.faces[t][k] = static_cast<size_t>(index[static_cast<size_t>(mesh.triangles[3 * t + k])]);
        }
    }
    soup.numbers.assign(mesh.triNumbers.begin(),
                        mesh.triNumbers.begin() + static_cast<std::ptrdiff_t>(count));
    soup.pinched = mesh.pinched;
}

// The exact mesh of the soup, and for a solid whether it bounds a volume.
void buildExact(Soup& soup, const Abandon& abandon) {
    // Splits points whose faces form more than one fan; the orientation is
    // already consistent, so no face turns.
    if (soup.pinched) {
        PMP::orient_polygon_soup(soup.points, soup.faces);
        abandon.check();
    }
    auto exact = std::unique_ptr<ExactMesh, ExactMeshDeleter>(new ExactMesh);
    SurfaceMesh& sm = exact->mesh;
    PMP::polygon_soup_to_polygon_mesh(soup.points, soup.faces, sm);
    size_t t = 0;
    for (SurfaceMesh::Face_index f : sm.faces()) {
        exact->numbers[f] = soup.numbers[t++];
    }
    std::vector<Kernel::Point_3>().swap(soup.points);
    std::vector<std::array<size_t, 3>>().swap(soup.faces);
    std::vector<int>().swap(soup.numbers);
    abandon.check();
    PMP::remove_degenerate_faces(sm);
    sm.collect_garbage();
    if (soup.solid) {
        abandon.check();
        soup.bounds = boundsVolume(sm, abandon.stop());
    }
    soup.exact = std::move(exact);
}

// The exact mesh of the mesh's first count triangles over the points they
// use, renumbered in point order, built on the kernel's thread.
std::unique_ptr<ExactMesh, ExactMeshDeleter> exactMesh(const Mesh& mesh, size_t count, bool solid,
                                                       bool& bounds, const CookStop& stop) {
    auto held = std::make_shared<Soup>();
    Soup& soup = *held;
    soup.solid = solid;
    fillSoup(mesh, count, soup, stop);
    const std::shared_ptr<void> kept = runOnKernelThread(
        std::move(held), [&soup](const Abandon& abandon) { buildExact(soup, abandon); }, stop);
    bounds = soup.bounds;
    return std::move(soup.exact);
}

}  // namespace

bool makeExactSolid(Mesh& mesh, const CookStop& stop) {
    bool bounds = false;
    auto exact = exactMesh(mesh, mesh.triNumbers.size(), true, bounds, stop);
    if (!bounds) {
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
    bool bounds = false;
    mesh.impl = exactMesh(mesh, count, false, bounds, stop);
}

}  // namespace zv::geo::meshbool
