/*
 * Assembles a compressed-row matrix from an edge list and solves linear systems with it by
 * preconditioned conjugate gradients. buildSparseMatrix fills the arrays that multiply reads; the
 * public solver clears the work vectors, forms A x for the incoming x and then starts the
 * iteration, which relies on both steps. Only the matrix product runs in parallel, with each row
 * summed by one task, while the dot products run in index order, so the result does not depend on
 * the thread count.
 */
#include "geo/attributes/distance_solver.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"

namespace zv::geo::attributes {

namespace {

constexpr int64_t kParallelRows = 4096;
constexpr int32_t kRowGrain = 2048;

// A row without a positive diagonal, such as a vertex with no edges and no mass, passes its
// residual through instead of dividing by zero.
double preconditioned(double r, double diagonal) {
    return diagonal > 0 ? r / diagonal : r;
}

}  // namespace

void SparseMatrix::multiplyRows(int64_t first, int64_t last, const double* x, double* y,
                                const uint8_t* mask) const {
    const int32_t* starts = rowStarts_.data();
    const int32_t* columns = columns_.data();
    const double* values = values_.data();
    for (int64_t i = first; i < last; ++i) {
        if (mask && mask[i] == 0) {
            y[i] = 0;
            continue;
        }
        // The mask applies to rows, not to columns: a fixed unknown still adds its x to the rows
        // of its free neighbours, which is how fixed values enter the first residual.
        double sum = diagonal_[i] * x[i];
        for (int32_t e = starts[i]; e < starts[i + 1]; ++e) {
            sum += values[e] * x[columns[e]];
        }
        y[i] = sum;
    }
}

void SparseMatrix::multiply(const TrackedVector<double>& x, TrackedVector<double>& y,
                            const TrackedVector<uint8_t>* mask) const {
    const int64_t n = size();
    const uint8_t* m = mask ? mask->data() : nullptr;
    if (n < kParallelRows) {
        multiplyRows(0, n, x.data(), y.data(), m);
        return;
    }
    // Tasks write disjoint rows of y but read x anywhere, so x and y must be different vectors.
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, static_cast<int32_t>(n), kRowGrain),
        [&](const tbb::blocked_range<int32_t>& r) {
            multiplyRows(r.begin(), r.end(), x.data(), y.data(), m);
        },
        tbb::auto_partitioner());
}

void buildSparseMatrix(int64_t n, const TrackedVector<WeightedEdge>& edges, SparseMatrix& m, bool addMass,
                       double t, const TrackedVector<double>& mass) {
    const auto count = static_cast<size_t>(n);
    m.rowStarts_.assign(count + 1, 0);
    m.diagonal_.assign(count, 0.0);
    // Row lengths are counted one slot ahead so that the running sum turns them into starts. Edges
    // (0,1) and (1,2) on 3 vertices count 0, 1, 2, 1 and sum to 0, 1, 3, 4: row 1 owns entries 1
    // and 2.
    for (const WeightedEdge& e : edges) {
        ++m.rowStarts_[(e.key >> 32) + 1];
        ++m.rowStarts_[(e.key & 0xffffffffu) + 1];
    }
    for (size_t i = 0; i < count; ++i) {
        m.rowStarts_[i + 1] += m.rowStarts_[i];
    }
    const auto total = static_cast<size_t>(m.rowStarts_[count]);
    m.columns_.resize(total);
    m.values_.resize(total);
    // The cursors are a copy because each one advances as its row fills, while rowStarts_ has to
    // keep the row beginnings.
    TrackedVector<int32_t> cursor(m.rowStarts_.begin(), m.rowStarts_.end() - 1);
    for (const WeightedEdge& e : edges) {
        const auto i = static_cast<int32_t>(e.key >> 32);
        const auto j = static_cast<int32_t>(e.key & 0xffffffffu);
        const double w = t * e.weight;
        m.columns_[cursor[i]] = j;
        m.values_[cursor[i]++] = -w;
        m.columns_[cursor[j]] = i;
        m.values_[cursor[j]++] = -w;
        m.diagonal_[i] += w;
        m.diagonal_[j] += w;
    }
    if (addMass) {
        for (size_t i = 0; i < count; ++i) {
            m.diagonal_[i] += mass[i];
        }
    }
}

namespace {

// The solver over the active unknowns: all of them, or with Masked those
// whose mask byte is not 0.
template <bool Masked>
int64_t conjugateGradient(const SparseMatrix& a, const TrackedVector<double>& b, TrackedVector<double>& x,
                          const TrackedVector<uint8_t>* mask, TrackedVector<double>& r,
                          TrackedVector<double>& z, TrackedVector<double>& p, TrackedVector<double>& ap,
                          const CookStop& stop) {
    const int64_t n = a.size();
    const double* diagonal = a.diagonal().data();
    const uint8_t* m = Masked ? mask->data() : nullptr;
    const auto active = [m](int64_t i) {
        return !Masked || m[i] != 0;
    };
    double rz = 0, bb = 0, rr = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (active(i)) {
            // On entry ap holds A x, not A p, so this is the true residual of the incoming x.
            r[i] = b[i] - ap[i];
            z[i] = preconditioned(r[i], diagonal[i]);
            p[i] = z[i];
            rz += z[i] * r[i];
            bb += b[i] * b[i];
            rr += r[i] * r[i];
        }
    }
    if (bb == 0) {
        return 0;
    }
    // Squared norms are compared, so the relative residual of 1e-13 appears here as its square.
    const double tolerance = bb * 1e-26;
    const int64_t cap = std::max<int64_t>(10 * n, 200);
    int64_t iterations = 0;
    // An iteration of a small system is short: the iterations count their
    // unknowns.
    StopCounter unknowns(stop, kStopStretch);
    // rr of each iteration is summed in the update loop of the one before.
    while (rr > tolerance && rz != 0) {
        unknowns.add(n);
        a.multiply(p, ap, mask);
        double pap = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (active(i)) {
                pap += p[i] * ap[i];
            }
        }
        // The negated test also catches NaN. Leaving here keeps x as the previous iteration left
        // it, and this attempt is not counted.
        if (!(pap > 0)) {
            break;
        }
        const double alpha = rz / pap;
        double rzNew = 0;
        rr = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (active(i)) {
                x[i] += alpha * p[i];
                r[i] -= alpha * ap[i];
                z[i] = preconditioned(r[i], diagonal[i]);
                rzNew += z[i] * r[i];
                rr += r[i] * r[i];
            }
        }
        // The loop condition has ruled out rz == 0, so this division is defined.
        const double beta = rzNew / rz;
        for (int64_t i = 0; i < n; ++i) {
            if (active(i)) {
                p[i] = z[i] + beta * p[i];
            }
        }
        if (++iterations >= cap) {
            break;
        }
        rz = rzNew;
    }
    return iterations;
}

}  // namespace

int64_t solvePreconditionedCG(const SparseMatrix& a, const TrackedVector<double>& b, TrackedVector<double>& x,
                              const TrackedVector<uint8_t>* mask, TrackedVector<double>& r,
                              TrackedVector<double>& z, TrackedVector<double>& p, TrackedVector<double>& ap,
                              const CookStop& stop) {
    const auto count = static_cast<size_t>(a.size());
    r.assign(count, 0.0);
    z.assign(count, 0.0);
    // The solver never writes p at fixed unknowns, yet the product reads every column, so these
    // entries must start at 0 and stay there.
    p.assign(count, 0.0);
    ap.assign(count, 0.0);
    a.multiply(x, ap, mask);
    if (count == 0) {
        return 0;
    }
    return mask ? conjugateGradient<true>(a, b, x, mask, r, z, p, ap, stop)
                : conjugateGradient<false>(a, b, x, mask, r, z, p, ap, stop);
}

}  // namespace zv::geo::attributes
