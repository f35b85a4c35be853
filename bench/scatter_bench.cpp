// Scatter's placement of 1M points on a 100k-triangle mesh of uneven
// triangles against a plain area-weighted sampler over raw arrays; the
// shuffle and relaxation on top of it; and the growth of relaxation and of a
// Poisson cook from 100k to 1M. Scatter by count on spheres of 39,600 and
// 1,000 triangles with ids and radii, at its defaults otherwise but without
// relaxation: each count against a tenth of the cook of ten times as many
// points (what is left is the cost per cook), and 1M points against a raw
// loop that draws the same random numbers and writes the same points, ids
// and radii. 1M points on the mesh by a point density, carrying attributes
// and a group.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/math/mix64.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/scatter/point_range.h"
#include "geo/scatter/streams.h"
#include "nodes/params/parm.h"
#include "sops/points/scatter.h"

namespace zv {
namespace {

constexpr int kSide = 224;  // 2 x 224 x 224 = 100,352 triangles

// Triangles of a jittered grid whose rows also grow in height: uneven areas.
void fillMesh(geo::Detail& d) {
    // The fixed seed gives Scene, CarriedScene and RawMesh the same mesh, so the baseline samples
    // the very triangles that the operator does.
    std::mt19937_64 random(11);
    // Columns are 1 apart, so two neighbours moved towards each other by 0.35 still keep a gap of
    // 0.3 and the triangles do not flip.
    std::uniform_real_distribution<double> jitter(-0.35, 0.35);
    const int n = kSide + 1;
    d.setPointCount(int64_t{n} * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int64_t p = int64_t{r} * n + c;
            // The gap between rows grows from about 1.01 at the bottom to about 6.99 at the top,
            // and the last row lies at 224 * 4 = 896.
            const double y = r * (1 + 3.0 * r / kSide);
            // Points on the left and right border keep their x, and those on the top and bottom
            // border their y, so the outline stays an exact rectangle of 224 by 896.
            d.P()->setFromDouble(p, 0, c + (c > 0 && c < kSide ? jitter(random) : 0));
            d.P()->setFromDouble(p, 1, y + (r > 0 && r < kSide ? jitter(random) : 0));
        }
    }
    const int64_t triangles = int64_t{2} * kSide * kSide;
    d.setVertexAndPrimitiveCounts(3 * triangles, triangles);
    int64_t t = 0;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const int64_t a = int64_t{r} * n + c;
            // Both triangles share the diagonal from a to a + n + 1 and turn the same way.
            const int64_t corners[2][3] = {{a, a + n, a + n + 1}, {a, a + n + 1, a + 1}};
            for (const auto& tri : corners) {
                for (int k = 0; k < 3; ++k) {
                    d.setVertexPoint(3 * t + k, tri[k]);
                }
                d.setPrimitive(t, 3 * t, 3, true);
                ++t;
            }
        }
    }
}

// rows x rows unit quads.
void fillGrid(geo::Detail& d, int rows) {
    const int n = rows + 1;
    d.setPointCount(int64_t{n} * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            d.P()->setFromDouble(int64_t{r} * n + c, 0, c);
            d.P()->setFromDouble(int64_t{r} * n + c, 1, r);
        }
    }
    const int64_t quads = int64_t{rows} * rows;
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    for (int64_t q = 0; q < quads; ++q) {
        // The quad's row is scaled by the points per row, not the quads per row: with rows = 316,
        // quad 317 is row 1, column 1, and starts at point 317 + 1 = 318.
        const int64_t a = (q / rows) * n + q % rows;
        const int64_t corners[] = {a, a + n, a + n + 1, a + 1};
        for (int k = 0; k < 4; ++k) {
            d.setVertexPoint(4 * q + k, corners[k]);
        }
        d.setPrimitive(q, 4 * q, 4, true);
    }
}

// The result of findParm is dereferenced at once, so name has to be a parameter that the node has.
void setNumeric(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

struct Scene {
    explicit Scene(int32_t key) : source(&strings), node(2, TrackedString("scatter1"), &strings, 0) {
        // Key 0 is the uneven mesh; any other key is the side of a quad grid.
        if (key == 0) {
            fillMesh(*source.output());
        } else {
            fillGrid(*source.output(), key);
        }
        node.connect(0, &source, 0);
        // These settings are the bare placement; the benchmarks switch shuffling and relaxation on
        // for themselves.
        setNumeric(node, "useemergencylimit", 0);
        setNumeric(node, "relaxpoints", 0);
        setNumeric(node, "randomizeorder", 0);
        node.findParm("pointattribs")->setString(0, TrackedString());
        node.findParm("vertattribs")->setString(0, TrackedString());
    }
    StringsTable strings;
    bench::FixedSource source;
    Scatter node;
};

// Several benchmarks ask for the scene of key 0 and some switch shuffling or relaxation on. Both
// are therefore reset here, and a caller has to make its own changes after this call, not before.
Scene& meshScene(int64_t points) {
    Scene& s = bench::fixtureFor<Scene>(0);
    setNumeric(s.node, "npts", static_cast<double>(points));
    setNumeric(s.node, "forcetotal", 1);
    setNumeric(s.node, "randomizeorder", 0);
    setNumeric(s.node, "relaxpoints", 0);
    return s;
}

// Zero or less runs the body directly, on whatever threads TBB gives the caller. A positive count
// runs it in an arena limited to that many threads; execute returns only once the body has
// finished, so the body may capture locals by reference.
template <class Body>
void onThreads(int threads, Body&& body) {
    if (threads <= 0) {
        body();
    } else {
        tbb::task_arena(threads).execute(body);
    }
}

void cookLoop(benchmark::State& state, Scene& s, int threads) {
    for (auto _ : state) {
        onThreads(threads, [&] { s.node.cook(); });
    }
    // The count is taken from the last cook, outside the timed loop. It shows how many points a
    // Poisson cook really made.
    state.counters["points"] = static_cast<double>(s.node.outputGeo(0)->pointCount());
}

// range(0): threads, 0 for all cores.
void BM_ScatterPlacement(benchmark::State& state) {
    cookLoop(state, meshScene(1000000), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ScatterPlacement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScatterPlacementShuffled(benchmark::State& state) {
    Scene& s = meshScene(1000000);
    // Set after meshScene, which turns it off.
    setNumeric(s.node, "randomizeorder", 1);
    cookLoop(state, s, 0);
}
BENCHMARK(BM_ScatterPlacementShuffled)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten relaxation iterations on range(0) points of the mesh.
void BM_ScatterRelaxed(benchmark::State& state) {
    Scene& s = meshScene(state.range(0));
    setNumeric(s.node, "relaxpoints", 1);
    setNumeric(s.node, "relaxiterations", 10);
    cookLoop(state, s, 0);
}
BENCHMARK(BM_ScatterRelaxed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScatterPlacementSmall(benchmark::State& state) {
    // A tenth of the points of BM_ScatterPlacement, to show how placement time grows with the
    // count.
    cookLoop(state, meshScene(100000), 0);
}
BENCHMARK(BM_ScatterPlacementSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

// Poisson counts, density 1, on a grid of range(0)^2 unit quads.
void BM_ScatterPoissonGrid(benchmark::State& state) {
    // The grid's area equals its number of quads, so density 1 makes about 316 * 316 = 99,856
    // points for the first argument and about 1,000,000 for the second.
    Scene& s = bench::fixtureFor<Scene>(static_cast<int32_t>(state.range(0)));
    setNumeric(s.node, "forcetotal", 0);
    setNumeric(s.node, "densityscale", 1);
    cookLoop(state, s, 0);
}
BENCHMARK(BM_ScatterPoissonGrid)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1M points on the mesh, drawn by a point density, carrying a point colour,
// vertex uvs and a point group, with density and radius written out.
struct CarriedScene {
    explicit CarriedScene(int32_t) : source(&strings), node(2, TrackedString("scatter1"), &strings, 0) {
        geo::Detail& d = *source.output();
        fillMesh(d);
        geo::Attribute* density =
            d.addAttribute(geo::AttributeOwner::Point, "density", geo::Storage::Float, 1, 0, nullptr);
        geo::Attribute* cd =
            d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
        geo::ElementGroup* left = d.addGroup(geo::AttributeOwner::Point, "left", false, false);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            const double x = d.P()->getAsDouble(p, 0);
            // A row has 225 points, a multiple of 3, so p % 3 equals the column modulo 3 and the
            // densities 1, 2 and 3 form stripes along the columns.
            density->setFromDouble(p, 0, 1 + (p % 3));
            cd->setFromDouble(p, 0, x / kSide);
            cd->setFromDouble(p, 1, static_cast<double>(p % 7) / 7);
            // x runs from 0 to 224, so this takes the points left of 112, about half of the mesh.
            if (x < kSide / 2) {
                left->add(p);
            }
        }
        geo::Attribute* uv =
            d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            // The three corners of a triangle get 0, 0.5 and 1, so corners that share a point can
            // differ, which makes these true vertex values.
            uv->setFromDouble(v, 0, static_cast<double>(v % 3) / 2);
        }
        node.connect(0, &source, 0);
        // The parameters are set once, here, because BM_ScatterCarried is the only user of this
        // scene and changes none of them.
        setNumeric(node, "npts", 1000000);
        setNumeric(node, "useemergencylimit", 0);
        setNumeric(node, "relaxpoints", 0);
        setNumeric(node, "randomizeorder", 0);
        setNumeric(node, "usedensityattrib", 1);
        setNumeric(node, "useoutputdensityattrib", 1);
        setNumeric(node, "useoutputradiusattrib", 1);
        node.findParm("pointattribs")->setString(0, TrackedString("Cd left"));
        node.findParm("vertattribs")->setString(0, TrackedString("uv"));
    }
    StringsTable strings;
    bench::FixedSource source;
    Scatter node;
};

void BM_ScatterCarried(benchmark::State& state) {
    CarriedScene& s = bench::fixtureFor<CarriedScene>(0);
    for (auto _ : state) {
        s.node.cook();
    }
    state.counters["points"] = static_cast<double>(s.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_ScatterCarried)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: cumulative areas, then per point a counter hash, a binary
// search and a uniform barycentric draw, written to a float array.
struct RawMesh {
    // The detail and its string table are local: the corners are copied out as floats, and nothing
    // of the detail is needed afterwards.
    RawMesh() {
        StringsTable strings;
        geo::Detail d(&strings);
        fillMesh(d);
        const int64_t t = d.primitiveCount();
        corners.resize(static_cast<size_t>(9 * t));
        // Only sized here. The running areas are filled in the timed loop, since summing them is
        // part of the work the baseline stands for.
        cumulative.resize(static_cast<size_t>(t));
        for (int64_t i = 0; i < t; ++i) {
            for (int k = 0; k < 3; ++k) {
                const int64_t p = d.vertexPoint.get(3 * i + k, 0);
                for (int c = 0; c < 3; ++c) {
                    corners[static_cast<size_t>(9 * i + 3 * k + c)] =
                        static_cast<float>(d.P()->getAsDouble(p, c));
                }
            }
        }
    }
    std::vector<float> corners;
    std::vector<double> cumulative;
    std::vector<float> out;
};

// Keeps the top 53 bits, as many as a double holds exactly, and scales them to at least 0 and
// below 1. A value with only the highest bit set gives 0.5.
double unit(uint64_t x) {
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}

void BM_AreaSamplerBaseline(benchmark::State& state) {
    // Static, so the mesh is built on the first call, ahead of the timed loop, and shared by the
    // runs with all cores and with one thread.
    static RawMesh mesh;
    const int threads = static_cast<int>(state.range(0));
    constexpr int64_t kPoints = 1000000;
    for (auto _ : state) {
        onThreads(threads, [&] {
            const size_t t = mesh.cumulative.size();
            const float* v = mesh.corners.data();
            double sum = 0;
            // Serial, because each entry needs the sum before it. A triangle adds half the length
            // of the cross product of two of its edges.
            for (size_t i = 0; i < t; ++i) {
                const float* a = v + 9 * i;
                const double e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
                const double e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
                const double cx = e1[1] * e2[2] - e1[2] * e2[1];
                const double cy = e1[2] * e2[0] - e1[0] * e2[2];
                const double cz = e1[0] * e2[1] - e1[1] * e2[0];
                sum += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
                mesh.cumulative[i] = sum;
            }
            // Allocates on the first iteration only; later ones find the size already right.
            mesh.out.resize(3 * kPoints);
            tbb::parallel_for(
                tbb::blocked_range<int64_t>(0, kPoints, 4096), [&](const tbb::blocked_range<int64_t>& r) {
                    for (int64_t k = r.begin(); k < r.end(); ++k) {
                        // The draw depends on the point number alone, so the points come out the
                        // same however TBB splits the range.
                        const uint64_t x = math::mix64(static_cast<uint64_t>(k) * 0x9e3779b97f4a7c15ull);
                        const double target = unit(x) * sum;
                        // Finds the first running area above target, so a triangle is hit in
                        // proportion to its area. With areas 1 and 3 the sums are 1 and 4: target
                        // 0.5 picks triangle 0, target 1 picks triangle 1. Should rounding bring
                        // target up to the full sum, the search ends past the last entry and the
                        // limit of t - 1 brings it back.
                        const size_t i = std::min<size_t>(
                            std::upper_bound(mesh.cumulative.begin(), mesh.cumulative.end(), target) -
                                mesh.cumulative.begin(),
                            t - 1);
                        double b1 = unit(math::mix64(x + 1));
                        double b2 = unit(math::mix64(x + 2));
                        // The pair covers a parallelogram, and the half beyond the diagonal is
                        // mirrored into the triangle: (0.8, 0.6) becomes (0.2, 0.4). The points
                        // stay uniform and no draw is thrown away.
                        if (b1 + b2 > 1) {
                            b1 = 1 - b1;
                            b2 = 1 - b2;
                        }
                        const float* a = v + 9 * i;
                        for (int c = 0; c < 3; ++c) {
                            mesh.out[static_cast<size_t>(3 * k + c)] =
                                static_cast<float>(a[c] + b1 * (a[3 + c] - a[c]) + b2 * (a[6 + c] - a[c]));
                        }
                    }
                });
        });
        benchmark::DoNotOptimize(mesh.out.data());
    }
}
BENCHMARK(BM_AreaSamplerBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A latitude-longitude sphere of unit radius: rings - 1 rows of points
// between the poles, 2 segments (rings - 1) triangles, clockwise from
// outside.
void fillSphere(geo::Detail& d, int rings, int segments) {
    // For 100 rings and 200 segments this is 2 + 99 * 200 = 19,802.
    const int64_t points = 2 + int64_t{rings - 1} * segments;
    d.setPointCount(points);
    auto put = [&](int64_t p, double x, double y, double z) {
        d.P()->setFromDouble(p, 0, x);
        d.P()->setFromDouble(p, 1, y);
        d.P()->setFromDouble(p, 2, z);
    };
    put(0, 0, 0, 1);
    for (int i = 1; i < rings; ++i) {
        const double theta = M_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * M_PI * j / segments;
            put(1 + int64_t{i - 1} * segments + j, std::sin(theta) * std::cos(phi),
                std::sin(theta) * std::sin(phi), std::cos(theta));
        }
    }
    put(points - 1, 0, 0, -1);
    // Rings count from 1 to rings - 1, as the poles hold the first and last index. The modulo lets
    // callers pass j + 1 without a check: at the last segment it wraps to the ring's first point.
    auto at = [&](int ring, int j) {
        return 1 + int64_t{ring - 1} * segments + j % segments;
    };
    std::vector<std::array<int64_t, 3>> triangles;
    for (int j = 0; j < segments; ++j) {
        // The two caps list their ring points in opposite order, which keeps them facing the same
        // way as the bands.
        triangles.push_back({0, at(1, j + 1), at(1, j)});
        triangles.push_back({points - 1, at(rings - 1, j), at(rings - 1, j + 1)});
    }
    // Stops at rings - 2, since a band needs the ring after it. These rings - 2 bands and the caps
    // make 2 * segments * (rings - 1) triangles.
    for (int i = 1; i + 1 < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    const auto n = static_cast<int64_t>(triangles.size());
    d.setVertexAndPrimitiveCounts(3 * n, n);
    for (int64_t t = 0; t < n; ++t) {
        for (int k = 0; k < 3; ++k) {
            d.setVertexPoint(3 * t + k, triangles[static_cast<size_t>(t)][static_cast<size_t>(k)]);
        }
        d.setPrimitive(t, 3 * t, 3, true);
    }
}

// key: the triangle count, 39,600 or 1,000.
struct SphereScene {
    explicit SphereScene(int32_t triangles)
        : source(&strings), node(2, TrackedString("scatter1"), &strings, 0) {
        // 2 * 25 * 20 = 1,000 triangles here and 2 * 200 * 99 = 39,600 below. Any key other than
        // 1000 gets the larger sphere.
        if (triangles == 1000) {
            fillSphere(*source.output(), 21, 25);
        } else {
            fillSphere(*source.output(), 100, 200);
        }
        node.connect(0, &source, 0);
        setNumeric(node, "relaxpoints", 0);
        setNumeric(node, "useoutputidattrib", 1);
        setNumeric(node, "useoutputradiusattrib", 1);
    }
    // The count is set on every cook, because benchmarks with different counts use the same sphere
    // key.
    void cook(int64_t points) {
        setNumeric(node, "npts", static_cast<double>(points));
        node.cook();
    }
    StringsTable strings;
    bench::FixedSource source;
    Scatter node;
};

// range(0) triangles, range(1) points.
void BM_ScatterSphere(benchmark::State& state) {
    SphereScene& s = bench::fixtureFor<SphereScene>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        s.cook(state.range(1));
    }
    // Checked after the loop, so it costs no measured time; a cook that made another number of
    // points is reported as an error instead of a time.
    if (s.node.outputGeo(0)->pointCount() != state.range(1)) {
        state.SkipWithError("the count was not met");
    }
}
BENCHMARK(BM_ScatterSphere)
    ->Args({39600, 100000})
    ->Args({39600, 1000000})
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The cook of ten times range(1) points, a tenth of its time counted.
void BM_ScatterSphereTenthOfTenfold(benchmark::State& state) {
    // If a cook costs a fixed part plus a part per point, a tenth of the tenfold cook holds the
    // full point cost but a tenth of the fixed one. With 10 ms fixed and 20 ms per 100,000 points,
    // the plain cook takes 30 ms and this reports 210 / 10 = 21 ms; the difference of 9 ms is nine
    // tenths of the fixed cost.
    SphereScene& s = bench::fixtureFor<SphereScene>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.cook(10 * state.range(1));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The time given here counts only because the benchmark is registered with UseManualTime.
        state.SetIterationTime(took.count() / 10);
    }
}
BENCHMARK(BM_ScatterSphereTenthOfTenfold)
    ->Args({39600, 100000})
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The triangles' corners as flat floats, and the point ranges and density
// of a cook of the 39,600-triangle sphere.
struct RawSphere {
    explicit RawSphere(int32_t points) {
        SphereScene& s = bench::fixtureFor<SphereScene>(39600);
        // The ranges read below from the node's scratch belong to this cook, so it has to come
        // first and use the same number of points.
        s.cook(points);
        const geo::Detail& d = *s.source.output();
        const int64_t t = d.primitiveCount();
        corners.resize(static_cast<size_t>(9 * t));
        for (int64_t i = 0; i < t; ++i) {
            for (int k = 0; k < 3; ++k) {
                const int64_t p = d.vertexPoint.get(3 * i + k, 0);
                for (int c = 0; c < 3; ++c) {
                    // Nine floats per triangle in primitive order; the raw loop finds a triangle's
                    // corners by 9 times its slot.
                    corners[static_cast<size_t>(9 * i + 3 * k + c)] =
                        static_cast<float>(d.P()->getAsDouble(p, c));
                }
            }
        }
        ranges = s.node.scratch().ranges;
        double area = 0;
        for (int64_t i = 0; i < t; ++i) {
            const float* a = corners.data() + 9 * i;
            const double e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
            const double e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
            const double cx = e1[1] * e2[2] - e1[2] * e2[1];
            const double cy = e1[2] * e2[0] - e1[0] * e2[2];
            const double cz = e1[0] * e2[1] - e1[1] * e2[0];
            area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        }
        // points / area is the mean density, so the radius falls with the square root of the
        // count: four times the points halve it. One value serves the whole sphere.
        radius = static_cast<float>(std::sqrt(1 / (points / area * 3.4641016151377544)));
        // The output arrays are sized here, so the raw loop's time holds no allocation.
        positions.resize(static_cast<size_t>(3 * points));
        ids.resize(static_cast<size_t>(points));
        radii.resize(static_cast<size_t>(points));
    }
    std::vector<float> corners;
    TrackedVector<geo::scatter::PointRange> ranges;
    float radius = 0;
    std::vector<float> positions;
    std::vector<int32_t> ids;
    std::vector<float> radii;
};

// Per range the primitive's stream, two draws per point folded into the
// triangle, and the point, its id and its radius written.
void BM_ScatterSphereRawLoopBaseline(benchmark::State& state) {
    RawSphere& raw = bench::fixtureFor<RawSphere>(static_cast<int32_t>(state.range(0)));
    namespace sc = geo::scatter;
    // The last entry only closes the one before it, so there is one range fewer than there are
    // entries.
    const int64_t rangeCount = static_cast<int64_t>(raw.ranges.size()) - 1;
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, rangeCount, 64), [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t m = r.begin(); m < r.end(); ++m) {
                    const sc::PointRange range = raw.ranges[static_cast<size_t>(m)];
                    // A range ends where the next begins: with first values 0, 3 and 7, range 0
                    // covers points 0 to 2 and range 1 points 3 to 6. Tasks thus write separate
                    // points and need no locking.
                    const int32_t end = raw.ranges[static_cast<size_t>(m + 1)].first;
                    // The stream starts from the slot's own key, so its draws do not depend on
                    // which thread takes the range or in what order.
                    sc::PrimStream stream(sc::primitiveKey(range.slot), 0, sc::kGenerationSalt);
                    const float* a = raw.corners.data() + 9 * int64_t{range.slot};
                    for (int32_t i = range.first; i < end; ++i) {
                        // Two separate statements fix the order of the draws: u takes the first
                        // and v the second.
                        double u = stream.next();
                        double v = stream.next();
                        // The same fold into the triangle as in BM_AreaSamplerBaseline, so every
                        // point takes exactly two draws.
                        if (u + v > 1) {
                            u = 1 - u;
                            v = 1 - v;
                        }
                        float* out = raw.positions.data() + 3 * int64_t{i};
                        for (int c = 0; c < 3; ++c) {
                            out[c] = static_cast<float>(a[c] + u * (a[3 + c] - a[c]) + v * (a[6 + c] - a[c]));
                        }
                        raw.ids[static_cast<size_t>(i)] = i;
                        raw.radii[static_cast<size_t>(i)] = raw.radius;
                    }
                }
            });
        benchmark::DoNotOptimize(raw.positions.data());
    }
}
BENCHMARK(BM_ScatterSphereRawLoopBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
