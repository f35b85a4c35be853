/*
 * Raises the degree of a spline by t while its shape stays the same. One pass walks the knots from
 * left to right: it splits off a Bezier segment in B by knot insertion, turns it into the elevated
 * segment EB with a table of weights, then undoes the insertion across the joint and appends to Q
 * and H. Each segment needs what its predecessor left in NB and at the end of Q, so they cannot be
 * taken in another order. The spline is only read until the final swaps.
 */
#include <algorithm>

#include "geo/curve/binomial.h"
#include "geo/curve/spline_edit.h"

namespace zv::geo::curve {

namespace {

// Row i of the table holds the weights of the old Bezier points in elevated
// point i.
TrackedVector<double> elevationTable(int32_t p, int32_t t) {
    const int32_t ph = p + t;
    const int32_t ph2 = ph / 2;
    const int32_t cols = p + 1;
    TrackedVector<double> e(static_cast<std::size_t>((ph + 1) * cols), 0.0);
    auto at = [&e, cols](int32_t i, int32_t j) -> double& {
        return e[static_cast<std::size_t>(i * cols + j)];
    };
    at(0, 0) = 1.0;
    at(ph, p) = 1.0;
    for (int32_t i = 1; i <= ph2; ++i) {
        const double inv = binomial(ph, i);
        // Outside these bounds one of the two binomials would be 0, so the zeros from the
        // construction stand.
        for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j) {
            at(i, j) = binomial(p, j) * binomial(t, i - j) / inv;
        }
    }
    // The table is symmetric, so the lower rows are the upper ones read backwards. For p = 2 and t
    // = 1, row 1 is 1/3, 2/3, 0 and row 2 is 0, 2/3, 1/3.
    for (int32_t i = ph2 + 1; i <= ph - 1; ++i) {
        for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j) {
            at(i, j) = at(ph - i, p - j);
        }
    }
    return e;
}

}  // namespace

void elevateDegree(Spline& s, int32_t t) {
    if (t < 1 || !isEditable(s)) {
        return;
    }
    const int32_t p = s.order - 1;
    const int32_t dim = s.dimension;
    const int32_t ph = p + t;
    const int32_t cols = p + 1;
    const TrackedVector<double> E = elevationTable(p, t);
    const auto& U = s.knots;
    const double* P = s.values.data();
    const int64_t m = static_cast<int64_t>(U.size()) - 1;
    const int64_t n = static_cast<int64_t>(U.size()) - s.order;
    const int32_t pw = std::max(p, 1);

    TrackedVector<double> B(static_cast<std::size_t>(cols * dim));
    TrackedVector<double> EB(static_cast<std::size_t>((ph + 1) * dim));
    TrackedVector<double> NB(static_cast<std::size_t>(pw * dim));
    TrackedVector<double> alphas(static_cast<std::size_t>(pw));
    // H and Q get upper bounds, since a distinct knot gains at most t copies; both are cut to size
    // after the loop.
    TrackedVector<double> H(static_cast<std::size_t>((m + 1) * (t + 1)));
    TrackedVector<double> Q(static_cast<std::size_t>((t * (m + 1) + n) * dim));
    auto pt = [dim](auto& v, int64_t j) {
        return v.data() + j * dim;
    };

    int64_t mh = ph;
    int64_t kind = ph + 1;
    int64_t r = -1;
    int64_t a = p;
    int64_t b = p + 1;
    int64_t cind = 1;
    double ua = U[0];
    std::copy(P, P + dim, Q.begin());
    std::fill(H.begin(), H.begin() + ph + 1, ua);
    std::copy(P, P + cols * dim, B.begin());

    while (b < m) {
        const int64_t i0 = b;
        while (b < m && U[b] == U[b + 1]) {
            ++b;
        }
        // The knot needs r = p - mul more copies to become a Bezier joint. With cubic knots 0 0 0
        // 0 1 2 2 2 2 and t = 1, knot 1 has mul 1 and r 2; the result has 7 points and 12 knots,
        // with 1 now double.
        const int64_t mul = b - i0 + 1;
        mh = mh + mul + t;
        const double ub = U[b];
        const int64_t oldr = r;
        r = p - mul;
        // Points before lbz are already in Q from the previous segment, and those after rbz are
        // left to the next one, because removing the knot at either end still changes them.
        const int64_t lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        const int64_t rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0) {
            const double numer = ub - ua;
            for (int64_t q = p; q >= mul + 1; --q) {
                alphas[q - mul - 1] = numer / (U[a + q] - ua);
            }
            for (int64_t j = 1; j <= r; ++j) {
                const int64_t save = r - j;
                const int64_t sj = mul + j;
                for (int64_t q = p; q >= sj; --q) {
                    const double al = alphas[q - sj];
                    double* bq = pt(B, q);
                    const double* bp = pt(B, q - 1);
                    for (int32_t c = 0; c < dim; ++c) {
                        bq[c] = al * bq[c] + (1.0 - al) * bp[c];
                    }
                }
                // The next round overwrites the last point of B, so it is saved here as a left
                // point of the next segment.
                std::copy(pt(B, p), pt(B, p) + dim, pt(NB, save));
            }
        }
        for (int64_t i = lbz; i <= ph; ++i) {
            double* eb = pt(EB, i);
            std::fill(eb, eb + dim, 0.0);
            for (int64_t j = std::max<int64_t>(0, i - t); j <= std::min<int64_t>(p, i); ++j) {
                const double w = E[static_cast<std::size_t>(i * cols + j)];
                const double* bj = pt(B, j);
                for (int32_t c = 0; c < dim; ++c) {
                    eb[c] += w * bj[c];
                }
            }
        }
        // The split had inserted ua oldr times. The last points of Q and the first of EB are
        // blended from both sides to take it out again; one copy goes without blending, hence oldr
        // - 1 rounds.
        if (oldr > 1) {
            int64_t first = kind - 2;
            int64_t last = kind;
            const double den = ub - ua;
            const double bet = (ub - H[kind - 1]) / den;
            for (int64_t tr = 1; tr < oldr; ++tr) {
                int64_t i = first;
                int64_t j = last;
                int64_t kj = j - kind + 1;
                while (j - i > tr) {
                    if (i < cind) {
                        const double gam = (ub - H[i]) / (ua - H[i]);
                        double* qi = pt(Q, i);
                        const double* qp = pt(Q, i - 1);
                        for (int32_t c = 0; c < dim; ++c) {
                            qi[c] = gam * qi[c] + (1.0 - gam) * qp[c];
                        }
                    }
                    if (j >= lbz) {
                        const double g = j - tr <= kind - ph + oldr ? (ub - H[j - tr]) / den : bet;
                        double* ek = pt(EB, kj);
                        const double* en = pt(EB, kj + 1);
                        for (int32_t c = 0; c < dim; ++c) {
                            ek[c] = g * ek[c] + (1.0 - g) * en[c];
                        }
                    }
                    ++i;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // The knot had p - oldr copies and gets ph - oldr, which is t more. The first segment is
        // skipped because H already holds its start knot ph + 1 times.
        if (a != p) {
            for (int64_t q = 0; q < ph - oldr; ++q) {
                H[kind++] = ua;
            }
        }
        for (int64_t j = lbz; j <= rbz; ++j) {
            std::copy(pt(EB, j), pt(EB, j) + dim, pt(Q, cind));
            ++cind;
        }
        if (b < m) {
            for (int64_t j = 0; j < r; ++j) {
                std::copy(pt(NB, j), pt(NB, j) + dim, pt(B, j));
            }
            // The first r points came from the split; the others are still unchanged control
            // points of the source.
            for (int64_t j = std::max<int64_t>(r, 0); j <= p; ++j) {
                std::copy(P + (b - p + j) * dim, P + (b - p + j + 1) * dim, pt(B, j));
            }
            a = b;
            ++b;
            ua = ub;
        } else {
            for (int64_t i = 0; i <= ph; ++i) {
                H[kind + i] = ub;
            }
        }
    }
    H.resize(static_cast<std::size_t>(mh + 1));
    // mh is the index of the last knot, so mh + 1 knots less the new order ph + 1 leave mh - ph
    // points.
    Q.resize(static_cast<std::size_t>((mh - ph) * dim));
    s.order += t;
    s.knots.swap(H);
    s.values.swap(Q);
}

}  // namespace zv::geo::curve
