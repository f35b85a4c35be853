// The carve operator by relative arc length on many open cubic NURBS curves
// of 12 control points with point "Cd", cut at 0.25 and 0.75 keeping the
// inside, against a plain one-thread loop over raw doubles that samples the
// same 577 parameters of each curve by de Boor's algorithm, sums the chords
// and finds both cut parameters; and the same carve of one long polyline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/curves/carve.h"

namespace zv {
namespace {

// Times a node that trims curves against hand-written arithmetic that finds the same cut
// parameters. A fixture builds the input geometry, connects it to the node and, for the curves,
// also copies the control points into a flat array for the plain loop, so both sides start from
// the same numbers. The constants below fix the layout shared by the builder, the knot vector and
// the evaluator; changing one changes the knots, the array stride and the sample count together.
// Fixtures are built before the timed loops start, so only cooking or sampling is measured.
constexpr int32_t kOrder = 4;
constexpr int32_t kCVs = 12;
constexpr int32_t kKnots = kCVs + kOrder;
// A curve has kCVs - kOrder + 1 = 9 spans, so 64 samples in each and one more at the curve's end
// make 9 * 64 + 1 = 577.
constexpr int32_t kSamplesPerSpan = 64;

std::array<double, kKnots> clampedKnots() {
    std::array<double, kKnots> k{};
    for (int32_t i = 0; i < kKnots; ++i) {
        // For 12 points of order 4 this gives 0 0 0 0 1 2 3 4 5 6 7 8 9 9 9 9. The four equal
        // knots at each end make the curve start and finish on its end control points, and the
        // spans between them all have length 1.
        k[static_cast<std::size_t>(i)] = std::clamp(i - (kOrder - 1), 0, kCVs - kOrder + 1);
    }
    return k;
}

double wave(int64_t curve, int32_t i) {
    // The phase moves with the curve number, so neighbouring curves differ in shape.
    return std::sin(0.7 * i + 0.01 * static_cast<double>(curve));
}

// count curves of 12 points each, every point on one curve.
void buildCurves(geo::Detail& d, int64_t count) {
    const int64_t points = count * kCVs;
    d.setPointCount(points);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t c = 0; c < count; ++c) {
        for (int32_t i = 0; i < kCVs; ++i) {
            const int64_t p = c * kCVs + i;
            const double at[3] = {static_cast<double>(i), wave(c, i), 0.001 * static_cast<double>(c)};
            for (int32_t k = 0; k < 3; ++k) {
                d.P()->setFromDouble(p, k, at[k]);
                cd->setFromDouble(p, k, 0.1 * k + 0.05 * i);
            }
        }
    }
    d.setVertexAndPrimitiveCounts(points, count);
    const std::array<double, kKnots> knots = clampedKnots();
    for (int64_t c = 0; c < count; ++c) {
        // Curve c owns vertices c * 12 to c * 12 + 11. As vertex v refers to point v, curve 2 uses
        // points 24 to 35 and no point is shared.
        d.setCurvePrimitive(c, 1, c * kCVs, kCVs, false, kOrder, knots.data(), kKnots);
    }
    for (int64_t v = 0; v < points; ++v) {
        d.setVertexPoint(v, v);
    }
}

void buildPolyline(geo::Detail& d, int64_t points) {
    d.setPointCount(points);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < points; ++p) {
        // x grows by 1 per point, so no segment is shorter than 1. The wave repeats every 1000
        // points: p = 2500 has the height of p = 500.
        const double at[3] = {static_cast<double>(p), wave(0, static_cast<int32_t>(p % 1000)), 0};
        for (int32_t k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, at[k]);
            cd->setFromDouble(p, k, 0.5);
        }
    }
    d.setVertexAndPrimitiveCounts(points, 1);
    d.setPrimitive(0, 0, static_cast<int32_t>(points), false);
    for (int64_t v = 0; v < points; ++v) {
        d.setVertexPoint(v, v);
    }
}

void setUpCarve(Carve& node) {
    // Only these two parameters are changed; the cut positions stay at the values the node was
    // built with, and the plain loop has to use the same 0.25 and 0.75.
    node.findParm("arclen")->setNumeric(0, 1);
    node.findParm("secondu")->setNumeric(0, 1);
}

struct CurvesFixture {
    explicit CurvesFixture(int32_t count) : source(&strings), node(2, TrackedString("carve1"), &strings, 0) {
        buildCurves(*source.output(), count);
        node.connect(0, &source, 0);
        setUpCarve(node);
        const geo::Detail& d = *source.output();
        raw.resize(static_cast<std::size_t>(d.pointCount()) * 3);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            for (int32_t k = 0; k < 3; ++k) {
                // Curve c starts at index c * 36 here, the stride that BM_CarveCurvesPlainLoop
                // steps by.
                raw[static_cast<std::size_t>(p * 3 + k)] = d.P()->getAsDouble(p, k);
            }
        }
    }
    // Declared first because source and node are built with its address; members are destroyed in
    // reverse order, so the table outlives both.
    StringsTable strings;
    bench::FixedSource source;
    Carve node;
    std::vector<double> raw;
};

struct PolylineFixture {
    explicit PolylineFixture(int32_t points)
        : source(&strings), node(2, TrackedString("carve1"), &strings, 0) {
        buildPolyline(*source.output(), points);
        node.connect(0, &source, 0);
        setUpCarve(node);
    }
    StringsTable strings;
    bench::FixedSource source;
    Carve node;
};

// The point of the clamped cubic with control points cv at t, by de Boor.
void deBoor(const double* cv, const std::array<double, kKnots>& u, double t, double* out) {
    // Finds the span with u[s] <= t < u[s + 1]. At t = 2.5 it stops at s = 5, where u[5] = 2, and
    // control points 2 to 5 take part. The bound keeps s at 11 for t = 9, the curve's end; going
    // on into the repeated knots would make the divisor below zero.
    int32_t s = kOrder - 1;
    while (s < kCVs - 1 && t >= u[static_cast<std::size_t>(s + 1)]) {
        ++s;
    }
    double d[kOrder][3];
    for (int32_t j = 0; j < kOrder; ++j) {
        for (int32_t k = 0; k < 3; ++k) {
            d[j][k] = cv[(s - kOrder + 1 + j) * 3 + k];
        }
    }
    for (int32_t r = 1; r < kOrder; ++r) {
        // j runs downwards because d[j - 1] must still hold the value of the previous round when
        // d[j] is overwritten.
        for (int32_t j = kOrder - 1; j >= r; --j) {
            const int32_t i = s - kOrder + 1 + j;
            const double lo = u[static_cast<std::size_t>(i)];
            // The two knots enclose the span found above, so their difference is at least 1. For t
            // = 2.5, r = 1 and j = 3 the knots are 2 and 5, and a is 0.5 / 3.
            const double a = (t - lo) / (u[static_cast<std::size_t>(i + kOrder - r)] - lo);
            for (int32_t k = 0; k < 3; ++k) {
                d[j][k] = (1 - a) * d[j - 1][k] + a * d[j][k];
            }
        }
    }
    std::copy(d[kOrder - 1], d[kOrder - 1] + 3, out);
}

double parameterAt(const std::vector<double>& params, const std::vector<double>& lengths, double target) {
    // Leaving out the first and last entries keeps both i and i + 1 in range for any target,
    // provided there are at least two samples. With lengths 0, 2, 6, params 0, 1, 2 and target 3,
    // i is 1, f is 0.25 and the result is 1.25.
    const auto it = std::lower_bound(lengths.begin() + 1, lengths.end() - 1, target);
    const auto i = static_cast<std::size_t>(it - lengths.begin()) - 1;
    const double span = lengths[i + 1] - lengths[i];
    // Samples that coincide give a span of zero, for which the lower parameter is taken instead of
    // dividing.
    const double f = span <= 0 ? 0 : std::clamp((target - lengths[i]) / span, 0.0, 1.0);
    return params[i] + (params[i + 1] - params[i]) * f;
}

void BM_CarveCurvesCook(benchmark::State& state) {
    CurvesFixture& fx = bench::fixtureFor<CurvesFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    const geo::Detail& out = *fx.node.outputGeo(0);
    state.counters["out_points"] = static_cast<double>(out.pointCount());
    state.counters["out_curves"] = static_cast<double>(out.primitiveCount());
}
// Wall time is reported because the processor time of the calling thread would leave out work done
// on other threads.
BENCHMARK(BM_CarveCurvesCook)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CarveCurvesPlainLoop(benchmark::State& state) {
    CurvesFixture& fx = bench::fixtureFor<CurvesFixture>(static_cast<int32_t>(state.range(0)));
    const std::array<double, kKnots> u = clampedKnots();
    const auto count = static_cast<int64_t>(fx.raw.size() / (kCVs * 3));
    // Kept outside the loops so that clear() retains their capacity and later curves don't
    // allocate again.
    std::vector<double> params;
    std::vector<double> lengths;
    for (auto _ : state) {
        double sum = 0;
        for (int64_t c = 0; c < count; ++c) {
            const double* cv = fx.raw.data() + c * kCVs * 3;
            params.clear();
            lengths.clear();
            double previous[3] = {};
            double length = 0;
            auto sample = [&](double t) {
                double p[3];
                deBoor(cv, u, t, p);
                // The first sample has no predecessor, so it records length 0 and previous is not
                // read.
                if (!lengths.empty()) {
                    length += std::sqrt((p[0] - previous[0]) * (p[0] - previous[0]) +
                                        (p[1] - previous[1]) * (p[1] - previous[1]) +
                                        (p[2] - previous[2]) * (p[2] - previous[2]));
                }
                std::copy(p, p + 3, previous);
                params.push_back(t);
                lengths.push_back(length);
            };
            for (int32_t d = kOrder - 1; d < kCVs; ++d) {
                const double lo = u[static_cast<std::size_t>(d)];
                const double hi = u[static_cast<std::size_t>(d + 1)];
                // The end of a span is left to the next span as its first sample, so no parameter
                // is taken twice; the last knot is added after the loop.
                for (int32_t l = 0; l < kSamplesPerSpan; ++l) {
                    sample(lo + (hi - lo) * l / kSamplesPerSpan);
                }
            }
            sample(u[kCVs]);
            sum += parameterAt(params, lengths, 0.25 * length) + parameterAt(params, lengths, 0.75 * length);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples_per_curve"] = static_cast<double>(params.size());
}
BENCHMARK(BM_CarveCurvesPlainLoop)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CarvePolylineCook(benchmark::State& state) {
    PolylineFixture& fx = bench::fixtureFor<PolylineFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["out_points"] = static_cast<double>(fx.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_CarvePolylineCook)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
