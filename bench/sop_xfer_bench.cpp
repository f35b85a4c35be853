// Transfer of three float triples onto 1M output points, each blended from
// three source points, against a plain parallel loop that blends the same
// values from raw arrays.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/sop_xfer.h"

namespace zv {
namespace {

// The source and the output both have this many points, so source numbers wrap at it and an array
// with three entries per point holds 3 * kPoints.
constexpr int64_t kPoints = 1000000;
constexpr int kAttributes = 3;
const char* const kNames[kAttributes] = {"a", "b", "c"};

// Source j of output point i and its weight.
int64_t sourceIndex(int64_t i, int j) {
    // Sources 0 and 1 are neighbours while source 2 lies 7919 points further on, so each blend
    // mixes near and distant reads. The remainder keeps the last points in range: i = 999999 with
    // j = 1 gives 0.
    const int64_t steps[3] = {0, 1, 7919};
    return (i + steps[j]) % kPoints;
}
// The weights sum to one, so a blended value stays within the range of its three sources, up to
// rounding.
constexpr float kWeights[3] = {0.2f, 0.3f, 0.5f};

// Table of sources and weights, with entry 3 * i + j for source j of output point i. Both
// benchmarks build it before their timed loop, so working out the indices is not measured.
struct Blend {
    std::vector<int64_t> indices = std::vector<int64_t>(3 * kPoints);
    std::vector<float> weights = std::vector<float>(3 * kPoints);

    Blend() {
        for (int64_t i = 0; i < kPoints; ++i) {
            for (int j = 0; j < 3; ++j) {
                indices[3 * i + j] = sourceIndex(i, j);
                weights[3 * i + j] = kWeights[j];
            }
        }
    }

    // Only reads the two arrays, so concurrent calls for different points do not disturb each
    // other.
    geo::ElementSource operator()(int64_t i) const {
        const int64_t* k = &indices[3 * i];
        const float* w = &weights[3 * i];
        return geo::sop_xfer::triangleSource(k[0], k[1], k[2], w[0], w[1], w[2]);
    }
};

// Gives whole numbers from 0 to 100, which float holds exactly; i = 50, a = 1, c = 2 gives 300 %
// 101 = 98.
float sourceValue(int64_t i, int a, int c) {
    return static_cast<float>((i * (a + c + 3)) % 101);
}

void BM_TransferAttributes(benchmark::State& state) {
    StringsTable strings;
    geo::Detail source(&strings);
    geo::Detail output(&strings);
    source.setPointCount(kPoints);
    output.setPointCount(kPoints);
    for (int a = 0; a < kAttributes; ++a) {
        geo::Attribute* attribute =
            source.addAttribute(geo::AttributeOwner::Point, kNames[a], geo::Storage::Float, 3, 0, nullptr);
        // std::get throws unless the variant holds float pages, so this type must match the
        // storage requested above.
        auto& store = std::get<geo::PageAttribute<float>>(attribute->values);
        for (int64_t i = 0; i < kPoints; ++i) {
            for (int c = 0; c < 3; ++c) {
                store.set(i, c, sourceValue(i, a, c));
            }
        }
    }
    const Blend blend;
    for (auto _ : state) {
        geo::sop_xfer::transferAttributes(output, source, geo::AttributeOwner::Point, kPoints, blend, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransferAttributes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawParallelBlend(benchmark::State& state) {
    std::vector<std::vector<float>> from(kAttributes, std::vector<float>(3 * kPoints));
    std::vector<std::vector<float>> to(kAttributes, std::vector<float>(3 * kPoints));
    for (int a = 0; a < kAttributes; ++a) {
        for (int64_t i = 0; i < kPoints; ++i) {
            for (int c = 0; c < 3; ++c) {
                from[a][3 * i + c] = sourceValue(i, a, c);
            }
        }
    }
    const Blend blend;
    for (auto _ : state) {
        for (int a = 0; a < kAttributes; ++a) {
            const float* in = from[a].data();
            float* out = to[a].data();
            // A point writes only its own three floats, so the ranges never touch the same
            // element. The attributes run one after another.
            tbb::parallel_for(tbb::blocked_range<int64_t>(0, kPoints, 1024), [&](const auto& r) {
                for (int64_t i = r.begin(); i < r.end(); ++i) {
                    const int64_t* k = &blend.indices[3 * i];
                    const float* w = &blend.weights[3 * i];
                    for (int c = 0; c < 3; ++c) {
                        // The sum is kept in double and rounded to float once, when it is stored.
                        double sum = 0.0;
                        for (int j = 0; j < 3; ++j) {
                            sum += static_cast<double>(in[3 * k[j] + c]) * static_cast<double>(w[j]);
                        }
                        out[3 * i + c] = static_cast<float>(sum);
                    }
                }
            });
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RawParallelBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
