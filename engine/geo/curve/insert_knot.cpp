/*
 * Adds copies of a knot without changing the curve: it finds the span of u, builds the longer knot
 * and point arrays beside the old ones and swaps them in last, because cutCorners still reads the
 * old knots.
 */
#include <algorithm>

#include "geo/curve/knot_insert_kernel.h"
#include "geo/curve/spline_edit.h"

namespace zv::geo::curve {

void insertKnot(Spline& s, double u, int32_t times) {
    if (times < 1 || !isEditable(s)) {
        return;
    }
    const int32_t p = s.order - 1;
    const int32_t dim = s.dimension;
    const auto& U = s.knots;
    const int64_t K = static_cast<int64_t>(U.size());
    const int64_t n = K - s.order;
    int64_t i = p;
    while (i < n && !(u < U[i + 1])) {
        ++i;
    }
    const int64_t mult = std::count(U.begin(), U.end(), u);
    // A knot is never raised above p copies: for a cubic holding u once, times = 5 inserts 2.
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(times, p - mult));
    if (r < 1) {
        return;
    }
    const int32_t m = static_cast<int32_t>(mult);
    TrackedVector<double> knots;
    knots.reserve(static_cast<std::size_t>(K + r));
    knots.insert(knots.end(), U.begin(), U.begin() + i + 1);
    knots.insert(knots.end(), static_cast<std::size_t>(r), u);
    knots.insert(knots.end(), U.begin() + i + 1, U.end());

    const double* P = s.values.data();
    TrackedVector<double> values(static_cast<std::size_t>((n + r) * dim));
    // Points up to i - p stay and those from i - m on move up by r; cutCorners fills the gap
    // between them from work.
    std::copy(P, P + (i - p + 1) * dim, values.begin());
    std::copy(P + (i - m) * dim, P + n * dim, values.begin() + (i - m + r) * dim);
    TrackedVector<double> work(P + (i - p) * dim, P + (i - m + 1) * dim);
    detail::cutCorners([&U](int64_t j) { return U[j]; }, i, p, m, r, u, dim, work.data(), values.data());
    s.knots.swap(knots);
    s.values.swap(values);
}

}  // namespace zv::geo::curve
