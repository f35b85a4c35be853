#pragma once

// The order of an exact mesh's faces and vertices as the Boolean hands them
// on; included only by the file that runs the exact kernel.

#include <algorithm>
#include <utility>
#include <vector>

#include "core/cook_stop_work.h"
#include "geo/meshbool/cgal_mesh.h"

namespace zv::geo::meshbool {

// A point's coordinates rounded from its exact value, zeros without a sign.
// The kernel refines a point's approximation once a predicate has needed its
// exact value, and the sign of a zero bound follows how it was computed, so
// the approximation as found depends on which tests ran before.
inline void roundedPoint(const Kernel::Point_3& p, double* out) {
    const auto& approximate = CGAL::approx(p);
    bool tight = true;
    for (int c = 0; c < 3; ++c) {
        tight = tight && approximate[c].inf() == approximate[c].sup();
    }
    for (int c = 0; c < 3; ++c) {
        double x = approximate[c].inf();
        if (!tight) {
            const std::pair<double, double> rounded = CGAL::to_interval(CGAL::exact(p)[c]);
            x = (rounded.first + rounded.second) / 2;
        }
        out[c] = x == 0 ? 0.0 : x;
    }
}

// A numbering of a mesh's faces and vertices that depends on its geometry
// and face numbers alone, not on the order in which the kernel built them
// (which follows addresses): faces by number, then by their corners, each
// face from its least corner; vertices in order of first use, unused ones
// last. Points compare by their rounded coordinates (x, then y, then z),
// and exactly where those are equal. The mesh holds no garbage. The stop is
// looked at every so many points, faces and comparisons.
class CanonicalOrder {
    using Face = SurfaceMesh::Face_index;
    using Vertex = SurfaceMesh::Vertex_index;
    using Halfedge = SurfaceMesh::Halfedge_index;

public:
    CanonicalOrder(const ExactMesh& exact, const CookStop& stop) : mesh_(exact.mesh) {
        const SurfaceMesh& m = mesh_;
        positions_.resize(3 * m.number_of_vertices());
        // A point the kernel constructed may need its exact value.
        StopCounter reads(stop, kTestsPerLook);
        for (Vertex v : m.vertices()) {
            reads.add(1);
            roundedPoint(m.point(v), &positions_[3 * static_cast<size_t>(v)]);
        }
        struct Entry {
            int number;
            Halfedge first;
        };
        std::vector<Entry> entries;
        entries.reserve(m.number_of_faces());
        for (Face f : m.faces()) {
            checkStretch(stop, static_cast<int64_t>(f.idx()));
            Halfedge first = m.halfedge(f);
            for (Halfedge h : m.halfedges_around_face(m.halfedge(f))) {
                if (compare(m.source(h), m.source(first)) < 0) {
                    first = h;
                }
            }
            entries.push_back({exact.numbers[f], first});
        }
        StopCounter steps(stop, kStepsPerLook);
        std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
            steps.add(1);
            if (x.number != y.number) {
                return x.number < y.number;
            }
            Halfedge g = x.first;
            Halfedge h = y.first;
            for (size_t k = 0; k < 3; ++k) {
                const int c = compare(m.source(g), m.source(h));
                if (c != 0) {
                    return c < 0;
                }
                g = m.next(g);
                h = m.next(h);
            }
            return false;
        });
        firsts_.reserve(entries.size());
        for (const Entry& e : entries) {
            firsts_.push_back(e.first);
        }
        vertexRank_.assign(m.number_of_vertices(), -1);
        for (size_t t = 0; t < firsts_.size(); ++t) {
            checkStretch(stop, static_cast<int64_t>(t));
            for (Halfedge h : m.halfedges_around_face(firsts_[t])) {
                number(m.source(h));
            }
        }
        std::vector<Vertex> unused;
        for (Vertex v : m.vertices()) {
            checkStretch(stop, static_cast<int64_t>(v.idx()));
            if (vertexRank_[static_cast<size_t>(v)] < 0) {
                unused.push_back(v);
            }
        }
        std::sort(unused.begin(), unused.end(), [&](Vertex u, Vertex v) {
            steps.add(1);
            return compare(u, v) < 0;
        });
        for (Vertex v : unused) {
            number(v);
        }
    }

    // Per face in this order: the halfedge that starts at its first corner.
    const std::vector<Halfedge>& faces() const { return firsts_; }
    // The vertices in this order.
    const std::vector<Vertex>& vertices() const { return vertices_; }
    int vertexRank(Vertex v) const { return vertexRank_[static_cast<size_t>(v)]; }
    // The vertex's rounded coordinates.
    const double* position(Vertex v) const { return &positions_[3 * static_cast<size_t>(v)]; }

private:
    int compare(Vertex u, Vertex v) const {
        const double* p = position(u);
        const double* q = position(v);
        for (int c = 0; c < 3; ++c) {
            if (p[c] != q[c]) {
                return p[c] < q[c] ? -1 : 1;
            }
        }
        return static_cast<int>(CGAL::compare_xyz(mesh_.point(u), mesh_.point(v)));
    }
    void number(Vertex v) {
        int& rank = vertexRank_[static_cast<size_t>(v)];
        if (rank < 0) {
            rank = static_cast<int>(vertices_.size());
            vertices_.push_back(v);
        }
    }

    const SurfaceMesh& mesh_;
    std::vector<double> positions_;
    std::vector<Halfedge> firsts_;
    std::vector<Vertex> vertices_;
    std::vector<int> vertexRank_;
};

}  // namespace zv::geo::meshbool
