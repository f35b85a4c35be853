#pragma once
// Random clamped splines and their evaluation in any dimension.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/curve/spline.h"

namespace zv::geo::curve_test {

// A clamped spline on [0, 1] with n control points: distinct interior knots
// about evenly spread, each repeated 1 to order - 1 times.
inline curve::Spline randomSpline(std::mt19937& rng, int32_t order, int32_t dim, int32_t n) {
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::uniform_int_distribution<int32_t> repeat(1, order - 1);
    curve::Spline s;
    s.order = order;
    s.dimension = dim;
    std::vector<int32_t> runs;
    for (int32_t left = n - order; left > 0;) {
        runs.push_back(std::min(repeat(rng), left));
        left -= runs.back();
    }
    std::vector<double> interior;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const double u = (static_cast<double>(r) + 0.5 + jitter(rng)) / static_cast<double>(runs.size());
        interior.insert(interior.end(), static_cast<std::size_t>(runs[r]), u);
    }
    s.knots.assign(static_cast<std::size_t>(order), 0.0);
    s.knots.insert(s.knots.end(), interior.begin(), interior.end());
    s.knots.insert(s.knots.end(), static_cast<std::size_t>(order), 1.0);
    for (int64_t i = 0; i < static_cast<int64_t>(n) * dim; ++i) {
        s.values.push_back(value(rng));
    }
    return s;
}

// The dim components of the spline at u by de Boor's algorithm, for any
// order (elevated splines go past the largest order a Basis evaluates).
inline std::vector<double> evalSpline(const curve::Spline& s, double u) {
    const auto& U = s.knots;
    const int32_t k = s.order;
    const int32_t p = k - 1;
    const int64_t n = static_cast<int64_t>(U.size()) - k;
    int64_t span = p;
    while (span < n - 1 && !(u < U[span + 1])) {
        ++span;
    }
    const int32_t dim = s.dimension;
    std::vector<double> d(static_cast<std::size_t>(k * dim));
    for (int32_t j = 0; j < k; ++j) {
        for (int32_t c = 0; c < dim; ++c) {
            d[static_cast<std::size_t>(j * dim + c)] =
                s.values[static_cast<std::size_t>((span - p + j) * dim + c)];
        }
    }
    for (int32_t r = 1; r <= p; ++r) {
        for (int32_t j = p; j >= r; --j) {
            const int64_t i = span - p + j;
            const double den = U[i + k - r] - U[i];
            const double a = den == 0.0 ? 0.0 : (u - U[i]) / den;
            for (int32_t c = 0; c < dim; ++c) {
                const std::size_t at = static_cast<std::size_t>(j * dim + c);
                d[at] = (1.0 - a) * d[at - dim] + a * d[at];
            }
        }
    }
    return std::vector<double>(d.begin() + p * dim, d.end());
}

inline std::vector<double> vec(const TrackedVector<double>& v) {
    return std::vector<double>(v.begin(), v.end());
}

}  // namespace zv::geo::curve_test
