#pragma once
// Linear systems of curve fitting, each solved for several right-hand sides
// at once. Every solver reports a singular or non-finite system by
// returning false; its outputs then hold partial results.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::geo::fit {

// One row of a sparse matrix; a column appears at most once.
struct SparseRow {
    static constexpr int32_t kCapacity = 11;
    int64_t columns[kCapacity] = {};
    double values[kCapacity] = {};
    int32_t count = 0;

    // Adds value into the entry of column, appending it when absent.
    void add(int64_t column, double value);
};

// A square banded system: entry (i, c) at band[i * (lower + upper + 1) +
// c - i + lower]; rhs holds size rows of rhsCount values.
struct BandSystem {
    int64_t size = 0;
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t rhsCount = 0;
    TrackedVector<double> band;
    TrackedVector<double> rhs;

    // Zeroed band and right-hand sides for the given shape.
    void reset(int64_t n, int32_t kl, int32_t ku, int32_t m);
    double& at(int64_t row, int64_t column) {
        return band[static_cast<std::size_t>(row * (lower + upper + 1) + column - row + lower)];
    }
    // Elimination without row exchanges; the solution replaces rhs. Looks
    // at the stop between stretches of rows.
    bool solve(const CookStop& stop = CookStop::current());
};

// Gaussian elimination with partial pivoting of the row-major n x n matrix
// a; b (n x m) becomes the solution. a is destroyed.
bool solveDense(int64_t n, int32_t m, TrackedVector<double>& a, TrackedVector<double>& b);

// The nearly banded system of a closed curve: dense up to 256 rows, else a
// band solve with a correction for the entries that wrap around the ends.
bool solveCyclic(int64_t n, int32_t m, const TrackedVector<SparseRow>& rows, const double* rhs,
                 TrackedVector<double>& out);

}  // namespace zv::geo::fit
