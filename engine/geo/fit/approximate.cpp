/*
 * Fits a spline to an ordered run of samples within a tolerance, using as few interior knots as
 * its refinement needs. Samples first get chord-length parameters, then a least-squares solve
 * places the control points for a given knot vector. The distance of each sample to that spline
 * decides where knots are added, and the solve is repeated with the larger set. The parameters
 * stay fixed throughout, so only knots and control points change between passes.
 */
#include "geo/fit/approximate.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"
#include "geo/curve/evaluate.h"
#include "geo/curve/spline_edit.h"
#include "geo/fit/parameters.h"
#include "geo/fit/solvers.h"
#include "geo/fit/spline_basis.h"

namespace zv::geo::fit {

// Pins the first and last control points to the end samples and solves the normal equations for
// those between. The interior knots must be sorted and inside 0 to 1, and k must not exceed
// curve::kMaxOrder, the size of the basis buffer. On false, out may already be partly overwritten.
bool leastSquares(const Data& data, const TrackedVector<double>& t, int32_t k,
                  const TrackedVector<double>& interior, double smoothness, curve::Spline& out,
                  const CookStop& stop) {
    const int64_t n = data.count;
    const int32_t dim = data.dimension;
    if (n < 1 || k < 1) {
        return false;
    }
    out.order = k;
    out.dimension = dim;
    out.knots.assign(static_cast<std::size_t>(k), 0.0);
    out.knots.insert(out.knots.end(), interior.begin(), interior.end());
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(k), 1.0);
    // Each end knot is repeated k times, so the count is k plus the interior knots: order 4 with 2
    // interior knots gives 10 knots and 6 control points.
    const int64_t N = static_cast<int64_t>(out.knots.size()) - k;
    const curve::Basis basis = basisOf(out);
    const double* S = data.values.data();
    const double* first = S;
    const double* last = S + (n - 1) * dim;
    out.values.assign(static_cast<std::size_t>(N * dim), 0.0);
    std::copy(first, first + dim, out.values.begin());
    std::copy(last, last + dim, out.values.begin() + (N - 1) * dim);
    // With at most two control points both are already pinned, and there is nothing to solve.
    if (N < 3) {
        return true;
    }
    // Two basis functions share a span only if their indices differ by at most k - 1, while the
    // smoothing term couples indices up to 2 apart. The band must hold both, so order 2 still
    // needs a half width of 2.
    const int32_t half = std::max(k, 3) - 1;
    BandSystem sys;
    sys.reset(N - 2, half, half, dim);
    double B[curve::kMaxOrder];
    TrackedVector<double> R(static_cast<std::size_t>(dim));
    forEachIndexLooking(n - 2, stop, [&](int64_t i) {
        const int64_t h = i + 1;
        const double u = t[static_cast<std::size_t>(h)];
        const int64_t s = basis.findSpan(u);
        basis.basisFuns(s, u, B);
        // Only the k functions from f to s are nonzero at u; order 4 in span 5 gives functions 2
        // to 5.
        const int64_t f = s - k + 1;
        std::copy(S + h * dim, S + (h + 1) * dim, R.begin());
        for (int32_t j = 0; j < k; ++j) {
            // The pinned ends are known, so their share is taken off the sample and the solve sees
            // only what the free points must explain.
            const double* fixed = f + j == 0 ? first : f + j == N - 1 ? last : nullptr;
            if (fixed != nullptr) {
                for (int32_t c = 0; c < dim; ++c) {
                    R[c] -= B[j] * fixed[c];
                }
            }
        }
        for (int32_t j = 0; j < k; ++j) {
            const int64_t a = f + j;
            if (a < 1 || a > N - 2) {
                continue;
            }
            // Control point a is unknown a - 1, since point 0 is not part of the system.
            double* rhs = sys.rhs.data() + (a - 1) * dim;
            for (int32_t c = 0; c < dim; ++c) {
                rhs[c] += B[j] * R[c];
            }
            for (int32_t l = 0; l < k; ++l) {
                const int64_t b = f + l;
                if (b >= 1 && b <= N - 2) {
                    sys.at(a - 1, b - 1) += B[j] * B[l];
                }
            }
        }
    });
    // Once there are as many control points as samples, smoothing is dropped so that it cannot
    // pull the curve off them.
    if (smoothness > 0.0 && N < n) {
        // Scaling by samples per control point keeps the penalty in proportion to the data term:
        // smoothness 0.01 with 100 samples and 10 control points gives 0.1.
        const double lambda = smoothness * static_cast<double>(n) / static_cast<double>(N);
        // Penalises the squared second difference of three neighbouring control points, whose
        // outer product is added to the matrix.
        const double w[3] = {1.0, -2.0, 1.0};
        forEachIndexLooking(N - 2, stop, [&](int64_t i) {
            const int64_t centre = i + 1;
            for (int32_t ia = 0; ia < 3; ++ia) {
                const int64_t a = centre - 1 + ia;
                if (a < 1 || a > N - 2) {
                    continue;
                }
                for (int32_t ib = 0; ib < 3; ++ib) {
                    const int64_t b = centre - 1 + ib;
                    const double v = lambda * w[ia] * w[ib];
                    if (b >= 1 && b <= N - 2) {
                        sys.at(a - 1, b - 1) += v;
                    } else {
                        // Here b can only be 0 or N - 1, a pinned point, so its known product
                        // moves to the right-hand side with its sign changed.
                        const double* fixed = b == 0 ? first : last;
                        double* rhs = sys.rhs.data() + (a - 1) * dim;
                        for (int32_t c = 0; c < dim; ++c) {
                            rhs[c] -= v * fixed[c];
                        }
                    }
                }
            }
        });
    }
    if (!sys.solve(stop)) {
        return false;
    }
    // The solution replaces the right-hand side in place and fills the values between the two
    // pinned ends.
    std::copy(sys.rhs.begin(), sys.rhs.end(), out.values.begin() + dim);
    return true;
}

namespace {

// Distances of the samples to the spline at their parameters.
double sampleErrors(const Data& data, const TrackedVector<double>& t, const curve::Spline& s,
                    TrackedVector<double>& e, const CookStop& stop) {
    const curve::Basis basis = basisOf(s);
    curve::ControlPoints cps;
    const int64_t N = basis.count;
    cps.points.resize(static_cast<std::size_t>(N));
    // Unit weights make the evaluation non-rational. The code reads three components per control
    // point and per sample, so the dimension must be at least 3.
    cps.weights.assign(static_cast<std::size_t>(N), 1.0);
    forEachIndexLooking(N, stop, [&](int64_t i) {
        const double* v = s.values.data() + i * s.dimension;
        cps.points[static_cast<std::size_t>(i)] = math::Vec3d{v[0], v[1], v[2]};
    });
    const int64_t n = data.count;
    e.assign(static_cast<std::size_t>(n), 0.0);
    double worst = 0.0;
    forEachIndexLooking(n, stop, [&](int64_t j) {
        const math::Vec3d p = curve::evaluate(basis, cps, t[static_cast<std::size_t>(j)]);
        const double* q = data.values.data() + j * data.dimension;
        const double dx = p.x - q[0];
        const double dy = p.y - q[1];
        const double dz = p.z - q[2];
        e[static_cast<std::size_t>(j)] = std::sqrt(dx * dx + dy * dy + dz * dz);
        worst = std::max(worst, e[static_cast<std::size_t>(j)]);
    });
    return worst;
}

}  // namespace

// Returns true once a first fit exists, even if refinement ends with the tolerance unmet. False
// means that the first solve failed, for instance with no samples or an order below 1.
bool approximate(const Data& data, int32_t order, double tol, double smoothness, curve::Spline& out,
                 const CookStop& stop) {
    const int64_t n = data.count;
    TrackedVector<double> t;
    openParams(data, kChordLength, t);
    // A fit cannot use more control points than samples, so 3 samples at order 4 are fitted at
    // order 3 and raised by one degree at the end.
    const int32_t k = static_cast<int32_t>(std::min<int64_t>(n, order));
    TrackedVector<double> interior;
    if (!leastSquares(data, t, k, interior, smoothness, out, stop)) {
        return false;
    }
    TrackedVector<double> e;
    TrackedVector<double> breaks;
    TrackedVector<double> added;
    curve::Spline temp;
    // Every pass that continues adds at least one knot, so n passes are enough to reach the limit
    // of n control points.
    for (int64_t pass = 0; pass < n; ++pass) {
        stop.check();
        const double worst = sampleErrors(data, t, out, e, stop);
        const int64_t N = static_cast<int64_t>(out.knots.size()) - out.order;
        if (worst <= tol || N >= n || n < 3) {
            break;
        }
        breaks.assign(1, 0.0);
        breaks.insert(breaks.end(), interior.begin(), interior.end());
        breaks.push_back(1.0);
        // Each new knot adds one control point, so this keeps the count from passing the number of
        // samples.
        const int64_t budget = n - N;
        added.clear();
        for (std::size_t q = 1; q < breaks.size() && static_cast<int64_t>(added.size()) < budget; ++q) {
            // The parameters are sorted: visit only the samples inside.
            int64_t best = -1;
            // Starting past the left break and stopping before the right one keeps a new knot from
            // repeating an existing one. The end samples are skipped because the curve is pinned
            // there.
            const int64_t from = std::upper_bound(t.begin(), t.end(), breaks[q - 1]) - t.begin();
            for (int64_t l = std::max<int64_t>(from, 1);
                 l + 1 < n && t[static_cast<std::size_t>(l)] < breaks[q]; ++l) {
                const double err = e[static_cast<std::size_t>(l)];
                // Each knot interval gains at most one knot, at its worst sample beyond the
                // tolerance.
                if (err > tol && (best < 0 || err > e[static_cast<std::size_t>(best)])) {
                    best = l;
                }
            }
            if (best >= 0) {
                added.push_back(t[static_cast<std::size_t>(best)]);
            }
        }
        // No interior sample strictly between two breaks is out of tolerance, so another pass
        // would change nothing.
        if (added.empty()) {
            break;
        }
        TrackedVector<double> refined = interior;
        refined.insert(refined.end(), added.begin(), added.end());
        std::sort(refined.begin(), refined.end());
        // The refined fit goes to temp, so if the solve fails, out still holds the last good
        // spline.
        if (!leastSquares(data, t, k, refined, smoothness, temp, stop)) {
            break;
        }
        interior.swap(refined);
        std::swap(out, temp);
    }
    if (out.order < order) {
        curve::elevateDegree(out, order - out.order);
    }
    return true;
}

}  // namespace zv::geo::fit
