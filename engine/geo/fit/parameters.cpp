/*
 * Measures the spacing between consecutive samples and turns it into curve parameters. intervals
 * yields the raw spacings and openParams accumulates and normalises them, relying on intervals for
 * a total above zero. Distances use the first three components, so modes other than uniform need a
 * dimension of at least 3.
 */
#include "geo/fit/parameters.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::fit {

void intervals(const Data& data, bool closed, int32_t mode, TrackedVector<double>& out) {
    const int64_t n = data.count;
    const int64_t c = closed ? n : n - 1;
    const CookStop stop = CookStop::current();
    assignLooking(out, static_cast<std::size_t>(std::max<int64_t>(c, 0)), 1.0, stop);
    if (mode == kUniform) {
        return;
    }
    const int64_t d = data.dimension;
    const double* v = data.values.data();
    double sum = 0.0;
    forEachIndexLooking(c, stop, [&](int64_t e) {
        const int64_t i = e + 1;
        const double* a = v + (i - 1) * d;
        const double* b = v + (i % n) * d;
        const double dx = b[0] - a[0];
        const double dy = b[1] - a[1];
        const double dz = b[2] - a[2];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Square roots soften uneven spacing. Samples at x = 0, 4, 5 give intervals 4, 1 and
        // parameters 0, 0.8, 1 by chord length, but 2, 1 and 0, 2/3, 1 when centripetal.
        out[static_cast<std::size_t>(i - 1)] = mode == kCentripetal ? std::sqrt(len) : len;
        sum += out[static_cast<std::size_t>(i - 1)];
    });
    // Written as a negation so that a NaN sum also falls back to equal intervals.
    if (!(sum > 0.0)) {
        std::fill(out.begin(), out.end(), 1.0);
    }
}

void openParams(const Data& data, int32_t mode, TrackedVector<double>& out) {
    const CookStop stop = CookStop::current();
    TrackedVector<double> iv;
    intervals(data, false, mode, iv);
    // The intervals become their running sums, from 0; the last is the total.
    const auto count = static_cast<int64_t>(iv.size());
    forEachStretchLooking(count, stop, [&](int64_t first, int64_t last) {
        // The entry before this stretch already holds a running sum, so the stretches must be
        // processed in order.
        double run = first == 0 ? 0.0 : iv[static_cast<std::size_t>(first - 1)];
        for (int64_t i = first; i < last; ++i) {
            run += iv[static_cast<std::size_t>(i)];
            iv[static_cast<std::size_t>(i)] = run;
        }
    });
    const double total = count > 0 ? iv.back() : 0.0;
    const int64_t n = data.count;
    out.clear();
    resizeLooking(out, static_cast<std::size_t>(std::max<int64_t>(n, 0)), stop);
    const double* const sums = iv.data();
    double* const params = out.data();
    forEachIndexLooking(n - 1, stop, [params, sums, total](int64_t i) { params[i + 1] = sums[i] / total; });
    if (n > 0) {
        // The end is set outright rather than left to the division; a lone sample gets 0.
        out[static_cast<std::size_t>(n - 1)] = n > 1 ? 1.0 : 0.0;
    }
}

}  // namespace zv::geo::fit
