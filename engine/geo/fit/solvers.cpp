/*
 * Solves the matrices of curve fitting, choosing the method by shape. BandSystem eliminates inside
 * a fixed band, solveDense works on a full matrix with row exchanges, and solveCyclic picks
 * between the dense route and a banded one by row count. The banded cyclic route uses both others:
 * it sets aside the entries outside the band, solves the rest with BandSystem, and corrects the
 * result through a small dense system. Matrices and right-hand sides are overwritten during
 * elimination, so a system must be filled again before another solve.
 */
#include "geo/fit/solvers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/cook_stop_work.h"

namespace zv::geo::fit {

namespace {

constexpr double kDensePivot = 1e-14;
constexpr double kBandPivot = 1e-300;
constexpr int64_t kDenseCyclicRows = 256;
constexpr int32_t kCyclicBand = 11;

}  // namespace

void SparseRow::add(int64_t column, double value) {
    for (int32_t e = 0; e < count; ++e) {
        if (columns[e] == column) {
            values[e] += value;
            return;
        }
    }
    // A full row ignores a new column, so callers must keep to eleven distinct columns per row.
    if (count < kCapacity) {
        columns[count] = column;
        values[count] = value;
        ++count;
    }
}

void BandSystem::reset(int64_t n, int32_t kl, int32_t ku, int32_t m) {
    size = n;
    lower = kl;
    upper = ku;
    rhsCount = m;
    const CookStop stop = CookStop::current();
    // Clearing first matters because a vector that is only resized keeps its old elements, and
    // callers add into the band with +=.
    band.clear();
    resizeLooking(band, static_cast<std::size_t>(n * (kl + ku + 1)), stop);
    rhs.clear();
    resizeLooking(rhs, static_cast<std::size_t>(n * m), stop);
}

bool BandSystem::solve(const CookStop& stop) {
    const int64_t n = size;
    const int32_t m = rhsCount;
    for (int64_t first = 0; first < n; first += kStopStretch) {
        checkStretch(stop, first);
        for (int64_t l = first; l < std::min(n, first + kStopStretch); ++l) {
            const double g = at(l, l);
            // The negated comparison also rejects a NaN pivot. There is no row exchange to rescue
            // a small one.
            if (!(std::fabs(g) > kBandPivot)) {
                return false;
            }
            const int64_t lastRow = std::min<int64_t>(l + lower, n - 1);
            // Without row exchanges, elimination creates no entries beyond upper columns right of
            // the pivot, so the band storage is enough.
            const int64_t lastCol = std::min<int64_t>(l + upper, n - 1);
            for (int64_t r = l + 1; r <= lastRow; ++r) {
                const double c = at(r, l) / g;
                if (c == 0.0) {
                    continue;
                }
                for (int64_t q = l; q <= lastCol; ++q) {
                    at(r, q) -= c * at(l, q);
                }
                double* dst = rhs.data() + r * m;
                const double* src = rhs.data() + l * m;
                for (int32_t j = 0; j < m; ++j) {
                    dst[j] -= c * src[j];
                }
            }
        }
    }
    for (int64_t last = n; last > 0; last -= kStopStretch) {
        if (last != n) {
            stop.check();
        }
        // Back substitution runs upwards because row h needs the finished solutions of the rows
        // below it.
        for (int64_t h = last - 1; h >= std::max<int64_t>(0, last - kStopStretch); --h) {
            double* row = rhs.data() + h * m;
            const int64_t lastCol = std::min<int64_t>(h + upper, n - 1);
            for (int64_t q = h + 1; q <= lastCol; ++q) {
                const double v = at(h, q);
                if (v == 0.0) {
                    continue;
                }
                const double* src = rhs.data() + q * m;
                for (int32_t j = 0; j < m; ++j) {
                    row[j] -= v * src[j];
                }
            }
            const double d = at(h, h);
            for (int32_t j = 0; j < m; ++j) {
                row[j] /= d;
            }
        }
    }
    // A pivot just above the limit can still overflow the quotients, so success also requires
    // every solution value to be finite.
    const auto values = static_cast<int64_t>(rhs.size());
    for (int64_t first = 0; first < values; first += kSkipsPerLook) {
        if (first != 0) {
            stop.check();
        }
        const auto from = rhs.begin() + first;
        const auto to = rhs.begin() + std::min(values, first + kSkipsPerLook);
        if (!std::all_of(from, to, [](double v) { return std::isfinite(v); })) {
            return false;
        }
    }
    return true;
}

bool solveDense(int64_t n, int32_t m, TrackedVector<double>& a, TrackedVector<double>& b) {
    // An empty system counts as solved; solveCyclicBanded relies on this when no entry lies
    // outside the band.
    if (n < 1) {
        return true;
    }
    double* A = a.data();
    double* B = b.data();
    for (int64_t i = 0; i < n; ++i) {
        int64_t w = i;
        for (int64_t r = i + 1; r < n; ++r) {
            // Taking the largest entry of the column as pivot keeps the multipliers at 1 or below
            // in magnitude, and handles a zero on the diagonal, as in the rows 0 1 and 1 0.
            if (std::fabs(A[r * n + i]) > std::fabs(A[w * n + i])) {
                w = r;
            }
        }
        // The limit is absolute, not relative to the matrix: entries that are all below 1e-14
        // count as singular.
        if (!(std::fabs(A[w * n + i]) > kDensePivot)) {
            return false;
        }
        if (w != i) {
            std::swap_ranges(A + i * n, A + i * n + n, A + w * n);
            if (m > 0) {
                std::swap_ranges(B + i * m, B + i * m + m, B + w * m);
            }
        }
        for (int64_t j = i + 1; j < n; ++j) {
            const double f = A[j * n + i] / A[i * n + i];
            if (f == 0.0) {
                continue;
            }
            for (int64_t q = i; q < n; ++q) {
                A[j * n + q] -= f * A[i * n + q];
            }
            for (int32_t c = 0; c < m; ++c) {
                B[j * m + c] -= f * B[i * m + c];
            }
        }
    }
    if (m < 1) {
        return true;
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        for (int64_t j = i + 1; j < n; ++j) {
            const double f = A[i * n + j];
            for (int32_t c = 0; c < m; ++c) {
                B[i * m + c] -= f * B[j * m + c];
            }
        }
        for (int32_t c = 0; c < m; ++c) {
            B[i * m + c] /= A[i * n + i];
        }
    }
    return true;
}

namespace {

// A matrix entry that falls outside the band once the columns are shifted.
struct Outlier {
    int64_t row;
    int64_t column;
    double value;
};

// Splits the matrix into a band plus a few outlier rows and applies the Woodbury identity. The
// band is solved for the real right-hand sides and for one unit vector per outlier row; a dense
// system as large as the number of those rows then gives the correction.
bool solveCyclicBanded(int64_t n, int32_t m, const TrackedVector<SparseRow>& rows, const double* rhs,
                       TrackedVector<double>& out) {
    const CookStop stop = CookStop::current();
    // Elimination without exchanges needs large entries on the diagonal, so columns are rotated
    // until the middle row's largest entry sits there. In 300 rows, a largest entry of row 150 in
    // column 151 gives shift 1, and column 0 becomes column 299.
    const SparseRow& middle = rows[static_cast<std::size_t>(n / 2)];
    int64_t shift = 0;
    if (middle.count > 0) {
        int32_t best = 0;
        for (int32_t e = 1; e < middle.count; ++e) {
            if (std::fabs(middle.values[e]) > std::fabs(middle.values[best])) {
                best = e;
            }
        }
        shift = middle.columns[best] - n / 2;
    }
    TrackedVector<Outlier> outliers;
    TrackedVector<int64_t> outlierRows;
    forEachIndexLooking(n, stop, [&](int64_t i) {
        const SparseRow& row = rows[static_cast<std::size_t>(i)];
        for (int32_t e = 0; e < row.count; ++e) {
            const int64_t c = ((row.columns[e] - shift) % n + n) % n;
            // This test is the exact complement of the one that fills the band below, so each
            // entry is counted once.
            if (c < i - kCyclicBand || c > i + kCyclicBand) {
                outliers.push_back({i, c, row.values[e]});
                // Rows arrive in ascending order, so comparing with the last one is enough to
                // avoid duplicates, and the list stays sorted for the binary search below.
                if (outlierRows.empty() || outlierRows.back() != i) {
                    outlierRows.push_back(i);
                }
            }
        }
    });
    const int64_t f = static_cast<int64_t>(outlierRows.size());
    const int64_t width = m + f;
    // The band solver counts its right-hand sides in 32 bits.
    if (width > INT32_MAX) {
        return false;
    }
    BandSystem sys;
    sys.reset(n, kCyclicBand, kCyclicBand, static_cast<int32_t>(width));
    forEachIndexLooking(n, stop, [&](int64_t i) {
        const SparseRow& row = rows[static_cast<std::size_t>(i)];
        for (int32_t e = 0; e < row.count; ++e) {
            const int64_t c = ((row.columns[e] - shift) % n + n) % n;
            if (c >= i - kCyclicBand && c <= i + kCyclicBand) {
                sys.at(i, c) += row.values[e];
            }
        }
        std::copy(rhs + i * m, rhs + i * m + m, sys.rhs.begin() + i * width);
    });
    for (int64_t q = 0; q < f; ++q) {
        // Column m + q is the unit vector of outlier row q.
        sys.rhs[static_cast<std::size_t>(outlierRows[q] * width + m + q)] = 1.0;
    }
    if (!sys.solve()) {
        return false;
    }
    const double* Y = sys.rhs.data();
    // cap becomes the identity plus the outlier rows times the unit-vector solutions, and w the
    // outlier rows times the uncorrected solution. Solving cap for w gives the amount of each
    // unit-vector solution to subtract.
    TrackedVector<double> cap(static_cast<std::size_t>(f * f), 0.0);
    TrackedVector<double> w(static_cast<std::size_t>(f * m), 0.0);
    for (int64_t q = 0; q < f; ++q) {
        cap[static_cast<std::size_t>(q * f + q)] = 1.0;
    }
    for (const Outlier& o : outliers) {
        const int64_t q =
            std::lower_bound(outlierRows.begin(), outlierRows.end(), o.row) - outlierRows.begin();
        const double* yz = Y + o.column * width;
        for (int64_t c = 0; c < f; ++c) {
            cap[static_cast<std::size_t>(q * f + c)] += o.value * yz[m + c];
        }
        for (int32_t j = 0; j < m; ++j) {
            w[static_cast<std::size_t>(q * m + j)] += o.value * yz[j];
        }
    }
    if (!solveDense(f, m, cap, w)) {
        return false;
    }
    out.clear();
    resizeLooking(out, static_cast<std::size_t>(n * m), stop);
    forEachIndexLooking(n, stop, [&](int64_t t) {
        // Undoes the column rotation: unknown t belongs to original column t + shift. The shift
        // can be negative, and so can the remainder in C++, hence the adjustment.
        const int64_t x = (t + shift) % n;
        const int64_t xs = x < 0 ? x + n : x;
        const double* yz = Y + t * width;
        for (int32_t j = 0; j < m; ++j) {
            double v = yz[j];
            for (int64_t q = 0; q < f; ++q) {
                v -= yz[m + q] * w[static_cast<std::size_t>(q * m + j)];
            }
            out[static_cast<std::size_t>(xs * m + j)] = v;
        }
    });
    return true;
}

}  // namespace

bool solveCyclic(int64_t n, int32_t m, const TrackedVector<SparseRow>& rows, const double* rhs,
                 TrackedVector<double>& out) {
    if (n <= kDenseCyclicRows) {
        // out starts as a copy of rhs and is solved in place, so rhs must not point into out, and
        // a failed solve leaves out altered.
        out.assign(rhs, rhs + n * m);
        TrackedVector<double> a(static_cast<std::size_t>(n * n), 0.0);
        for (int64_t i = 0; i < n; ++i) {
            const SparseRow& row = rows[static_cast<std::size_t>(i)];
            for (int32_t e = 0; e < row.count; ++e) {
                a[static_cast<std::size_t>(i * n + row.columns[e])] += row.values[e];
            }
        }
        return solveDense(n, m, a, out);
    }
    return solveCyclicBanded(n, m, rows, rhs, out);
}

}  // namespace zv::geo::fit
