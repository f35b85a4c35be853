// The skin operator. 1,000 open polylines of 1,000 points skinned as quads
// with one float point and one float vertex attribute, cooked and released
// as the session does, against a plain parallel loop writing the same
// positions, face counts, vertex lists and values into arrays allocated
// once. And the two cases that must grow no faster than their output: one
// row of two points lengthened to the length of its neighbour, and
// two-direction skins of two U and two V sections of N points (about 2N
// inserted rows and columns, N x N cells), also keeping the sections, which
// merges the V sections into the output.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

// count polylines of the given lengths along x, polyline i at y = i (z = 1
// for the second family when across).
void buildLines(geo::Detail& d, const std::vector<int64_t>& lengths, bool across = false) {
    int64_t points = 0;
    for (const int64_t n : lengths) {
        points += n;
    }
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(points, static_cast<int64_t>(lengths.size()));
    int64_t next = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        d.setPrimitive(static_cast<int64_t>(i), next, static_cast<int32_t>(lengths[i]), false);
        for (int64_t k = 0; k < lengths[i]; ++k, ++next) {
            const double along = static_cast<double>(k) / static_cast<double>(lengths[i]);
            const double at = static_cast<double>(i);
            d.P()->setFromDouble(next, 0, across ? at : along);
            d.P()->setFromDouble(next, 1, across ? along : at);
            d.P()->setFromDouble(next, 2, across ? 1.0 : std::sin(along * 7.0));
            d.setVertexPoint(next, next);
        }
    }
}

struct SkinFixture {
    explicit SkinFixture(int32_t key)
        : u(&strings), v(&strings), node(3, TrackedString("skin1"), &strings, 0) {
        node.connect(0, &u, 0);
        const int64_t n = key / 4;
        switch (key % 4) {
            case 0: {
                buildLines(*u.output(), std::vector<int64_t>(static_cast<size_t>(n), n));
                geo::Detail& d = *u.output();
                geo::Attribute* w =
                    d.addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
                geo::Attribute* f =
                    d.addAttribute(geo::AttributeOwner::Vertex, "f", geo::Storage::Float, 1, 0, nullptr);
                for (int64_t p = 0; p < d.pointCount(); ++p) {
                    w->setFromDouble(p, 0, 0.001 * static_cast<double>(p % 1000));
                    f->setFromDouble(p, 0, 0.002 * static_cast<double>(p % 500));
                }
                prepareBaseline(n);
                break;
            }
            case 1:
                buildLines(*u.output(), {n, 2});
                break;
            default:
                buildLines(*u.output(), {n, n});
                buildLines(*v.output(), {n, n}, true);
                node.connect(1, &v, 0);
                node.findParm("prim")->setNumeric(0, key % 4 == 3 ? 1 : 0);
                break;
        }
    }

    // Arrays of the output of an n x n quad skin.
    void prepareBaseline(int64_t n) {
        const int64_t points = n * n;
        const int64_t faces = (n - 1) * (n - 1);
        positions.resize(static_cast<size_t>(3 * points));
        pointValues.resize(static_cast<size_t>(points));
        counts.resize(static_cast<size_t>(faces));
        vertexPoints.resize(static_cast<size_t>(4 * faces));
        vertexValues.resize(static_cast<size_t>(4 * faces));
    }

    // The writes of the skin's output, in parallel over its points and faces.
    void runBaseline(int64_t n) {
        const geo::Detail& in = *u.output();
        const auto& p = std::get<geo::PageAttribute<float>>(in.P()->values);
        const auto& w =
            std::get<geo::PageAttribute<float>>(in.findAttribute(geo::AttributeOwner::Point, "w")->values);
        const auto& f =
            std::get<geo::PageAttribute<float>>(in.findAttribute(geo::AttributeOwner::Vertex, "f")->values);
        const int64_t points = n * n;
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, points, 1024),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t i = r.begin(); i < r.end(); ++i) {
                                  for (int k = 0; k < 3; ++k) {
                                      positions[static_cast<size_t>(3 * i + k)] = p.get(i, k);
                                  }
                                  pointValues[static_cast<size_t>(i)] = w.get(i, 0);
                              }
                          });
        const int64_t spans = n - 1;
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, spans * spans, 1024),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t c = r.begin(); c < r.end(); ++c) {
                                  const int64_t row = c / spans;
                                  const int64_t col = c % spans;
                                  const int64_t corners[4] = {row * n + col, row * n + col + 1,
                                                              (row + 1) * n + col + 1, (row + 1) * n + col};
                                  counts[static_cast<size_t>(c)] = 4;
                                  for (int k = 0; k < 4; ++k) {
                                      vertexPoints[static_cast<size_t>(4 * c + k)] = corners[k];
                                      vertexValues[static_cast<size_t>(4 * c + k)] = f.get(corners[k], 0);
                                  }
                              }
                          });
    }

    StringsTable strings;
    bench::FixedSource u;
    bench::FixedSource v;
    Skin node;
    TrackedVector<float> positions;
    TrackedVector<float> pointValues;
    TrackedVector<int32_t> counts;
    TrackedVector<int64_t> vertexPoints;
    TrackedVector<float> vertexValues;
};

void runSkin(benchmark::State& state, int32_t kind) {
    SkinFixture& f = bench::fixtureFor<SkinFixture>(static_cast<int32_t>(state.range(0) * 4 + kind));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
        f.node.releaseCookBuffers();
    }
    state.counters["points"] = static_cast<double>(f.node.outputGeo(0)->pointCount());
}

void BM_SkinQuads(benchmark::State& state) {
    runSkin(state, 0);
}

void BM_SkinQuadsBaseline(benchmark::State& state) {
    SkinFixture& f = bench::fixtureFor<SkinFixture>(static_cast<int32_t>(state.range(0) * 4));
    for (auto _ : state) {
        f.runBaseline(state.range(0));
        benchmark::DoNotOptimize(f.vertexValues.data());
    }
}

void BM_SkinLengthenedRow(benchmark::State& state) {
    runSkin(state, 1);
}

void BM_SkinTwoDirections(benchmark::State& state) {
    runSkin(state, 2);
}

void BM_SkinTwoDirectionsKept(benchmark::State& state) {
    runSkin(state, 3);
}

BENCHMARK(BM_SkinQuads)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinQuadsBaseline)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinLengthenedRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinTwoDirections)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinTwoDirectionsKept)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
