// Polygon reduction against meshoptimizer's simplifier and remeshing against
// CGAL's isotropic remeshing on geodesic spheres, with the distances between
// the input and the reduced surface and the mean triangle quality of the
// remeshed one as counters; and both across sizes.

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geo/bvh/face_bvh.h"
#include "geo/generators/geodesic.h"
#include "geo/polyreduce/reducer.h"
#include "geo/remesh/remesher.h"
#include "geo/remesh/sizing.h"

namespace zv {
namespace {

using math::Vec3d;

// An indexed triangle mesh: three consecutive entries of triangles are the point numbers of one
// triangle.
struct Sphere {
    TrackedVector<Vec3d> points;
    TrackedVector<int32_t> triangles;
};

// A geodesic sphere of 20 f^2 triangles, of unit radius or with a bumpy one.
const Sphere& sphere(int32_t f, bool bumpy = true) {
    // Spheres already made, kept for the life of the program so that benchmarks on the same input
    // do not rebuild it. The returned reference points into this vector and holds only until a
    // call adds another sphere; the benchmarks here ask for one sphere per run.
    static std::vector<std::pair<int64_t, Sphere>> made;
    // Size and shape packed into one number: f = 224 gives 449 for the bumpy sphere and 448 for
    // the unit one, so the two never share an entry.
    const int64_t key = 2 * int64_t{f} + (bumpy ? 1 : 0);
    for (const auto& [k, s] : made) {
        if (k == key) {
            return s;
        }
    }
    geo::generators::GeodesicLattice lattice;
    lattice.build(f);
    Sphere s;
    for (int64_t p = 0; p < geo::generators::GeodesicLattice::pointCount(f); ++p) {
        const math::Vec3f u = lattice.unit(p);
        // The two waves add at most 0.1 and 0.03, so the radius stays between 0.87 and 1.13 and
        // the surface never folds through the centre.
        const double r =
            bumpy ? 1 + 0.1 * std::sin(5.0 * u.x) * std::cos(4.0 * u.y) + 0.03 * std::sin(17.0 * u.z) : 1.0;
        s.points.push_back({u.x * r, u.y * r, u.z * r});
    }
    for (int64_t t = 0; t < geo::generators::GeodesicLattice::triangleCount(f); ++t) {
        int64_t c[3];
        lattice.triPoints(t, c);
        s.triangles.insert(s.triangles.end(), {static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]),
                                               static_cast<int32_t>(c[2])});
    }
    made.emplace_back(key, std::move(s));
    return made.back().second;
}

// Distances from a list of points to a triangle surface.
class SurfaceDistance {
public:
    // Expands the indexed triangles into the corner list, starts and ids that FaceBvh takes, then
    // builds the tree. Corners are rounded to float while queries stay double, so a point on the
    // surface may come back with a tiny distance instead of exactly 0.
    SurfaceDistance(const TrackedVector<Vec3d>& points, const TrackedVector<int32_t>& triangles) {
        starts_.push_back(0);
        for (size_t c = 0; c < triangles.size(); ++c) {
            const Vec3d& p = points[static_cast<size_t>(triangles[c])];
            corners_.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
            // Every third corner closes a triangle: c = 2 appends start 3 and id 0, c = 5 appends
            // start 6 and id 1. With the leading 0, starts_ ends up one longer than ids_.
            if (c % 3 == 2) {
                starts_.push_back(static_cast<int>(c + 1));
                ids_.push_back(static_cast<int>(c / 3));
            }
        }
        bvh_.build(corners_, starts_, ids_);
    }

    // Finds the nearest face first and then measures the squared distance to it; callers take the
    // root themselves. The ids equal the triangles' positions in starts_, so the face number can
    // index it directly. When no face is found the result is 0.
    double squared(const Vec3d& p) const {
        double u = 0;
        double v = 0;
        const int face = bvh_.nearest(p, std::numeric_limits<double>::infinity(), u, v);
        return face < 0 ? 0 : geo::FaceBvh::closest(corners_, starts_, face, p, u, v);
    }

private:
    geo::FaceBvh::Points corners_;
    geo::FaceBvh::Ints starts_;
    geo::FaceBvh::Ints ids_;
    geo::FaceBvh bvh_;
};

// Largest, average and root-mean-square distance. All stay 0 when no point was measured.
struct Spread {
    double max = 0;
    double mean = 0;
    double rms = 0;
};

// Distances of the points used by the triangles of from to the surface to.
Spread distances(const TrackedVector<Vec3d>& fromPoints, const TrackedVector<int32_t>& fromTriangles,
                 const SurfaceDistance& to) {
    // Points that no triangle refers to must not count. A reduced mesh still carries the full
    // point list of its input, and the dropped points would otherwise distort its distances.
    TrackedVector<uint8_t> used(fromPoints.size(), 0);
    for (int32_t p : fromTriangles) {
        used[static_cast<size_t>(p)] = 1;
    }
    Spread s;
    double sum = 0;
    double squares = 0;
    int64_t n = 0;
    for (size_t p = 0; p < fromPoints.size(); ++p) {
        if (!used[p]) {
            continue;
        }
        // The squared distance feeds the rms directly and its root feeds max and mean, so the
        // surface is searched once per point.
        const double d2 = to.squared(fromPoints[p]);
        const double d = std::sqrt(d2);
        s.max = std::max(s.max, d);
        sum += d;
        squares += d2;
        ++n;
    }
    if (n > 0) {
        s.mean = sum / static_cast<double>(n);
        s.rms = std::sqrt(squares / static_cast<double>(n));
    }
    return s;
}

// The counters of a reduction of s to points and triangles: its size, the
// distances both ways between the two surfaces and the range of its edge lengths.
void reportReduction(benchmark::State& state, const Sphere& s, const TrackedVector<Vec3d>& points,
                     const TrackedVector<int32_t>& triangles) {
    // The two directions show different errors: in measures how far the input's points lie from
    // the reduced surface, out how far the remaining points have moved off the input. The rms
    // counter covers only the first.
    const Spread in = distances(s.points, s.triangles, SurfaceDistance(points, triangles));
    const Spread out = distances(points, triangles, SurfaceDistance(s.points, s.triangles));
    double shortest = std::numeric_limits<double>::infinity();
    double longest = 0;
    for (size_t c = 0; c < triangles.size(); ++c) {
        // The next corner within the same triangle, wrapping at the third: c = 3 gives 4, c = 4
        // gives 5 and c = 5 goes back to 3. An edge shared by two triangles is measured twice,
        // which changes neither extreme.
        const size_t n = c % 3 == 2 ? c - 2 : c + 1;
        const double l = math::length(points[static_cast<size_t>(triangles[c])] -
                                      points[static_cast<size_t>(triangles[n])]);
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["rms"] = in.rms;
    state.counters["in_max"] = in.max;
    state.counters["in_mean"] = in.mean;
    state.counters["out_max"] = out.max;
    state.counters["out_mean"] = out.mean;
    state.counters["edge_min"] = shortest;
    state.counters["edge_max"] = longest;
    // The rate counts input triangles, so it can be compared between reducers that end at
    // different output sizes.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.triangles.size() / 3));
}

geo::polyreduce::Input reducerInput(const Sphere& s) {
    geo::polyreduce::Input in;
    in.points = s.points;
    in.triangles = s.triangles;
    // The starts count triangles, not corners, and the loop includes the end: two triangles give
    // 0, 1, 2, which makes each triangle a polygon of its own.
    for (int32_t t = 0; t <= static_cast<int32_t>(s.triangles.size() / 3); ++t) {
        in.polygonStarts.push_back(t);
    }
    return in;
}

// Reduction to 10 % of the polygons, one polygon per triangle, at the default options.
void reduceSphere(benchmark::State& state, const Sphere& s) {
    // The input is converted once, and one Reducer serves all iterations; after the loop it holds
    // the result of the last run, which is read below.
    const geo::polyreduce::Input in = reducerInput(s);
    geo::polyreduce::Options options;
    options.percentage = 10;
    geo::polyreduce::Reducer reducer;
    for (auto _ : state) {
        reducer.run(in, options);
        benchmark::DoNotOptimize(reducer.polygons.data());
    }
    // Positions are taken for all input points, so the point numbers returned by cornerPoint index
    // this list without renumbering.
    TrackedVector<Vec3d> points(s.points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        points[p] = reducer.position(static_cast<int>(p));
    }
    TrackedVector<int32_t> triangles;
    // Flattens the polygons by going from polygon to corner to point number. reportReduction reads
    // the list in threes, so this relies on the polygons left being triangles.
    for (const geo::polyreduce::Reducer::Polygon& polygon : reducer.polygons) {
        for (int32_t k = 0; k < polygon.cornerCount; ++k) {
            triangles.push_back(
                reducer.cornerPoint(reducer.corners[static_cast<size_t>(polygon.firstCorner + k)]));
        }
    }
    reportReduction(state, s, points, triangles);
}

// Reduces the same sphere with meshoptimizer to the same share of triangles and reports through
// the same counters. Conversion to its float positions and unsigned indices stays outside the
// timing.
void meshoptSimplifySphere(benchmark::State& state, const Sphere& s) {
    std::vector<float> positions;
    for (const Vec3d& p : s.points) {
        positions.insert(positions.end(),
                         {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    const std::vector<unsigned int> indices(s.triangles.begin(), s.triangles.end());
    // Sized for the whole input because meshopt_simplify may need room for as many indices as it
    // was given; only the first count entries are valid afterwards.
    std::vector<unsigned int> out(indices.size());
    // Dividing down to whole triangles before multiplying keeps the target a multiple of 3. For f
    // = 224, 3,010,560 indices are 1,003,520 triangles, a tenth is 100,352, and the target is
    // 301,056 indices.
    const size_t target = indices.size() / 3 / 10 * 3;
    size_t count = 0;
    for (auto _ : state) {
        // The error limit of 1.0 is relative to the size of the mesh, so loose that the index
        // target is what normally ends the reduction.
        count = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(),
                                 s.points.size(), 3 * sizeof(float), target, 1.0f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    const TrackedVector<int32_t> triangles(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
    // The simplifier picks among existing vertices and moves none, so the input points serve as
    // the output points too.
    reportReduction(state, s, s.points, triangles);
}

void BM_ReduceSphere(benchmark::State& state) {
    reduceSphere(state, sphere(static_cast<int32_t>(state.range(0))));
}
// A fixed count of two iterations replaces the library's own search for a long enough run, which
// would be slow at these sizes.
BENCHMARK(BM_ReduceSphere)->Arg(112)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MeshoptSimplifySphere(benchmark::State& state) {
    meshoptSimplifySphere(state, sphere(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_MeshoptSimplifySphere)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same on a sphere of unit radius, for the distances between the surfaces.
void BM_ReduceUnitSphere(benchmark::State& state) {
    reduceSphere(state, sphere(static_cast<int32_t>(state.range(0)), false));
}
BENCHMARK(BM_ReduceUnitSphere)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MeshoptSimplifyUnitSphere(benchmark::State& state) {
    meshoptSimplifySphere(state, sphere(static_cast<int32_t>(state.range(0)), false));
}
BENCHMARK(BM_MeshoptSimplifyUnitSphere)
    ->Arg(224)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Averages over triangle sides. On a closed sphere each edge belongs to two triangles and is
// counted twice in both the sum and the divisor, so the mean is that of the edges. The mesh must
// have at least one triangle.
double meanEdge(const Sphere& s) {
    double sum = 0;
    for (size_t c = 0; c < s.triangles.size(); ++c) {
        const size_t n = c % 3 == 2 ? c - 2 : c + 1;
        sum += math::length(s.points[static_cast<size_t>(s.triangles[c])] -
                            s.points[static_cast<size_t>(s.triangles[n])]);
    }
    return sum / static_cast<double>(s.triangles.size());
}

// A plain average in which a tiny triangle weighs as much as a large one. It needs at least one
// triangle, since the sum is divided by their number.
double meanQuality(const TrackedVector<Vec3d>& points, const TrackedVector<int32_t>& triangles) {
    double sum = 0;
    for (size_t c = 0; c < triangles.size(); c += 3) {
        sum += geo::remesh::triangleQuality(points[static_cast<size_t>(triangles[c])],
                                            points[static_cast<size_t>(triangles[c + 1])],
                                            points[static_cast<size_t>(triangles[c + 2])]);
    }
    return sum / static_cast<double>(triangles.size() / 3);
}

// Three rounds towards 1.5 times the mean edge length.
void BM_RemeshSphere(benchmark::State& state) {
    const Sphere& s = sphere(static_cast<int32_t>(state.range(0)));
    geo::remesh::Input in;
    in.points = s.points;
    in.triangles = s.triangles;
    geo::remesh::Options options;
    options.iterations = 3;
    // BM_CgalRemeshSphere uses the same target and the same three rounds, so time and quality can
    // be compared directly. Edges 1.5 times longer mean about 2.25 times the area per triangle,
    // and so fewer triangles than the input.
    options.targetSize = 1.5 * meanEdge(s);
    geo::remesh::Remesher remesher;
    for (auto _ : state) {
        remesher.run(in, options);
        benchmark::DoNotOptimize(remesher.triangles.data());
    }
    // meanQuality takes bare positions, so they are copied out of the remesher's point records in
    // order, which keeps the triangle indices valid.
    TrackedVector<Vec3d> points;
    for (const geo::remesh::Remesher::Point& p : remesher.points) {
        points.push_back(p.position);
    }
    state.counters["triangles"] = static_cast<double>(remesher.triangles.size() / 3);
    state.counters["quality"] = meanQuality(points, remesher.triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.triangles.size() / 3));
}
BENCHMARK(BM_RemeshSphere)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The remeshing changes its mesh in place, so each iteration needs a fresh one. It is built while
// the timer is paused, and the last result is kept outside the loop for the counters.
void BM_CgalRemeshSphere(benchmark::State& state) {
    const Sphere& s = sphere(static_cast<int32_t>(state.range(0)));
    const double target = 1.5 * meanEdge(s);
    SurfaceMesh result;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh;
        std::vector<SurfaceMesh::Vertex_index> vertices;
        for (const Vec3d& p : s.points) {
            // Vertices are added in point order, so the handle at position i belongs to point i
            // and the triangle indices can look it up.
            vertices.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
        }
        for (size_t c = 0; c < s.triangles.size(); c += 3) {
            mesh.add_face(vertices[static_cast<size_t>(s.triangles[c])],
                          vertices[static_cast<size_t>(s.triangles[c + 1])],
                          vertices[static_cast<size_t>(s.triangles[c + 2])]);
        }
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::isotropic_remeshing(faces(mesh), target, mesh,
                                                           CGAL::parameters::number_of_iterations(3));
        result = std::move(mesh);
    }
    // Remeshing only marks removed elements as deleted. Compacting makes the vertex indices run
    // without gaps, so that idx() below matches the position of each point in the list; with gaps
    // the triangles would refer to the wrong points.
    result.collect_garbage();
    TrackedVector<Vec3d> points;
    for (SurfaceMesh::Vertex_index v : result.vertices()) {
        const Kernel::Point_3& p = result.point(v);
        points.push_back({p.x(), p.y(), p.z()});
    }
    TrackedVector<int32_t> triangles;
    for (SurfaceMesh::Face_index f : result.faces()) {
        for (SurfaceMesh::Vertex_index v : vertices_around_face(result.halfedge(f), result)) {
            triangles.push_back(static_cast<int32_t>(v.idx()));
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["quality"] = meanQuality(points, triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.triangles.size() / 3));
}
BENCHMARK(BM_CgalRemeshSphere)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace zv
