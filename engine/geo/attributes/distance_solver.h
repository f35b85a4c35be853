#pragma once

// Sparse symmetric systems on the vertices of a mesh: a compressed-row
// matrix with its diagonal kept apart, its assembly from a weighted edge
// list, a matrix-vector product with an optional row mask, and a
// Jacobi-preconditioned conjugate-gradient solver that holds the masked
// unknowns fixed.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

// One undirected pair: the smaller vertex in the upper 32 bits of the key,
// the larger in the lower 32 bits.
struct WeightedEdge {
    uint64_t key;
    double weight;
};

inline uint64_t edgeKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

class SparseMatrix {
public:
    int64_t size() const { return static_cast<int64_t>(diagonal_.size()); }
    const TrackedVector<double>& diagonal() const { return diagonal_; }

    // y = A x on the free rows, 0 on the rows whose mask byte is 0 (mask may
    // be null: every row is free). y must already hold size() entries.
    // Systems of 4096 rows or more are split over the thread pool.
    void multiply(const TrackedVector<double>& x, TrackedVector<double>& y,
                  const TrackedVector<uint8_t>* mask) const;

private:
    friend void buildSparseMatrix(int64_t n, const TrackedVector<WeightedEdge>& edges, SparseMatrix& m,
                                  bool addMass, double t, const TrackedVector<double>& mass);

    void multiplyRows(int64_t first, int64_t last, const double* x, double* y, const uint8_t* mask) const;

    // Off-diagonal entries of row i: rowStarts_[i] up to rowStarts_[i + 1],
    // in the order the edge list gave them; each pair is stored in both rows.
    TrackedVector<int32_t> rowStarts_;
    TrackedVector<int32_t> columns_;
    TrackedVector<double> values_;
    TrackedVector<double> diagonal_;
};

// m becomes t L over n vertices, L the Laplacian of the edge weights (row i
// holds -t w for each pair and t times the sum of its weights on the
// diagonal), plus the diagonal of `mass` when addMass is set. Each pair may
// occur once and never joins a vertex to itself.
void buildSparseMatrix(int64_t n, const TrackedVector<WeightedEdge>& edges, SparseMatrix& m, bool addMass,
                       double t, const TrackedVector<double>& mass);

// Solves A x = b from the incoming x by conjugate gradients with the
// diagonal as preconditioner, over the unknowns whose mask byte is not 0
// (all without a mask); the others keep their x. Stops at a relative
// residual of 1e-13, on a vanishing or non-positive step, or after
// max(10 n, 200) iterations, x holding the last iterate. r, z, p and ap are
// work vectors, resized here. Returns the iterations run. The iterations
// look at the stop.
int64_t solvePreconditionedCG(const SparseMatrix& a, const TrackedVector<double>& b, TrackedVector<double>& x,
                              const TrackedVector<uint8_t>* mask, TrackedVector<double>& r,
                              TrackedVector<double>& z, TrackedVector<double>& p, TrackedVector<double>& ap,
                              const CookStop& stop = {});

}  // namespace zv::geo::attributes
