#pragma once

// The streaming reductions of attribute promotion: floating values reduced
// as doubles, element by element in list order, without a copy.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/page_attribute.h"
#include "geo/attributes/promote_scratch.h"

namespace zv::geo::attributes {

// Methods that need no copy of the values, tuple by tuple: max, min, mean,
// sum, sum of squares, root mean square, first and last.
inline bool streams(int32_t method) {
    return method != kPromoteMode && method != kPromoteMedian;
}

// Element by element, element(i) the index of the i-th of n, each element's
// page resolved once; every component accumulates its values in list order.
// N is the tuple size when it is 1 to 4 (the accumulators then stay in
// registers), 0 for any other.
template <int N, class T, class Element>
void streamDoubles(const PageAttribute<T>& store, const Element& element, int32_t n, int64_t tupleSize,
                   int32_t method, double* results) {
    const int64_t t = N > 0 ? N : tupleSize;
    double local[N > 0 ? N : 1];
    double* r = N > 0 ? local : results;
    auto forEach = [&](int32_t from, int32_t to, auto&& body) {
        for (int32_t i = from; i < to; ++i) {
            const int64_t e = element(i);
            const PageSlot& slot = store.slot(e >> kPageShift);
            if (isConstantSlot(slot)) {
#pragma GCC unroll 4
                for (int64_t c = 0; c < t; ++c) {
                    body(c, static_cast<double>(
                                PageAttribute<T>::constantComponent(slot, c, static_cast<int32_t>(t))));
                }
                continue;
            }
            const T* values = PageAttribute<T>::pageValues(slot) + (e & kPageMask) * t;
#pragma GCC unroll 4
            for (int64_t c = 0; c < t; ++c) {
                body(c, static_cast<double>(values[c]));
            }
        }
    };
    if (method == kPromoteFirst || method == kPromoteLast) {
        const int32_t at = method == kPromoteFirst ? 0 : n - 1;
        forEach(at, at + 1, [&](int64_t c, double v) { r[c] = v; });
    } else if (method == kPromoteMax || method == kPromoteMin) {
        forEach(0, 1, [&](int64_t c, double v) { r[c] = v; });
        if (method == kPromoteMax) {
            forEach(1, n, [&](int64_t c, double v) { r[c] = v > r[c] ? v : r[c]; });
        } else {
            forEach(1, n, [&](int64_t c, double v) { r[c] = v < r[c] ? v : r[c]; });
        }
    } else {
        std::fill_n(r, t, 0.0);
        if (method == kPromoteSumSquare || method == kPromoteRms) {
            forEach(0, n, [&](int64_t c, double v) { r[c] += v * v; });
        } else {
            forEach(0, n, [&](int64_t c, double v) { r[c] += v; });
        }
        for (int64_t c = 0; c < t; ++c) {
            if (method == kPromoteMean) {
                r[c] /= n;
            } else if (method == kPromoteRms) {
                r[c] = std::sqrt(r[c] / n);
            }
        }
    }
    if (N > 0) {
        std::copy_n(local, t, results);
    }
}

template <class T, class Element>
void streamDoubles(const PageAttribute<T>& store, const Element& element, int32_t n, int64_t t,
                   int32_t method, double* results) {
    switch (t) {
        case 1:
            return streamDoubles<1>(store, element, n, t, method, results);
        case 2:
            return streamDoubles<2>(store, element, n, t, method, results);
        case 3:
            return streamDoubles<3>(store, element, n, t, method, results);
        case 4:
            return streamDoubles<4>(store, element, n, t, method, results);
        default:
            return streamDoubles<0>(store, element, n, t, method, results);
    }
}

}  // namespace zv::geo::attributes
