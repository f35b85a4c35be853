#pragma once
// The corner cutting of one knot insertion, shared by insertKnot and the
// one-pass refinement of toBezier so that both give identical values.
#include <cstdint>

namespace zv::geo::curve::detail {

// Inserts u r times at span i of a degree-p knot vector in which u has
// multiplicity mult. knotAt(j) reads the knot vector before the insertion;
// work holds the old control points i - p .. i - mult (dim doubles each) and
// is overwritten; q is the new control array, indexed like the old one, of
// which points i - p + 1 .. i - mult + r - 1 are written.
template <class KnotAt>
void cutCorners(const KnotAt& knotAt, int64_t i, int32_t p, int32_t mult, int32_t r, double u, int32_t dim,
                double* work, double* q) {
    int64_t last = i - p;
    for (int32_t j = 1; j <= r; ++j) {
        last = i - p + j;
        for (int32_t t = 0; t <= p - j - mult; ++t) {
            const double lo = knotAt(last + t);
            const double alpha = (u - lo) / (knotAt(t + i + 1) - lo);
            double* a = work + static_cast<int64_t>(t) * dim;
            const double* b = a + dim;
            for (int32_t c = 0; c < dim; ++c) {
                a[c] = alpha * b[c] + (1.0 - alpha) * a[c];
            }
        }
        const double* first = work;
        const double* end = work + static_cast<int64_t>(p - j - mult) * dim;
        double* qa = q + last * dim;
        double* qb = q + (i + r - j - mult) * dim;
        for (int32_t c = 0; c < dim; ++c) {
            qa[c] = first[c];
            qb[c] = end[c];
        }
    }
    for (int64_t j = last + 1; j <= i - mult - 1; ++j) {
        const double* src = work + (j - last) * dim;
        double* dst = q + j * dim;
        for (int32_t c = 0; c < dim; ++c) {
            dst[c] = src[c];
        }
    }
}

}  // namespace zv::geo::curve::detail
