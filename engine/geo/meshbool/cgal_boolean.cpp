// GCC 12 reports uninitialised reads inside the exact kernel's inlined
// intersection tests, where no value is read before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Polygon_mesh_processing/corefinement.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "geo/meshbool/cgal_mesh.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using Face = SurfaceMesh::Face_index;

// Hands every split or copied face the operand triangle number of its source.
class NumberVisitor : public PMP::Corefinement::Default_visitor<SurfaceMesh> {
public:
    void add(ExactMesh& m) { meshes_.push_back(&m); }

    void before_subface_creations(Face old, SurfaceMesh& tm) { current_ = numbers(tm)[old]; }
    void after_subface_created(Face created, SurfaceMesh& tm) { numbers(tm)[created] = current_; }
    void after_face_copy(Face old, const SurfaceMesh& source, Face copy, SurfaceMesh& target) {
        numbers(target)[copy] = numbers(source)[old];
    }

private:
    FaceNumbers& numbers(const SurfaceMesh& tm) {
        for (ExactMesh* m : meshes_) {
            if (&m->mesh == &tm) {
                return m->numbers;
            }
        }
        throw std::logic_error("face numbers of an unknown mesh");
    }

    std::vector<ExactMesh*> meshes_;
    int current_ = -1;
};

void readResult(ExactMesh& exact, double tolerance, ResultMesh& out) {
    SurfaceMesh& sm = exact.mesh;
    sm.collect_garbage();
    const size_t vertices = sm.number_of_vertices();
    const size_t faces = sm.number_of_faces();
    out.positions.resize(3 * vertices);
    double m = 0;
    bool finite = true;
    for (SurfaceMesh::Vertex_index v : sm.vertices()) {
        const Kernel::Point_3& p = sm.point(v);
        const double xyz[3] = {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
        for (int c = 0; c < 3; ++c) {
            out.positions[3 * static_cast<size_t>(v) + c] = xyz[c];
            finite = finite && std::isfinite(xyz[c]);
            m = std::max(m, std::abs(xyz[c]));
        }
    }
    out.epsilon = std::max(tolerance, m * 1.1920928955078125e-7);
    out.startVertex.resize(3 * faces);
    out.pairedHalfedge.resize(3 * faces);
    out.triNumbers.resize(faces);
    std::vector<int> slot(sm.number_of_halfedges(), -1);
    for (Face f : sm.faces()) {
        const size_t t = static_cast<size_t>(f);
        SurfaceMesh::Halfedge_index h = sm.halfedge(f);
        for (size_t k = 0; k < 3; ++k) {
            slot[static_cast<size_t>(h)] = static_cast<int>(3 * t + k);
            out.startVertex[3 * t + k] = static_cast<int>(sm.source(h));
            h = sm.next(h);
        }
        if (h != sm.halfedge(f)) {
            out.status = 2;
            return;
        }
        out.triNumbers[t] = exact.numbers[f];
    }
    for (Face f : sm.faces()) {
        SurfaceMesh::Halfedge_index h = sm.halfedge(f);
        for (size_t k = 0; k < 3; ++k) {
            const int paired = slot[static_cast<size_t>(sm.opposite(h))];
            if (paired < 0) {
                out.status = 2;
                return;
            }
            out.pairedHalfedge[static_cast<size_t>(slot[static_cast<size_t>(h)])] = paired;
            h = sm.next(h);
        }
    }
    if (!finite) {
        out.status = 1;
    }
}

}  // namespace

void solidParts(Mesh& a, Mesh& b, const std::array<bool, 4>& wanted, std::array<ResultMesh, 4>& parts) {
    const double tolerance = std::max(a.tolerance, b.tolerance);
    if (!a.impl || !b.impl) {
        // Nothing to cut: the union and each operand minus the other are that operand.
        const std::array<ExactMesh*, 4> whole = {a.impl ? a.impl.get() : b.impl.get(), nullptr, a.impl.get(),
                                                 b.impl.get()};
        for (size_t p = 0; p < 4; ++p) {
            if (wanted[p] && whole[p]) {
                readResult(*whole[p], tolerance, parts[p]);
            }
        }
        return;
    }
    ExactMesh& ea = *a.impl;
    ExactMesh& eb = *b.impl;
    std::array<ExactMesh, 4> outputs;
    NumberVisitor visitor;
    visitor.add(ea);
    visitor.add(eb);
    std::array<boost::optional<SurfaceMesh*>, 4> targets;
    for (size_t p = 0; p < 4; ++p) {
        if (wanted[p]) {
            visitor.add(outputs[p]);
            targets[p] = &outputs[p].mesh;
        }
    }
    // Part order: union, intersection, A minus B, B minus A, as the kernel's.
    const std::array<bool, 4> built = PMP::corefine_and_compute_boolean_operations(
        ea.mesh, eb.mesh, targets, PMP::parameters::visitor(visitor));
    for (size_t p = 0; p < 4; ++p) {
        if (!wanted[p]) {
            continue;
        }
        if (!built[p]) {
            parts[p].status = 2;
            continue;
        }
        readResult(outputs[p], tolerance, parts[p]);
    }
}

}  // namespace zv::geo::meshbool
