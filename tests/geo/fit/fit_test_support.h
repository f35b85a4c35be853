/*
 * Builds input for the fitting tests and puts their results into a form that can be checked.
 * Samples come from literal points or a sampled curve, stored point after point in one flat array,
 * and loose knots and values are joined into a spline for evaluation.
 */
#pragma once
// Samples and spline evaluation for the fitting tests.
#include <cmath>
#include <cstdint>
#include <vector>

#include "geo/curve/spline.h"
#include "geo/fit/data.h"

namespace zv::geo::fit_test {

inline fit::Data samples(const std::vector<std::vector<double>>& pts) {
    fit::Data d;
    d.count = static_cast<int64_t>(pts.size());
    d.dimension = pts.empty() ? 3 : static_cast<int32_t>(pts[0].size());
    for (const auto& p : pts) {
        d.values.insert(d.values.end(), p.begin(), p.end());
    }
    return d;
}

// Samples of a smooth space curve, dim components (the extra ones vary too).
inline fit::Data wave(int64_t n, int32_t dim, bool closed) {
    fit::Data d;
    d.count = n;
    d.dimension = dim;
    for (int64_t i = 0; i < n; ++i) {
        // Dividing by n rather than n - 1 stops one step short of the end: closed with n = 4 gives
        // 0, 1/4, 1/2 and 3/4 of a turn, so the first sample is not repeated.
        const double a = (closed ? 6.283185307179586 : 4.0) * static_cast<double>(i) / static_cast<double>(n);
        d.values.push_back(std::cos(a) * 2.0);
        d.values.push_back(std::sin(a) * 1.5 + 0.1 * a);
        d.values.push_back(std::sin(2 * a) * 0.5);
        for (int32_t c = 3; c < dim; ++c) {
            d.values.push_back(std::cos(a * c));
        }
    }
    return d;
}

inline std::vector<double> vec(const TrackedVector<double>& v) {
    return std::vector<double>(v.begin(), v.end());
}

inline curve::Spline spline(int32_t order, int32_t dim, const TrackedVector<double>& knots,
                            const TrackedVector<double>& values) {
    curve::Spline s;
    s.order = order;
    s.dimension = dim;
    s.knots = knots;
    s.values = values;
    return s;
}

}  // namespace zv::geo::fit_test
