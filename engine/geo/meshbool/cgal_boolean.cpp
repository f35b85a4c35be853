// GCC 12 reports uninitialised reads inside the exact kernel's inlined
// intersection tests, where no value is read before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Side_of_triangle_mesh.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "geo/meshbool/canonical_order.h"
#include "geo/meshbool/cgal_mesh.h"
#include "geo/meshbool/corefined.h"
#include "geo/meshbool/counted_points.h"
#include "geo/meshbool/kernel_thread.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using Face = SurfaceMesh::Face_index;
using Vertex = SurfaceMesh::Vertex_index;
using Halfedge = SurfaceMesh::Halfedge_index;
using Point = Kernel::Point_3;

// The kernel's work also looks whether it was abandoned every so many
// point reads, and so do the solid's tree and ray casts that classify faces.
using KernelPoints = CountedPoints<SurfaceMesh::Property_map<Vertex, Point>>;

// Hands every split or copied face the operand triangle number of its source,
// and looks whether the work was abandoned at each progress call and stage.
class NumberVisitor : public PMP::Corefinement::Default_visitor<SurfaceMesh> {
public:
    // Keeps a pointer, so the Abandon must outlive the visitor and its copies.
    explicit NumberVisitor(const Abandon& stop) : stop_(&stop) {}

    // Register a mesh before the kernel works on it. The address is kept and later matched, so the
    // ExactMesh must not move while the visitor is in use.
    void add(ExactMesh& m) { meshes_.push_back(&m); }

    // The kernel calls this before it splits a face and after_subface_created for each piece, with
    // current_ carrying the number between them. A face numbered 17 cut into three gives three
    // faces numbered 17.
    void before_subface_creations(Face old, SurfaceMesh& tm) { current_ = numbers(tm)[old]; }
    void after_subface_created(Face created, SurfaceMesh& tm) { numbers(tm)[created] = current_; }
    // A result takes faces from both operands, so source and target are looked up separately and
    // both must have been added.
    void after_face_copy(Face old, const SurfaceMesh& source, Face copy, SurfaceMesh& target) {
        numbers(target)[copy] = numbers(source)[old];
    }

    // These hooks hide the empty ones of Default_visitor by name. The base functions are not
    // virtual, so a hook with a misspelt name would still compile and would simply not be called.
    void start_filtering_intersections() const { stop_->check(); }
    void progress_filtering_intersections(double) const { stop_->check(); }
    void end_filtering_intersections() const { stop_->check(); }
    void start_handling_intersection_of_coplanar_faces(std::size_t) const { stop_->check(); }
    void intersection_of_coplanar_faces_step() const { stop_->check(); }
    void end_handling_intersection_of_coplanar_faces() const { stop_->check(); }
    void start_handling_edge_face_intersections(std::size_t) const { stop_->check(); }
    void edge_face_intersections_step() const { stop_->check(); }
    void end_handling_edge_face_intersections() const { stop_->check(); }
    void start_triangulating_faces(std::size_t) const { stop_->check(); }
    void triangulating_faces_step() const { stop_->check(); }
    void end_triangulating_faces() const { stop_->check(); }
    void start_building_output() const { stop_->check(); }
    void filter_coplanar_edges() const { stop_->check(); }
    void detect_patches() const { stop_->check(); }
    void classify_patches() const { stop_->check(); }
    void classify_intersection_free_patches(const SurfaceMesh&) const { stop_->check(); }
    void out_of_place_operation(PMP::Corefinement::Boolean_operation_type) const { stop_->check(); }
    void in_place_operation(PMP::Corefinement::Boolean_operation_type) const { stop_->check(); }
    void in_place_operations(PMP::Corefinement::Boolean_operation_type,
                             PMP::Corefinement::Boolean_operation_type) const {
        stop_->check();
    }
    void end_building_output() const { stop_->check(); }

private:
    // Finds the numbers by the mesh's address. A linear search will do, as at most six meshes are
    // added: two operands and four outputs.
    FaceNumbers& numbers(const SurfaceMesh& tm) {
        for (ExactMesh* m : meshes_) {
            if (&m->mesh == &tm) {
                return m->numbers;
            }
        }
        throw std::logic_error("face numbers of an unknown mesh");
    }

    const Abandon* stop_;
    std::vector<ExactMesh*> meshes_;
    int current_ = -1;
};

// Writes the mesh as flat arrays in which halfedge 3t + k starts at corner k of triangle t. Sets
// status 2 when a face is not a triangle or an edge lacks a face on one side, 1 when a coordinate
// is not finite, and otherwise leaves it alone. An early return leaves the arrays partly filled,
// so check status before reading them.
void readResult(const ExactMesh& exact, double tolerance, ResultMesh& out, const CookStop& stop) {
    const SurfaceMesh& sm = exact.mesh;
    const CanonicalOrder order(exact, stop);
    const size_t faces = order.faces().size();
    out.positions.resize(3 * order.vertices().size());
    double m = 0;
    bool finite = true;
    // Vertices are written in canonical order, so index i here is the same number that vertexRank
    // gives for startVertex below.
    for (size_t i = 0; i < order.vertices().size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const double* p = order.position(order.vertices()[i]);
        for (int c = 0; c < 3; ++c) {
            const double x = p[c];
            out.positions[3 * i + static_cast<size_t>(c)] = x;
            finite = finite && std::isfinite(x);
            // A NaN leaves m unchanged, because std::max keeps its first argument when the
            // comparison fails; the finite flag is what catches it.
            m = std::max(m, std::abs(x));
        }
    }
    // The tolerance gets a floor that grows with the size of the mesh. With a largest coordinate
    // of 1000 the floor is about 1.19e-4, which wins over a tolerance of 1e-5.
    out.epsilon = std::max(tolerance, m * 1.1920928955078125e-7);
    out.startVertex.resize(3 * faces);
    out.pairedHalfedge.resize(3 * faces);
    out.triNumbers.resize(faces);
    // Maps a kernel halfedge to its output index. Pairing needs a second pass, since the opposite
    // halfedge may belong to a face that comes later. Border halfedges belong to no face and stay
    // -1.
    std::vector<int> slot(sm.number_of_halfedges(), -1);
    for (size_t t = 0; t < faces; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        const Halfedge first = order.faces()[t];
        Halfedge h = first;
        for (size_t k = 0; k < 3; ++k) {
            // The third halfedge of triangle 4, for example, gets slot 3 * 4 + 2 = 14.
            slot[static_cast<size_t>(h)] = static_cast<int>(3 * t + k);
            out.startVertex[3 * t + k] = order.vertexRank(sm.source(h));
            h = sm.next(h);
        }
        // Three steps around a triangle lead back to its start; a face with more corners ends
        // elsewhere.
        if (h != first) {
            out.status = 2;
            return;
        }
        out.triNumbers[t] = exact.numbers[sm.face(first)];
    }
    for (size_t t = 0; t < faces; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        Halfedge h = order.faces()[t];
        for (size_t k = 0; k < 3; ++k) {
            const int paired = slot[static_cast<size_t>(sm.opposite(h))];
            // No slot means that the other side of this edge is a border, so the mesh is not
            // closed and the halfedge has no partner to name.
            if (paired < 0) {
                out.status = 2;
                return;
            }
            out.pairedHalfedge[3 * t + k] = paired;
            h = sm.next(h);
        }
    }
    // Tested last, so a broken structure is reported as 2 even when coordinates are also not
    // finite.
    if (!finite) {
        out.status = 1;
    }
}

}  // namespace

// Parts are indexed as union, intersection, A minus B, B minus A, and those not wanted are left
// untouched. When both operands are present they are lent to the kernel's thread and handed back
// cut along their intersection, not in their original triangulation.
void solidParts(Mesh& a, Mesh& b, const std::array<bool, 4>& wanted, std::array<ResultMesh, 4>& parts,
                const CookStop& stop) {
    const double tolerance = std::max(a.tolerance, b.tolerance);
    if (!a.impl || !b.impl) {
        // Nothing to cut: the union and each operand minus the other are that operand.
        const std::array<ExactMesh*, 4> whole = {a.impl ? a.impl.get() : b.impl.get(), nullptr, a.impl.get(),
                                                 b.impl.get()};
        // With A alone, the union and A minus B both read A, while the intersection and B minus A
        // have no source and keep whatever parts held on entry.
        for (size_t p = 0; p < 4; ++p) {
            if (wanted[p] && whole[p]) {
                readResult(*whole[p], tolerance, parts[p], stop);
            }
        }
        return;
    }
    // Both operands and the four parts, owned by the kernel's thread while it cuts.
    struct Cut {
        std::unique_ptr<ExactMesh, ExactMeshDeleter> a;
        std::unique_ptr<ExactMesh, ExactMeshDeleter> b;
        std::array<ExactMesh, 4> outputs;
        std::array<bool, 4> built{};
    };
    auto held = std::make_shared<Cut>();
    // Taken before held is moved away. Moving a shared_ptr does not move the object it owns, so
    // the reference stays good for the lambda and for the reads after the call.
    Cut& cut = *held;
    cut.a = std::move(a.impl);
    cut.b = std::move(b.impl);
    // The returned pointer is never read by name. It is held because cut is still used down to the
    // end of the function.
    const std::shared_ptr<void> kept = runOnKernelThread(
        std::move(held),
        [&cut, wanted](const Abandon& abandon) {
            ExactMesh& ea = *cut.a;
            ExactMesh& eb = *cut.b;
            // One counter is passed to both point maps, so reads from either operand count towards
            // the same look at the stop.
            StopCounter reads(abandon.stop(), kTestsPerLook);
            NumberVisitor visitor(abandon);
            visitor.add(ea);
            visitor.add(eb);
            // An entry left empty tells the kernel not to build that part.
            std::array<boost::optional<SurfaceMesh*>, 4> targets;
            for (size_t p = 0; p < 4; ++p) {
                if (wanted[p]) {
                    // Outputs are registered too, because after_face_copy writes the numbers of
                    // copied faces into them.
                    visitor.add(cut.outputs[p]);
                    targets[p] = &cut.outputs[p].mesh;
                }
            }
            // Part order: union, intersection, A minus B, B minus A, as the kernel's.
            cut.built = PMP::corefine_and_compute_boolean_operations(
                ea.mesh, eb.mesh, targets,
                PMP::parameters::visitor(visitor).vertex_point_map(KernelPoints(ea.mesh.points(), reads)),
                PMP::parameters::vertex_point_map(KernelPoints(eb.mesh.points(), reads)));
            for (size_t p = 0; p < 4; ++p) {
                // The kernel answers false for a part that it cannot represent as a manifold mesh.
                // Such a part is skipped here and gets status 2 below.
                if (wanted[p] && cut.built[p]) {
                    abandon.check();
                    // Removed elements keep their indices until they are collected. CanonicalOrder
                    // sizes its arrays by the count of live vertices and indexes them by vertex,
                    // so a gap would lead past the end.
                    cut.outputs[p].mesh.collect_garbage();
                }
            }
        },
        stop);
    // The operands go back to the caller before any part is read; the outputs stay in cut.
    a.impl = std::move(cut.a);
    b.impl = std::move(cut.b);
    const std::array<bool, 4>& built = cut.built;
    std::array<ExactMesh, 4>& outputs = cut.outputs;
    for (size_t p = 0; p < 4; ++p) {
        if (!wanted[p]) {
            continue;
        }
        if (!built[p]) {
            parts[p].status = 2;
            continue;
        }
        readResult(outputs[p], tolerance, parts[p], stop);
    }
}

namespace {

using Edge = SurfaceMesh::Edge_index;
using SeamMarks = SurfaceMesh::Property_map<Edge, bool>;

// One operand's cut mesh, its seam marks and its shared vertex numbers.
struct CutMesh {
    SurfaceMesh* mesh = nullptr;
    SeamMarks seam;
    // True for a surface with a front and a back, false for a closed solid. The flag of the other
    // operand decides whether faces get sides and seams or an inside test.
    bool surface = false;
    std::optional<CanonicalOrder> order;  // once cut
    std::vector<uint8_t> onSeam;          // per vertex
    std::vector<int> shared;              // per vertex
    // Inverse of shared for seam vertices. It holds the mesh's own vertex index, not the canonical
    // rank, because sideOf turns it back into a Vertex.
    std::vector<int> local;               // per shared vertex: this mesh's vertex on the seam, or -1

    bool seamEdge(Halfedge h) const { return seam[mesh->edge(h)]; }
};

// Orders by exact coordinates, so a seam point built separately in each mesh is one key, while two
// distinct points that round alike stay apart.
struct PointLess {
    bool operator()(const Point& p, const Point& q) const { return CGAL::compare_xyz(p, q) == CGAL::SMALLER; }
};

// Positive when p is on the side that the normal of g's face points to, zero when it is in the
// plane. For the face (0,0,0), (1,0,0), (0,1,0), the point (0,0,1) gives positive. g must not be a
// border halfedge, which has no third corner.
CGAL::Orientation faceOrientation(const SurfaceMesh& m, Halfedge g, const Point& p) {
    return CGAL::orientation(m.point(m.source(g)), m.point(m.target(g)), m.point(m.target(m.next(g))), p);
}

// 0 when p lies on the front of the surface y at its edge (s, t), 1 behind
// it; where the surface bends along the edge, its front is the wedge on the
// side its normals face.
uint8_t sideOf(const CutMesh& y, int s, int t, const Point& p) {
    const int ls = y.local[static_cast<size_t>(s)];
    const int lt = y.local[static_cast<size_t>(t)];
    // A vertex that is not on y's seam gives no edge to test against, and the answer falls back to
    // 0.
    if (ls < 0 || lt < 0) {
        return 0;
    }
    const SurfaceMesh& m = *y.mesh;
    const auto [h, found] = CGAL::halfedge(Vertex(static_cast<SurfaceMesh::size_type>(ls)),
                                           Vertex(static_cast<SurfaceMesh::size_type>(lt)), m);
    if (!found) {
        return 0;
    }
    const Halfedge o = m.opposite(h);
    const bool first = !m.is_border(h);
    const bool second = !m.is_border(o);
    if (!first || !second) {
        // At the rim of y a single face decides, and a point in its plane counts as front. An edge
        // without faces gives 0.
        return first || second ? (faceOrientation(m, first ? h : o, p) == CGAL::NEGATIVE ? 1 : 0) : 0;
    }
    const CGAL::Orientation s1 = faceOrientation(m, h, p);
    const CGAL::Orientation s2 = faceOrientation(m, o, p);
    // Tells how y bends by testing the far corner of the second face against the plane of the
    // first: negative is a ridge, positive a valley, zero flat.
    const CGAL::Orientation bend = faceOrientation(m, h, m.point(m.target(m.next(o))));
    bool front = s1 != CGAL::NEGATIVE;
    if (bend == CGAL::NEGATIVE) {
        // Over a ridge the front is wider than a half space, so being before one face is enough: a
        // point beside a roof, above one slope's plane and below the other's, is still in front.
        // In a valley the point must be before both.
        front = s1 == CGAL::POSITIVE || s2 == CGAL::POSITIVE;
    } else if (bend == CGAL::POSITIVE) {
        front = s1 == CGAL::POSITIVE && s2 == CGAL::POSITIVE;
    }
    return front ? 0 : 1;
}

// The side of y on which the face of h lies along h's seam edge.
uint8_t edgeSide(const CutMesh& x, const CutMesh& y, Halfedge h) {
    const SurfaceMesh& m = *x.mesh;
    return sideOf(y, x.shared[static_cast<size_t>(m.source(h))], x.shared[static_cast<size_t>(m.target(h))],
                  m.point(m.target(m.next(h))));
}

// The side of y at the corner where the halfedge in ends: that of the first
// face around the corner, within the same sector between seam edges, that
// has a seam edge there.
uint8_t cornerSide(const CutMesh& x, const CutMesh& y, Halfedge in) {
    const SurfaceMesh& m = *x.mesh;
    Halfedge h = in;
    do {
        if (x.seamEdge(h)) {
            return edgeSide(x, y, h);
        }
        const Halfedge out = m.next(h);
        if (x.seamEdge(out)) {
            return edgeSide(x, y, out);
        }
        // The opposite of the outgoing edge ends at the same corner in the neighbouring face, so
        // each round starts from the same kind of halfedge.
        h = m.opposite(out);
    } while (!m.is_border(h) && h != in);
    // Reached when the first walk hit a border or came full circle. The incoming halfedge is known
    // not to be a seam edge, so crossing it stays within the sector.
    h = in;
    while (true) {
        const Halfedge across = m.opposite(h);
        if (m.is_border(across)) {
            return 0;
        }
        h = m.prev(across);
        if (h == in) {
            return 0;
        }
        if (x.seamEdge(h)) {
            return edgeSide(x, y, h);
        }
    }
}

// Per face: inside the closed solid, one test per patch between seam edges.
// The solid's tree is built here rather than on the first test, so that a
// stop during its build leaves nothing behind.
void classify(const CutMesh& x, const SurfaceMesh& solid, TrackedVector<uint8_t>& inside,
              const CookStop& stop) {
    const SurfaceMesh& m = *x.mesh;
    // Marks faces not yet reached. None keeps it at the end, since each face in the order either
    // joins an earlier patch or starts its own.
    constexpr uint8_t kUnknown = 2;
    inside.assign(m.number_of_faces(), kUnknown);
    if (solid.is_empty()) {
        std::fill(inside.begin(), inside.end(), 0);
        return;
    }
    using Side = CGAL::Side_of_triangle_mesh<SurfaceMesh, Kernel, KernelPoints>;
    StopCounter reads(stop, kTestsPerLook);
    Side::AABB_tree tree(faces(solid).first, faces(solid).second, solid, KernelPoints(solid.points(), reads));
    tree.build();
    // Side works on the tree passed in, so the tree must outlive it.
    const Side side(tree);
    StopCounter visits(stop, kStopStretch);
    std::vector<Face> stack;
    // Seeds follow the canonical order, so the face tested for a patch does not depend on the
    // order in which the kernel built the faces.
    for (const Halfedge h : x.order->faces()) {
        const Face seed = m.face(h);
        if (inside[static_cast<size_t>(seed)] != kUnknown) {
            continue;
        }
        // The centroid lies strictly within the triangle, away from the seam edges where the face
        // may touch the solid.
        const Point c =
            CGAL::centroid(m.point(m.source(h)), m.point(m.target(h)), m.point(m.target(m.next(h))));
        // A centroid exactly on the solid's boundary, as on a face lying in that boundary, counts
        // as not inside.
        const uint8_t in = side(c) == CGAL::ON_BOUNDED_SIDE ? 1 : 0;
        inside[static_cast<size_t>(seed)] = in;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const Face f = stack.back();
            stack.pop_back();
            visits.add(1);
            for (Halfedge g : m.halfedges_around_face(m.halfedge(f))) {
                const Halfedge across = m.opposite(g);
                // A patch can pass through the solid's boundary only at a seam edge, so spreading
                // the seed's answer as far as the seams needs no more ray casts.
                if (x.seamEdge(g) || m.is_border(across)) {
                    continue;
                }
                const Face next = m.face(across);
                if (inside[static_cast<size_t>(next)] == kUnknown) {
                    // Marked when pushed rather than when popped, so a face enters the stack once.
                    inside[static_cast<size_t>(next)] = in;
                    stack.push_back(next);
                }
            }
        }
    }
}

// Boundary loops of a surface; 2 on loops that the other operand meets.
void markBorders(const CutMesh& x, TrackedVector<uint8_t>& border) {
    const SurfaceMesh& m = *x.mesh;
    std::vector<uint8_t> seen(m.number_of_halfedges(), 0);
    std::vector<int> loop;
    for (Halfedge h : m.halfedges()) {
        if (!m.is_border(h) || seen[static_cast<size_t>(h)]) {
            continue;
        }
        loop.clear();
        bool met = false;
        Halfedge g = h;
        do {
            seen[static_cast<size_t>(g)] = 1;
            const size_t v = static_cast<size_t>(m.target(g));
            loop.push_back(x.shared[v]);
            met = met || x.onSeam[v];
            g = m.next(g);
        } while (g != h);
        // Written after the full walk, since a seam point found at the last vertex changes the
        // mark of the whole loop.
        for (int v : loop) {
            // Two loops can share a vertex; the larger mark stays, so a 2 is not lowered by a
            // later 1.
            border[static_cast<size_t>(v)] = std::max<uint8_t>(border[static_cast<size_t>(v)], met ? 2 : 1);
        }
    }
}

// The faces in the mesh's canonical order, each from its first corner.
void readOperand(const CutMesh& x, const CutMesh& y, const ExactMesh& exact, CorefinedOperand& out,
                 const CookStop& stop) {
    const SurfaceMesh& m = *x.mesh;
    const CanonicalOrder& order = *x.order;
    const size_t faces = order.faces().size();
    out.faces.resize(3 * faces);
    out.numbers.resize(faces);
    out.sides.assign(3 * faces, 0);
    for (size_t t = 0; t < faces; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        Halfedge h = order.faces()[t];
        out.numbers[t] = exact.numbers[m.face(h)];
        for (size_t k = 0; k < 3; ++k) {
            const Vertex v = m.source(h);
            out.faces[3 * t + k] = x.shared[static_cast<size_t>(v)];
            if (y.surface && x.onSeam[static_cast<size_t>(v)]) {
                // cornerSide expects a halfedge that ends at the corner, and the one before h ends
                // where h starts.
                out.sides[3 * t + k] = cornerSide(x, y, m.prev(h));
            }
            h = m.next(h);
        }
    }
    out.inside.assign(faces, 0);
    if (!y.surface && !y.mesh->is_empty()) {
        TrackedVector<uint8_t> inside;
        classify(x, *y.mesh, inside, stop);
        for (size_t t = 0; t < faces; ++t) {
            // classify indexes by the kernel's face and the output by canonical place: if face 7
            // comes first in the order, its answer goes to entry 0.
            out.inside[t] = inside[static_cast<size_t>(m.face(order.faces()[t]))];
        }
    }
    out.seams.clear();
    if (!y.surface) {
        return;
    }
    // Each seam edge once, from the first face that holds it.
    std::vector<uint8_t> listed(m.number_of_edges(), 0);
    for (size_t t = 0; t < faces; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        for (const Halfedge h : m.halfedges_around_face(order.faces()[t])) {
            const Edge e = m.edge(h);
            const Halfedge o = m.opposite(h);
            // A seam edge on x's own rim has one face, so there are no two sides to compare.
            if (!x.seam[e] || listed[static_cast<size_t>(e)] || m.is_border(o)) {
                continue;
            }
            listed[static_cast<size_t>(e)] = 1;
            const uint8_t side = edgeSide(x, y, h);
            const uint8_t otherSide = edgeSide(x, y, o);
            // Equal sides mean that x touches y along this edge without passing to its other side,
            // so no seam is recorded.
            if (side != otherSide) {
                // The end points run in the direction of face t, so side belongs to that face and
                // otherSide to the one across the edge.
                out.seams.push_back({x.shared[static_cast<size_t>(m.source(h))],
                                     x.shared[static_cast<size_t>(m.target(h))], static_cast<int>(t), side,
                                     otherSide});
            }
        }
    }
}

}  // namespace

// Cuts both operands along their intersection and writes them with one common vertex numbering.
// The stages depend on each other: cut, order and mark seam vertices, number, invert the numbers,
// and then read each operand against the other.
void corefineWithSurface(Mesh& a, Mesh& b, Corefined& out, const CookStop& stop) {
    ExactMesh emptyA;
    ExactMesh emptyB;
    // These refer to the mesh objects, not to the owning pointers, so they and the pointers in cut
    // stay good while ownership moves to the kernel's thread and back. A missing operand is
    // replaced by an empty mesh.
    ExactMesh& ea = a.impl ? *a.impl : emptyA;
    ExactMesh& eb = b.impl ? *b.impl : emptyB;
    std::array<CutMesh, 2> cut;
    cut[0].mesh = &ea.mesh;
    cut[1].mesh = &eb.mesh;
    cut[0].surface = a.surface;
    cut[1].surface = b.surface;
    for (CutMesh& c : cut) {
        // Added before the cut so that the kernel has a map to mark. Without a cut, edges keep the
        // default false and no vertex counts as a seam point.
        c.seam = c.mesh->add_property_map<Edge, bool>("e:seam", false).first;
    }
    if (!ea.mesh.is_empty() && !eb.mesh.is_empty()) {
        // Both operands, owned by the kernel's thread while it cuts them.
        struct Operands {
            std::unique_ptr<ExactMesh, ExactMeshDeleter> a;
            std::unique_ptr<ExactMesh, ExactMeshDeleter> b;
        };
        auto held = std::make_shared<Operands>();
        Operands& both = *held;
        both.a = std::move(a.impl);
        both.b = std::move(b.impl);
        const SeamMarks seamA = cut[0].seam;
        const SeamMarks seamB = cut[1].seam;
        const std::shared_ptr<void> kept = runOnKernelThread(
            std::move(held),
            [&both, seamA, seamB](const Abandon& abandon) {
                StopCounter reads(abandon.stop(), kTestsPerLook);
                NumberVisitor visitor(abandon);
                visitor.add(*both.a);
                visitor.add(*both.b);
                // Sets the seam mark on each edge of the intersection, in both meshes. The
                // self-intersection option makes the kernel check the triangles near the cut and
                // throw if an operand crosses itself there.
                PMP::corefine(both.a->mesh, both.b->mesh,
                              PMP::parameters::visitor(visitor)
                                  .vertex_point_map(KernelPoints(both.a->mesh.points(), reads))
                                  .edge_is_constrained_map(seamA)
                                  .throw_on_self_intersection(true),
                              PMP::parameters::vertex_point_map(KernelPoints(both.b->mesh.points(), reads))
                                  .edge_is_constrained_map(seamB));
                abandon.check();
                // Collecting renumbers vertices, edges and faces, so it must come before the
                // order, shared and local tables, which are indexed by them.
                both.a->mesh.collect_garbage();
                abandon.check();
                both.b->mesh.collect_garbage();
            },
            stop);
        a.impl = std::move(both.a);
        b.impl = std::move(both.b);
    }
    const ExactMesh* exact[2] = {&ea, &eb};
    for (size_t x = 0; x < 2; ++x) {
        CutMesh& c = cut[x];
        stop.check();
        c.order.emplace(*exact[x], stop);
        c.shared.assign(c.mesh->number_of_vertices(), -1);
        c.onSeam.assign(c.mesh->number_of_vertices(), 0);
        for (Edge e : c.mesh->edges()) {
            checkStretch(stop, static_cast<int64_t>(e.idx()));
            if (c.seam[e]) {
                c.onSeam[static_cast<size_t>(c.mesh->vertex(e, 0))] = 1;
                c.onSeam[static_cast<size_t>(c.mesh->vertex(e, 1))] = 1;
            }
        }
    }
    stop.check();
    // Shared numbers: A's vertices, then B's that are not seam points of A.
    std::map<Point, int, PointLess> seamPoints;
    out.positions.clear();
    // Returns the new vertex's shared number: when the array has grown to 12 values, the vertex
    // just added is number 3.
    auto addPosition = [&](const CanonicalOrder& order, Vertex v) {
        const double* p = order.position(v);
        out.positions.insert(out.positions.end(), p, p + 3);
        return static_cast<int>(out.positions.size() / 3 - 1);
    };
    // A seam point's lookup may need exact values.
    StopCounter reads(stop, kTestsPerLook);
    // A goes first and gets a number for each vertex, so its shared numbers equal its canonical
    // ranks.
    for (const Vertex v : cut[0].order->vertices()) {
        reads.add(1);
        const int id = addPosition(*cut[0].order, v);
        cut[0].shared[static_cast<size_t>(v)] = id;
        if (cut[0].onSeam[static_cast<size_t>(v)]) {
            // If two seam vertices of A have the same exact point, emplace keeps the one that
            // comes first in the order.
            seamPoints.emplace(ea.mesh.point(v), id);
        }
    }
    for (const Vertex v : cut[1].order->vertices()) {
        reads.add(1);
        int id = -1;
        // Only seam vertices are looked up, so a vertex of B away from the seam gets its own
        // number. If A has 8 vertices and 3 of B's 6 match, the other three become 8, 9 and 10.
        if (cut[1].onSeam[static_cast<size_t>(v)]) {
            const auto found = seamPoints.find(eb.mesh.point(v));
            if (found != seamPoints.end()) {
                id = found->second;
            }
        }
        cut[1].shared[static_cast<size_t>(v)] = id >= 0 ? id : addPosition(*cut[1].order, v);
    }
    stop.check();
    // The count is final only now, after B has added its own vertices, and it sizes the tables
    // indexed by shared number.
    const size_t shared = static_cast<size_t>(out.vertexCount());
    for (CutMesh& c : cut) {
        c.local.assign(shared, -1);
        for (const Vertex v : c.order->vertices()) {
            const size_t i = static_cast<size_t>(v);
            checkStretch(stop, static_cast<int64_t>(i));
            if (c.onSeam[i]) {
                c.local[static_cast<size_t>(c.shared[i])] = static_cast<int>(i);
            }
        }
    }
    // Runs after local is filled for both meshes, because reading either operand looks up seam
    // edges in the other.
    for (size_t x = 0; x < 2; ++x) {
        stop.check();
        readOperand(cut[x], cut[1 - x], *exact[x], out.operand[x], stop);
        // A solid has no loops to mark and keeps the zeros.
        out.border[x].assign(shared, 0);
        if (cut[x].surface) {
            markBorders(cut[x], out.border[x]);
        }
    }
}

}  // namespace zv::geo::meshbool
