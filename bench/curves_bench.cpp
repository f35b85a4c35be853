/*
 * Times global interpolation through a wavy loop of 3D samples, and Bezier conversion and degree
 * elevation of one large cubic. Inputs are built once before each timed loop. Results go into
 * containers made anew on every pass, so their allocation is part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geo/curve/spline_edit.h"
#include "geo/fit/data.h"
#include "geo/fit/interpolate.h"

namespace {

using namespace zv::geo;

fit::Data wave(int64_t n) {
    fit::Data d;
    d.count = n;
    d.dimension = 3;
    d.values.reserve(static_cast<std::size_t>(n * 3));
    for (int64_t i = 0; i < n; ++i) {
        // The angle covers one turn without reaching its end: n = 4 gives 0, 90, 180 and 270
        // degrees. The last sample therefore never repeats the first, which suits the closed fit.
        const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
        d.values.push_back(std::cos(a) * (2.0 + 0.3 * std::sin(7 * a)));
        d.values.push_back(std::sin(a) * (2.0 + 0.3 * std::sin(7 * a)));
        d.values.push_back(0.2 * std::cos(5 * a));
    }
    return d;
}

void BM_GlobalOpen(benchmark::State& state) {
    const fit::Data d = wave(state.range(0));
    for (auto _ : state) {
        curve::Spline s;
        benchmark::DoNotOptimize(fit::globalOpen(d, 4, fit::kChordLength, s));
        benchmark::DoNotOptimize(s.values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlobalOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GlobalClosed(benchmark::State& state) {
    const fit::Data d = wave(state.range(0));
    for (auto _ : state) {
        TrackedVector<double> knots;
        TrackedVector<double> values;
        benchmark::DoNotOptimize(fit::globalClosed(d, 4, fit::kChordLength, knots, values));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlobalClosed)->Arg(100000)->Unit(benchmark::kMillisecond);

// A cubic of 100,000 control points with distinct interior knots.
curve::Spline bigCubic() {
    const int64_t n = 100000;
    curve::Spline s;
    s.order = 4;
    s.dimension = 3;
    // Four equal knots at each end clamp the curve. With the n - 4 interior knots that makes n + 4
    // in all, the control point count plus the order.
    s.knots.assign(4, 0.0);
    for (int64_t i = 1; i <= n - 4; ++i) {
        // The interior knots run from 1 / 99,997 to 99,996 / 99,997, so none of them meets the end
        // knots at 0 and 1.
        s.knots.push_back(static_cast<double>(i) / static_cast<double>(n - 3));
    }
    s.knots.insert(s.knots.end(), 4, 1.0);
    for (int64_t i = 0; i < n * 3; ++i) {
        s.values.push_back(std::sin(0.001 * static_cast<double>(i)));
    }
    return s;
}

void BM_ToBezier(benchmark::State& state) {
    const curve::Spline s = bigCubic();
    for (auto _ : state) {
        TrackedVector<double> values;
        TrackedVector<double> breaks;
        // The range 0 to 1 is the spline's whole domain.
        curve::toBezier(s, 0.0, 1.0, values, breaks);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ToBezier)->Unit(benchmark::kMillisecond);

void BM_ElevateDegree(benchmark::State& state) {
    const curve::Spline s = bigCubic();
    for (auto _ : state) {
        // Elevation works in place, so each pass needs a new copy or the degree would climb from
        // pass to pass. The copying is timed too.
        curve::Spline copy = s;
        curve::elevateDegree(copy, 1);
        benchmark::DoNotOptimize(copy.values.data());
    }
}
BENCHMARK(BM_ElevateDegree)->Unit(benchmark::kMillisecond);

}  // namespace
