/*
 * Locates the knot span of a parameter and evaluates the basis functions that are non-zero there;
 * basisFuns expects a span such as findSpan returns.
 */
#include "geo/curve/basis.h"

#include <algorithm>

namespace zv::geo::curve {

int64_t Basis::findSpan(double u) const {
    const double* U = knots.data();
    const int64_t low = order - 1;
    const int64_t n = count;
    if (u >= U[n]) {
        // Steps back over repeated end knots: with order 3 and knots 0 0 0 1 2 2 2, u = 2 yields
        // span 3.
        int64_t s = n - 1;
        while (s > low && U[s] >= U[s + 1]) {
            --s;
        }
        return s;
    }
    if (u <= U[low]) {
        for (int64_t s = low; s < n - 1; ++s) {
            if (U[s] < U[s + 1]) {
                return s;
            }
        }
        return std::max(low, n - 1);
    }
    // The cases above leave U[lo] <= u < U[hi], which both updates preserve, so the search ends on
    // a non-empty span.
    int64_t lo = low;
    int64_t hi = n;
    for (;;) {
        const int64_t mid = (lo + hi) / 2;
        if (U[mid] > u) {
            hi = mid;
        } else if (u >= U[mid + 1]) {
            lo = mid;
        } else {
            return mid;
        }
    }
}

void Basis::basisFuns(int64_t span, double u, double* out) const {
    const double* U = knots.data();
    double left[kMaxOrder];
    double right[kMaxOrder];
    out[0] = 1.0;
    // Raises the degree in place, with saved carrying the left share into the next entry. For
    // those knots, u = 0.5 in span 2 gives 0.25, 0.625, 0.125, which sum to 1.
    for (int32_t j = 1; j < order; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int32_t r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double t = d == 0.0 ? 0.0 : out[r] / d;
            out[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        out[j] = saved;
    }
}

void Basis::spans(TrackedVector<int64_t>& out) const {
    out.clear();
    for (int64_t i = order - 1; i < count; ++i) {
        if (knots[static_cast<std::size_t>(i + 1)] > knots[static_cast<std::size_t>(i)]) {
            out.push_back(i);
        }
    }
}

}  // namespace zv::geo::curve
