// AttribTransfer of a 3-float point attribute with 4 samples from 50k onto
// 50k random points, the whole cook, against a brute-force parallel
// k-nearest loop that gives the same indices and weights (checked once before
// timing); and the same transfer at 100k and 1M points of equal density.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_samples.h"
#include "geo/attributes/transfer_scratch.h"
#include "geo/attributes/transfer_select.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/attributes/attrib_transfer.h"

namespace zv {
namespace {

namespace ga = geo::attributes;
using bench::FixedSource;

constexpr int kSamples = 4;
// The node's defaults: Elendt kernel of radius 10, threshold 10, no band.
constexpr double kRadius = 10;
// The threshold of 10 squared, so that distances are compared without a square root. A source
// point at offset (6, 8, 0) has 36 + 64 = 100 and is still in range, since only greater values are
// skipped.
constexpr double kMaxD2 = 100;

// n random points in a cube whose side keeps 50k points 100 units apart
// per side, with the point attribute "v" (3 floats) on the source.
void buildCloud(geo::Detail& d, int64_t n, uint32_t seed, bool withValues) {
    std::mt19937 rng(seed);
    // The volume grows with n, which keeps the density at 0.05 points per cubic unit: 400k points
    // give a side of 200. A sphere of radius 10 then holds about 209 source points at every size,
    // so the work per point stays level away from the faces of the cube.
    const double side = 100 * std::cbrt(static_cast<double>(n) / 50000);
    std::uniform_real_distribution<double> u(0, side);
    d.clear();
    d.setPointCount(n);
    auto& p = d.positions();
    for (int64_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            p.set(i, k, static_cast<float>(u(rng)));
        }
    }
    if (withValues) {
        geo::Attribute* v =
            d.addAttribute(geo::AttributeOwner::Point, "v", geo::Storage::Float, 3, 0, nullptr);
        for (int64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                // Whole numbers from 0 to 100, which a float holds exactly. Point 40 gets 120, 160
                // and 200 modulo 101: 19, 59 and 99.
                v->setFromDouble(i, k, static_cast<double>((i * (k + 3)) % 101));
            }
        }
    }
}

// Flat copies of the positions (x, y, z per point) and of "v".
std::vector<double> flatten(const geo::Detail& d, const char* name) {
    // The attribute must exist and have three components; the pointer is used without a check.
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
    std::vector<double> out(static_cast<size_t>(3 * d.pointCount()));
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        for (int k = 0; k < 3; ++k) {
            out[3 * i + k] = a->getAsDouble(i, k);
        }
    }
    return out;
}

// Indices and weights have kSamples slots per destination point, so sample j of point e is at e *
// kSamples + j. Only the first counts[e] slots are meaningful; values has three floats per point.
struct BruteResult {
    std::vector<int32_t> indices;
    std::vector<float> weights;
    std::vector<int32_t> counts;
    std::vector<float> values;
};

// For every destination point: the kSamples nearest source points within
// kMaxD2 (ties to the lower number) by scanning all of them, the
// normalised kernel weights, and the weighted value.
void bruteForce(const std::vector<double>& from, const std::vector<double>& to,
                const std::vector<double>& values, BruteResult& r) {
    const int64_t n = static_cast<int64_t>(from.size() / 3);
    const int64_t m = static_cast<int64_t>(to.size() / 3);
    // Every run starts from zeros. The values need it because they are summed in place, and a
    // second run would otherwise add to the first. The buffers keep their capacity, so repeated
    // runs on the same sizes do not allocate them again.
    r.indices.assign(static_cast<size_t>(m * kSamples), 0);
    r.weights.assign(static_cast<size_t>(m * kSamples), 0);
    r.counts.assign(static_cast<size_t>(m), 0);
    r.values.assign(static_cast<size_t>(3 * m), 0);
    // Each destination point writes only its own slots of r, so the ranges need no locking.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, m, 64), [&](const tbb::blocked_range<int64_t>& range) {
        // One heap per range, cleared for each point so that its storage is reused.
        std::vector<std::pair<double, int32_t>> best;
        for (int64_t e = range.begin(); e < range.end(); ++e) {
            best.clear();
            const double* q = to.data() + 3 * e;
            for (int64_t s = 0; s < n; ++s) {
                const double* p = from.data() + 3 * s;
                const double dx = p[0] - q[0];
                const double dy = p[1] - q[1];
                const double dz = p[2] - q[2];
                const double d2 = dx * dx + dy * dy + dz * dz;
                if (d2 > kMaxD2) {
                    continue;
                }
                // Pairs compare by distance first and then by number, which is what settles ties
                // in favour of the lower source point.
                const std::pair<double, int32_t> entry{d2, static_cast<int32_t>(s)};
                // A max-heap of the best samples so far, with the worst at the front. With squared
                // distances 1, 4, 9 and 16 held, a new 5 replaces the 16, while a new 20 is
                // dropped after one comparison.
                if (best.size() < static_cast<size_t>(kSamples)) {
                    best.push_back(entry);
                    std::push_heap(best.begin(), best.end());
                } else if (entry < best.front()) {
                    std::pop_heap(best.begin(), best.end());
                    best.back() = entry;
                    std::push_heap(best.begin(), best.end());
                }
            }
            // With no source point in range the count stays 0 and the values stay zero.
            if (best.empty()) {
                continue;
            }
            // Puts the nearest first. The order matters twice: the fallback below takes slot 0 as
            // the nearest, and sameSamples compares slot by slot.
            std::sort_heap(best.begin(), best.end());
            double sum = 0;
            for (size_t j = 0; j < best.size(); ++j) {
                // The distance as a fraction of the kernel radius. A sample exactly 10 away gives
                // c = 1 and weight 0, although the threshold lets it through.
                const double c = std::sqrt(best[j].first) / kRadius;
                const double w = c >= 1 ? 0 : ga::kernel(ga::kKernelElendt, c);
                r.indices[e * kSamples + j] = best[j].second;
                r.weights[e * kSamples + j] = static_cast<float>(w);
                sum += w;
            }
            // The count for the fallback: when all weights are zero, as when every sample lies
            // exactly at the radius, the nearest one alone gets weight 1. This also avoids
            // dividing by a zero sum.
            int32_t count = 1;
            if (sum > 0) {
                for (size_t j = 0; j < best.size(); ++j) {
                    // Divides the weight already rounded to float by the sum kept in double. The
                    // exact comparison in sameSamples depends on such rounding steps, so changing
                    // the precision here can make the check fail.
                    r.weights[e * kSamples + j] = static_cast<float>(r.weights[e * kSamples + j] / sum);
                }
                count = static_cast<int32_t>(best.size());
            } else {
                r.weights[e * kSamples] = 1;
            }
            r.counts[e] = count;
            for (int32_t j = 0; j < count; ++j) {
                const double* v = values.data() + 3 * r.indices[e * kSamples + j];
                for (int k = 0; k < 3; ++k) {
                    r.values[3 * e + k] += static_cast<float>(r.weights[e * kSamples + j] * v[k]);
                }
            }
        }
    });
}

// Whether the transfer's point stage finds the brute force's samples.
bool sameSamples(const geo::Detail& from, const geo::Detail& to, const BruteResult& brute) {
    // Both selections and the resulting samples live in this scratch, so the two select calls must
    // come before runPointStage.
    ga::TransferScratch s;
    ga::selectTransferElements(from, "", 1, s.sourcePoints, s.sourcePrimitives, nullptr, s.patternResult,
                               nullptr, nullptr);
    ga::selectTransferElements(to, "", 1, s.destPoints, s.destPrimitives, nullptr, s.patternResult, nullptr,
                               nullptr);
    ga::TransferSettings settings;
    settings.radius = kRadius;
    settings.samples = kSamples;
    settings.blend.threshold = true;
    settings.blend.distance = std::sqrt(kMaxD2);
    // Derived from the blend settings, so threshold and distance have to be set first; the
    // distance is the root of 100, that is 10, to match the scan.
    settings.maxD2 = ga::maxDistance2(settings.blend);
    if (!ga::runPointStage(from, to, settings, s)) {
        return false;
    }
    const ga::TransferSamples& t = s.pointSamples;
    for (int64_t e = 0; e < to.pointCount(); ++e) {
        // Counts are compared first, because slots past the count may differ without meaning
        // anything. Indices and weights must then be equal exactly, with no tolerance.
        if (t.counts[e] != brute.counts[e]) {
            return false;
        }
        for (int32_t j = 0; j < t.counts[e]; ++j) {
            if (t.indices[e * kSamples + j] != brute.indices[e * kSamples + j] ||
                t.weights[e * kSamples + j] != brute.weights[e * kSamples + j]) {
                return false;
            }
        }
    }
    return true;
}

void setNumber(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

void runTransfer(benchmark::State& state, int64_t n) {
    // Declared first and so destroyed last, as the sources and the node are all given a pointer to
    // it.
    StringsTable strings;
    FixedSource from(&strings);
    FixedSource to(&strings);
    // The seeds 11 and 12 give two unrelated clouds, so that destination points do not coincide
    // with source points. BM_BruteForceTransfer50k uses the same seeds and thus the same clouds.
    buildCloud(*from.output(), n, 11, true);
    buildCloud(*to.output(), n, 12, false);
    AttribTransfer node(2, TrackedString("attribtransfer"), &strings, 0);
    // Input 0 takes the points that receive the attribute and input 1 the ones that supply it;
    // only the latter has "v".
    node.connect(0, &to, 0);
    node.connect(1, &from, 0);
    setNumber(node, "maxsamplecount", kSamples);
    for (auto _ : state) {
        node.cook();
        // Inside the timed loop, so releasing the buffers counts towards each pass, and the next
        // cook does not start with them.
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AttribTransfer50k(benchmark::State& state) {
    runTransfer(state, 50000);
}
// Wall-clock time, because the work may run on TBB's worker threads, whose share the CPU time of
// the main thread would not show.
BENCHMARK(BM_AttribTransfer50k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BruteForceTransfer50k(benchmark::State& state) {
    StringsTable strings;
    geo::Detail from(&strings);
    geo::Detail to(&strings);
    buildCloud(from, 50000, 11, true);
    buildCloud(to, 50000, 12, false);
    const std::vector<double> fromP = flatten(from, "P");
    const std::vector<double> toP = flatten(to, "P");
    const std::vector<double> values = flatten(from, "v");
    BruteResult r;
    // An untimed first run that supplies the samples for the check and also sizes the buffers of
    // r, which the timed runs reuse.
    bruteForce(fromP, toP, values, r);
    // A mismatch ends the benchmark with an error, since the two timings can be compared only
    // while both sides find the same samples.
    if (!sameSamples(from, to, r)) {
        state.SkipWithError("the transfer's samples differ from the brute-force ones");
        return;
    }
    for (auto _ : state) {
        bruteForce(fromP, toP, values, r);
        benchmark::DoNotOptimize(r.values.data());
    }
    state.SetItemsProcessed(state.iterations() * to.pointCount());
}
BENCHMARK(BM_BruteForceTransfer50k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttribTransferScale(benchmark::State& state) {
    runTransfer(state, state.range(0));
}
// Ten times the points at the same density, so items per second would stay level if the cook grew
// linearly.
BENCHMARK(BM_AttribTransferScale)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
