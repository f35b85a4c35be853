/*
 * Turns samples into spline control points by solving one linear equation per sample, plus two end
 * conditions for the natural cubic. Each builder derives a knot vector from the sample parameters
 * or intervals, evaluates the basis at the samples to fill a matrix, and solves with the sample
 * values as right-hand sides. The knots must be complete before the basis copies them. The two
 * open builders fill a BandSystem and swap its solution into the spline; the closed one wraps its
 * columns around and hands sparse rows to solveCyclic.
 */
#include "geo/fit/interpolate.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/curve/basis.h"
#include "geo/curve/spline_edit.h"
#include "geo/fit/parameters.h"
#include "geo/fit/solvers.h"
#include "geo/fit/spline_basis.h"

namespace zv::geo::fit {

bool globalOpen(const Data& data, int32_t order, int32_t mode, curve::Spline& out) {
    const int64_t n = data.count;
    const int32_t dim = data.dimension;
    if (n < 1 || order < 1) {
        return false;
    }
    const CookStop stop = CookStop::current();
    TrackedVector<double> t;
    openParams(data, mode, t);
    // n samples can determine at most order n, so the solve runs at the lower order and
    // elevateDegree makes up the rest. Two samples with order 4 are solved as a line of order 2,
    // then raised by 2.
    const int32_t k = static_cast<int32_t>(std::min<int64_t>(n, order));
    out.order = k;
    out.dimension = dim;
    out.knots.assign(static_cast<std::size_t>(k), 0.0);
    out.knots.reserve(static_cast<std::size_t>(n + k));
    forEachIndexLooking(n - k, stop, [&](int64_t e) {
        const int64_t j = e + 1;
        double sum = 0.0;
        // An interior knot is the mean of k - 1 consecutive parameters, which for distinct
        // parameters keeps each sample under its own basis function and the matrix regular. Five
        // uniform samples with k = 4 give one interior knot, (0.25 + 0.5 + 0.75) / 3 = 0.5, and 4
        // + 1 + 4 = 9 = n + k knots.
        for (int64_t q = j; q <= j + k - 2; ++q) {
            sum += t[static_cast<std::size_t>(q)];
        }
        out.knots.push_back(sum / (k - 1));
    });
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(k), 1.0);
    const curve::Basis basis = basisOf(out);
    BandSystem sys;
    sys.reset(n, k, k, dim);
    double N[curve::kMaxOrder];
    forEachIndexLooking(n, stop, [&](int64_t i) {
        const double u = t[static_cast<std::size_t>(i)];
        const int64_t s = basis.findSpan(u);
        basis.basisFuns(s, u, N);
        for (int32_t j = 0; j < k; ++j) {
            const int64_t c = s - k + 1 + j;
            // at() checks no range: a column outside the band would land in another row's storage,
            // so it must be filtered here.
            if (c >= i - k && c <= i + k && c >= 0 && c < n) {
                sys.at(i, c) += N[j];
            }
        }
        std::copy(data.values.begin() + i * dim, data.values.begin() + (i + 1) * dim,
                  sys.rhs.begin() + i * dim);
    });
    if (!sys.solve()) {
        return false;
    }
    out.values.swap(sys.rhs);
    if (k < order) {
        curve::elevateDegree(out, order - k);
    }
    return true;
}

bool globalClosed(const Data& data, int32_t k, int32_t mode, TrackedVector<double>& knotsOut,
                  TrackedVector<double>& valuesOut) {
    const int64_t n = data.count;
    if (n < 1 || k < 1) {
        return false;
    }
    const CookStop stop = CookStop::current();
    TrackedVector<double> iv;
    intervals(data, true, mode, iv);
    const double d = iv[0];
    knotsOut.clear();
    resizeLooking(knotsOut, static_cast<std::size_t>(n + 2 * k - 1), stop);
    // The sums of the intervals before each sample, then divided by the
    // sum of all of them.
    double* const runs = knotsOut.data() + (k - 1);
    forEachStretchLooking(n, stop, [&](int64_t first, int64_t last) {
        // A later stretch picks up the sum from the last value the previous stretch wrote, so
        // stretches have to run in ascending order.
        double run = first == 0 ? 0.0 : runs[first - 1] + iv[static_cast<std::size_t>(first - 1)];
        for (int64_t i = first; i < last; ++i) {
            runs[i] = run;
            run += iv[static_cast<std::size_t>(i)];
        }
    });
    const double c = runs[n - 1] + iv[static_cast<std::size_t>(n - 1)];
    forEachIndexLooking(n, stop, [runs, c](int64_t i) { runs[i] /= c; });
    if (k >= 3) {
        // Knots before 0 step back by the first interval. Four uniform samples with k = 4 end up
        // with -0.5, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.5: 11 = n + 2k - 1 knots,
        // the outermost ones doubled.
        for (int32_t j = 1; j <= k - 2; ++j) {
            knotsOut[static_cast<std::size_t>(k - 1 - j)] = -j * d / c;
        }
    }
    if (k >= 2) {
        knotsOut[0] = knotsOut[1];
    }
    const int64_t fi = n - k + 2;
    // Scales the steps past the last sample. It stays 1 when fi is outside 0 .. n - 2 or the first
    // interval is zero, which also avoids dividing by zero.
    const double f = fi >= 0 && fi < n - 1 && d > 0.0 ? iv[static_cast<std::size_t>(fi)] / d : 1.0;
    if (k >= 2) {
        const int64_t e = n + k - 1;
        knotsOut[static_cast<std::size_t>(e)] = knotsOut[static_cast<std::size_t>(e - 1)] + d * f / c;
        for (int32_t j = 0; j <= k - 3; ++j) {
            const std::size_t at = static_cast<std::size_t>(n + k + j);
            // The modulo matters when the order exceeds n + 2, where j runs past the n intervals.
            knotsOut[at] = knotsOut[at - 1] + iv[static_cast<std::size_t>(j % n)] * f / c;
        }
    }
    const std::size_t last = knotsOut.size() - 1;
    knotsOut[last] = knotsOut[last - 1];

    curve::Basis basis;
    basis.kind = 1;
    basis.order = k;
    basis.count = n + k - 1;
    basis.vertexCount = 0;
    copyLooking(basis.knots, knotsOut, stop);
    TrackedVector<SparseRow> rows;
    resizeLooking(rows, static_cast<std::size_t>(n), stop);
    double N[curve::kMaxOrder];
    forEachIndexLooking(n, stop, [&](int64_t i) {
        // Knot i + k - 1 is the normalised parameter of sample i, written through runs above.
        const double u = knotsOut[static_cast<std::size_t>(i + k - 1)];
        const int64_t s = basis.findSpan(u);
        basis.basisFuns(s, u, N);
        for (int32_t j = 0; j < k; ++j) {
            // The basis has n + k - 1 functions but only n unknowns; the modulo folds the repeated
            // points onto the first ones. When k > n a column comes up twice in a row, and add
            // sums the values.
            rows[static_cast<std::size_t>(i)].add((s - k + 1 + j) % n, N[j]);
        }
    });
    return solveCyclic(n, data.dimension, rows, data.values.data(), valuesOut);
}

bool naturalCubic(const Data& data, int32_t mode, curve::Spline& out) {
    const int64_t n = data.count;
    const int32_t dim = data.dimension;
    if (n < 2) {
        return false;
    }
    TrackedVector<double> t;
    openParams(data, mode, t);
    out.order = 4;
    out.dimension = dim;
    out.knots.assign(4, 0.0);
    for (int64_t i = 1; i + 1 < n; ++i) {
        out.knots.push_back(t[static_cast<std::size_t>(i)]);
    }
    out.knots.insert(out.knots.end(), 4, 1.0);
    const curve::Basis basis = basisOf(out);
    const auto& U = out.knots;
    const double* S = data.values.data();
    BandSystem sys;
    // With distinct parameters sample i lies in span i + 3, so its row i + 1 uses columns i .. i +
    // 3, inside 2 below and 3 above the diagonal.
    sys.reset(n + 2, 2, 3, dim);
    auto setRhs = [&sys, dim](int64_t row, const double* v) {
        std::copy(v, v + dim, sys.rhs.begin() + row * dim);
    };
    sys.at(0, 0) = 1.0;
    setRhs(0, S);
    {
        // Row 1 states that the second derivative at the start is zero, up to a common factor; its
        // right-hand side stays at the zero left by reset. For n = 2 the row is 1, -2, 1 and, with
        // its mirror in row 2, yields a straight line with evenly spaced control points.
        const double a = 1.0 / (U[4] - U[1]);
        const double b = 1.0 / (U[5] - U[2]);
        sys.at(1, 0) = a;
        sys.at(1, 1) = -(a + b);
        sys.at(1, 2) = b;
    }
    double N[4];
    for (int64_t i = 1; i + 1 < n; ++i) {
        const double u = t[static_cast<std::size_t>(i)];
        const int64_t s = basis.findSpan(u);
        basis.basisFuns(s, u, N);
        for (int32_t j = 0; j < 4; ++j) {
            const int64_t c = s - 3 + j;
            const int64_t row = i + 1;
            if (c >= row - 2 && c <= row + 3 && c >= 0 && c < n + 2) {
                sys.at(row, c) += N[j];
            }
        }
        setRhs(i + 1, S + i * dim);
    }
    {
        // The same condition at the end, mirrored: the coefficients run backwards from the last
        // control point.
        const std::size_t un = static_cast<std::size_t>(n);
        const double a = 1.0 / (U[un + 4] - U[un + 1]);
        const double b = 1.0 / (U[un + 3] - U[un]);
        sys.at(n, n + 1) = a;
        sys.at(n, n) = -(a + b);
        sys.at(n, n - 1) = b;
    }
    sys.at(n + 1, n + 1) = 1.0;
    setRhs(n + 1, S + (n - 1) * dim);
    if (!sys.solve()) {
        return false;
    }
    out.values.swap(sys.rhs);
    return true;
}

}  // namespace zv::geo::fit
