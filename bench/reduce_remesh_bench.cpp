// Polygon reduction against meshoptimizer's simplifier and remeshing against
// CGAL's isotropic remeshing on displaced geodesic spheres, with the RMS
// distance of the input points to the reduced surface and the mean triangle
// quality of the remeshed one as counters; and both across sizes.

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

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

struct Sphere {
    TrackedVector<Vec3d> points;
    TrackedVector<int32_t> triangles;
};

// A geodesic sphere of 20 f^2 triangles with a bumpy radius.
const Sphere& sphere(int32_t f) {
    static std::vector<std::pair<int32_t, Sphere>> made;
    for (const auto& [frequency, s] : made) {
        if (frequency == f) {
            return s;
        }
    }
    geo::GeodesicLattice lattice;
    lattice.build(f);
    Sphere s;
    for (int64_t p = 0; p < geo::GeodesicLattice::pointCount(f); ++p) {
        const math::Vec3f u = lattice.unit(p);
        const double r = 1 + 0.1 * std::sin(5.0 * u.x) * std::cos(4.0 * u.y) + 0.03 * std::sin(17.0 * u.z);
        s.points.push_back({u.x * r, u.y * r, u.z * r});
    }
    for (int64_t t = 0; t < geo::GeodesicLattice::triangleCount(f); ++t) {
        int64_t c[3];
        lattice.triPoints(t, c);
        s.triangles.insert(s.triangles.end(), {static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]),
                                               static_cast<int32_t>(c[2])});
    }
    made.emplace_back(f, std::move(s));
    return made.back().second;
}

// Root mean square distance of the input points to a triangle list.
double rmsDistance(const Sphere& in, const TrackedVector<Vec3d>& points,
                   const TrackedVector<int32_t>& triangles) {
    geo::FaceBvh::Points corners;
    geo::FaceBvh::Ints starts{0};
    geo::FaceBvh::Ints ids;
    for (size_t c = 0; c < triangles.size(); ++c) {
        const Vec3d& p = points[static_cast<size_t>(triangles[c])];
        corners.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        if (c % 3 == 2) {
            starts.push_back(static_cast<int>(c + 1));
            ids.push_back(static_cast<int>(c / 3));
        }
    }
    geo::FaceBvh bvh;
    bvh.build(corners, starts, ids);
    double sum = 0;
    for (const Vec3d& p : in.points) {
        double u = 0;
        double v = 0;
        const int face = bvh.nearest(p, std::numeric_limits<double>::infinity(), u, v);
        sum += face < 0 ? 0 : geo::FaceBvh::closest(corners, starts, face, p, u, v);
    }
    return std::sqrt(sum / static_cast<double>(in.points.size()));
}

geo::polyreduce::Input reducerInput(const Sphere& s) {
    geo::polyreduce::Input in;
    in.points = s.points;
    in.triangles = s.triangles;
    for (int32_t t = 0; t <= static_cast<int32_t>(s.triangles.size() / 3); ++t) {
        in.polygonStarts.push_back(t);
    }
    return in;
}

// Reduction to 10 % of the polygons, one polygon per triangle.
void BM_ReduceSphere(benchmark::State& state) {
    const Sphere& s = sphere(static_cast<int32_t>(state.range(0)));
    const geo::polyreduce::Input in = reducerInput(s);
    geo::polyreduce::Options options;
    options.percentage = 10;
    geo::polyreduce::Reducer reducer;
    for (auto _ : state) {
        reducer.run(in, options);
        benchmark::DoNotOptimize(reducer.polygons.data());
    }
    TrackedVector<Vec3d> points(s.points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        points[p] = reducer.position(static_cast<int>(p));
    }
    TrackedVector<int32_t> triangles;
    for (const geo::polyreduce::Reducer::Polygon& polygon : reducer.polygons) {
        for (int32_t k = 0; k < polygon.cornerCount; ++k) {
            triangles.push_back(
                reducer.cornerPoint(reducer.corners[static_cast<size_t>(polygon.firstCorner + k)]));
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["rms"] = rmsDistance(s, points, triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.triangles.size() / 3));
}
BENCHMARK(BM_ReduceSphere)->Arg(112)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MeshoptSimplifySphere(benchmark::State& state) {
    const Sphere& s = sphere(static_cast<int32_t>(state.range(0)));
    std::vector<float> positions;
    for (const Vec3d& p : s.points) {
        positions.insert(positions.end(),
                         {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    const std::vector<unsigned int> indices(s.triangles.begin(), s.triangles.end());
    std::vector<unsigned int> out(indices.size());
    const size_t target = indices.size() / 3 / 10 * 3;
    size_t count = 0;
    for (auto _ : state) {
        count = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(),
                                 s.points.size(), 3 * sizeof(float), target, 1.0f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    const TrackedVector<int32_t> triangles(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
    state.counters["triangles"] = static_cast<double>(count / 3);
    state.counters["rms"] = rmsDistance(s, s.points, triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.triangles.size() / 3));
}
BENCHMARK(BM_MeshoptSimplifySphere)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

double meanEdge(const Sphere& s) {
    double sum = 0;
    for (size_t c = 0; c < s.triangles.size(); ++c) {
        const size_t n = c % 3 == 2 ? c - 2 : c + 1;
        sum += math::length(s.points[static_cast<size_t>(s.triangles[c])] -
                            s.points[static_cast<size_t>(s.triangles[n])]);
    }
    return sum / static_cast<double>(s.triangles.size());
}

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
    options.targetSize = 1.5 * meanEdge(s);
    geo::remesh::Remesher remesher;
    for (auto _ : state) {
        remesher.run(in, options);
        benchmark::DoNotOptimize(remesher.triangles.data());
    }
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
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_CgalRemeshSphere(benchmark::State& state) {
    const Sphere& s = sphere(static_cast<int32_t>(state.range(0)));
    const double target = 1.5 * meanEdge(s);
    Mesh result;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh mesh;
        std::vector<Mesh::Vertex_index> vertices;
        for (const Vec3d& p : s.points) {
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
    result.collect_garbage();
    TrackedVector<Vec3d> points;
    for (Mesh::Vertex_index v : result.vertices()) {
        const Kernel::Point_3& p = result.point(v);
        points.push_back({p.x(), p.y(), p.z()});
    }
    TrackedVector<int32_t> triangles;
    for (Mesh::Face_index f : result.faces()) {
        for (Mesh::Vertex_index v : vertices_around_face(result.halfedge(f), result)) {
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
