// The texture operator's projections on a 1000 x 1000 grid against a plain
// parallel loop computing the same coordinates, bounds included, from a
// packed float array into another.
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "geo/texture/texture_coords.h"
#include "sops/attributes/texture.h"

namespace zv {
namespace {

// strings comes first because the source and the node are initialised with its address, in
// declaration order.
struct Fixture {
    StringsTable strings;
    bench::FixedSource source{&strings};
    Texture node{2, TrackedString("texture1"), &strings, 0};
    std::vector<float> packed;

    // The argument is ignored: the grid has a fixed size, and the benchmarks here pass 1.
    explicit Fixture(int32_t) {
        geo::generators::GridShape shape;
        shape.rows = 1000;
        shape.cols = 1000;
        shape.size[0] = 10;
        shape.size[1] = 10;
        geo::generators::buildGrid(*source.output(), shape, nullptr);
        node.connect(0, &source, 0);
        const int64_t n = source.output()->pointCount();
        // Three floats a point, so 3000000 for the 1000 x 1000 grid. The plain loop reads this
        // copy and does not go through the paged attribute.
        packed.resize(static_cast<size_t>(3 * n));
        std::get<geo::PageAttribute<float>>(source.output()->P()->values)
            .copyVec3Range(0, n, packed.data(), 3);
    }
};

// Both parameters are set before each timed loop, so a run does not depend on the projection that
// an earlier benchmark chose on the same node.
void cookTexture(benchmark::State& state, int type, int coord) {
    Fixture& f = bench::fixtureFor<Fixture>(1);
    f.node.findParm("type")->setNumeric(0, type);
    f.node.findParm("coord")->setNumeric(0, coord);
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0));
    }
}

// Bounds by a parallel reduction, then the projection of every point.
void plainProjection(benchmark::State& state, int type) {
    Fixture& f = bench::fixtureFor<Fixture>(1);
    const int64_t n = static_cast<int64_t>(f.packed.size() / 3);
    // Allocated once, outside the timing, so the loop measures only the bounds and the projection.
    std::vector<float> out(f.packed.size());
    using Box = std::array<float, 6>;
    const float inf = std::numeric_limits<float>::infinity();
    for (auto _ : state) {
        // Entries 0 to 2 hold the minima and 3 to 5 the maxima. The start value is an inverted box
        // that the first finite point replaces. It must be neutral, because the reduction may
        // start several partial results from it.
        const Box box = tbb::parallel_reduce(
            tbb::blocked_range<int64_t>(0, n), Box{inf, inf, inf, -inf, -inf, -inf},
            [&](const tbb::blocked_range<int64_t>& r, Box b) {
                for (int64_t i = r.begin(); i < r.end(); ++i) {
                    for (int k = 0; k < 3; ++k) {
                        // The running bound is the first argument, so a NaN coordinate compares
                        // false and leaves the bound as it was. The same holds for the maximum
                        // below.
                        b[static_cast<size_t>(k)] = std::min(b[static_cast<size_t>(k)], f.packed[3 * i + k]);
                        b[static_cast<size_t>(k + 3)] =
                            std::max(b[static_cast<size_t>(k + 3)], f.packed[3 * i + k]);
                    }
                }
                return b;
            },
            [](Box a, const Box& b) {
                // Joining takes the smaller minima and the larger maxima, so the box does not
                // depend on how the range was split.
                for (int k = 0; k < 3; ++k) {
                    a[static_cast<size_t>(k)] =
                        std::min(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)]);
                    a[static_cast<size_t>(k + 3)] =
                        std::max(a[static_cast<size_t>(k + 3)], b[static_cast<size_t>(k + 3)]);
                }
                return a;
            });
        // The frame is derived from the finished box, which is why the bounds and the projection
        // are two separate passes over the points.
        const geo::texture::ProjectionFrame frame = geo::texture::ProjectionFrame::fromBounds(
            type, 1, {box[0], box[1], box[2]}, {box[3], box[4], box[5]});
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, n), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t i = r.begin(); i < r.end(); ++i) {
                const std::array<float, 3> uvw =
                    geo::texture::projectPosition(frame, f.packed.data() + 3 * i);
                // Point i writes only floats 3 * i to 3 * i + 2, so the ranges can run in parallel
                // without locks.
                std::copy(uvw.begin(), uvw.end(), out.begin() + 3 * i);
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_TextureOrthographicPoints(benchmark::State& state) {
    cookTexture(state, geo::texture::kOrthographic, 1);
}
BENCHMARK(BM_TextureOrthographicPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TexturePolarPoints(benchmark::State& state) {
    cookTexture(state, geo::texture::kPolar, 1);
}
BENCHMARK(BM_TexturePolarPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

// Differs from BM_TextureOrthographicPoints only in coord, 2 instead of 1, so the gap between the
// two times is the cost of that choice.
void BM_TextureOrthographicVertices(benchmark::State& state) {
    cookTexture(state, geo::texture::kOrthographic, 2);
}
BENCHMARK(BM_TextureOrthographicVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loop yields one coordinate for each point, so it pairs with the point benchmark of the same
// projection and not with the vertex one.
void BM_PlainOrthographic(benchmark::State& state) {
    plainProjection(state, geo::texture::kOrthographic);
}
BENCHMARK(BM_PlainOrthographic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPolar(benchmark::State& state) {
    plainProjection(state, geo::texture::kPolar);
}
BENCHMARK(BM_PlainPolar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
