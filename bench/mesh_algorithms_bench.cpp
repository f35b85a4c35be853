// The face hierarchy against brute force and across sizes, the unified noise
// against one simplex sample, and tangent spaces across sizes.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geo/bvh/face_bvh.h"
#include "geo/noise/noise.h"
#include "geo/noise/unified.h"
#include "geo/tangent/tangent_space.h"

namespace zv {
namespace {

using math::Vec3;

// Feeds fixed-seed input to the face hierarchy, the noise functions and the tangent builder, and
// keeps the making of that input outside the timed loops. A soup lists its corners face after
// face: face f owns the points from starts[f] up to starts[f + 1]. Soups are cached by size, so
// the hierarchy benchmarks of one size share the same triangles, and the two intersection
// benchmarks also share the same 64 segments. That makes their times comparable even though they
// report in different units.
struct Soup {
    geo::FaceBvh::Points points;
    geo::FaceBvh::Ints starts{0};
    geo::FaceBvh::Ints ids;
};

// n small random triangles in the unit cube.
const Soup& soup(int n) {
    // Made soups stay for the life of the process. A returned reference holds only until soup() is
    // called with a new size, because growing the vector may move its entries; each benchmark
    // therefore fetches its soup once and keeps it for that run only.
    static std::vector<std::pair<int, Soup>> made;
    for (const auto& [count, s] : made) {
        if (count == n) {
            return s;
        }
    }
    Soup s;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> centre(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-0.01f, 0.01f);
    for (int f = 0; f < n; ++f) {
        const Vec3<float> c{centre(rng), centre(rng), centre(rng)};
        // Each corner lies within 0.01 of the centre on every axis, so a triangle spans at most
        // 0.02 per axis and may stick out of the cube by 0.01.
        for (int k = 0; k < 3; ++k) {
            s.points.push_back({c.x + offset(rng), c.y + offset(rng), c.z + offset(rng)});
        }
        // With the leading 0 this gives 0, 3, 6 for two faces, one entry more than there are
        // faces.
        s.starts.push_back(static_cast<int>(s.points.size()));
        s.ids.push_back(f);
    }
    made.emplace_back(n, std::move(s));
    return made.back().second;
}

std::vector<std::pair<Vec3<double>, Vec3<double>>> segments() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<Vec3<double>, Vec3<double>>> out;
    for (int i = 0; i < 64; ++i) {
        const Vec3<double> o{unit(rng), unit(rng), -0.1};
        const Vec3<double> e{unit(rng), unit(rng), 1.1};
        // The second value is the whole step to the end point, not a unit direction, so t runs
        // from 0 to 1 along the segment. From z = -0.1 to 1.1 it crosses the full height of the
        // soup.
        out.emplace_back(o, e - o);
    }
    return out;
}

void BM_BvhIntersect64(benchmark::State& state) {
    const Soup& s = soup(1000000);
    geo::FaceBvh tree;
    tree.build(s.points, s.starts, s.ids);
    const auto rays = segments();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [o, d] : rays) {
            double t, u, v;
            hits += tree.intersect(o, d, t, u, v) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BvhIntersect64)->Unit(benchmark::kMicrosecond);

void BM_BruteIntersect64(benchmark::State& state) {
    const Soup& s = soup(1000000);
    // The tree is needed here only because hitFace is its member; the loop below visits all faces
    // itself.
    geo::FaceBvh tree;
    tree.build(s.points, s.starts, s.ids);
    const auto rays = segments();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [o, d] : rays) {
            // 2.0 lies past the segment's end at t = 1, so a segment that meets no face keeps it
            // and is not counted.
            double best = 2.0;
            for (int f : s.ids) {
                double t, u, v;
                if (tree.hitFace(f, o, d, t, u, v) && t < best) {
                    best = t;
                }
            }
            hits += best <= 1.0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BruteIntersect64)->Unit(benchmark::kMillisecond);

void BM_BvhBuild(benchmark::State& state) {
    const Soup& s = soup(static_cast<int>(state.range(0)));
    // The tree outlives the iterations: every build after the first replaces an earlier one of the
    // same size.
    geo::FaceBvh tree;
    for (auto _ : state) {
        tree.build(s.points, s.starts, s.ids);
        benchmark::DoNotOptimize(tree.nodes().data());
    }
}
BENCHMARK(BM_BvhBuild)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

std::vector<math::Vec4f> noisePoints() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-50.0f, 50.0f);
    // The fixed seed gives both noise benchmarks the same 4096 points, so their item rates can be
    // compared directly.
    std::vector<math::Vec4f> points(4096);
    for (auto& p : points) {
        p = {d(rng), d(rng), d(rng), d(rng)};
    }
    return points;
}

void BM_SimplexSample(benchmark::State& state) {
    const auto points = noisePoints();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& p : points) {
            sum += noise::simplex(p);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SimplexSample);

void BM_UnifiedDefaults(benchmark::State& state) {
    const auto points = noisePoints();
    const noise::UnifiedParms parms;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& p : points) {
            sum += noise::unified(p, parms);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_UnifiedDefaults);

// A side x side grid of unit quads with uv = xy and one normal.
struct QuadGrid {
    TrackedVector<int32_t> starts{0};
    TrackedVector<Vec3<float>> positions, normals, uvs;

    explicit QuadGrid(int side) {
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                const float x = static_cast<float>(i), y = static_cast<float>(j);
                // Corners are not shared between quads: side 500 gives 250000 quads and 1000000
                // corners. They run counter-clockwise seen from +z, in line with the normal.
                for (const Vec3<float>& p : {Vec3<float>{x, y, 0}, Vec3<float>{x + 1, y, 0},
                                             Vec3<float>{x + 1, y + 1, 0}, Vec3<float>{x, y + 1, 0}}) {
                    positions.push_back(p);
                    normals.push_back({0, 0, 1});
                    uvs.push_back(p);
                }
                starts.push_back(static_cast<int32_t>(positions.size()));
            }
        }
    }
};

void BM_MikkTangents(benchmark::State& state) {
    const QuadGrid grid(static_cast<int>(state.range(0)));
    TrackedVector<Vec3<float>> tangents;
    TrackedVector<float> signs;
    for (auto _ : state) {
        const bool ok =
            geo::mikkTangents({grid.starts, grid.positions, grid.normals, grid.uvs}, tangents, signs);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_MikkTangents)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
