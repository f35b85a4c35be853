#pragma once

// The solver of the smoothing system: Jacobi-preconditioned conjugate
// gradients in the valence-weighted inner product for symmetric weights,
// left-scaled BiCGSTAB otherwise, every global sum in a fixed block order.

#include "core/cook_stop.h"
#include "geo/smooth/smooth_scratch.h"
#include "geo/smooth/system_ops.h"

namespace zv::geo::smooth {

inline constexpr int kMaxIterations = 10000;
inline constexpr double kConvergence = 1e-20;

// out[0 .. m) = sums over the unknowns 0 .. n; f(first, end, sums) adds the
// terms of its unknowns to the m sums of one block. The block sums are
// combined in block order, so the result does not depend on the threads.
template <class F>
void reduce(Scratch& s, int n, int m, double* out, F&& f) {
    const int blocks = blockCount(n);
    s.blockSums.assign(static_cast<size_t>(m) * blocks, 0.0);
    forBlocks(n, [&](int b, int first, int end) {
        f(first, end, s.blockSums.data() + static_cast<size_t>(b) * m);
    });
    for (int j = 0; j < m; ++j) {
        out[j] = 0;
    }
    for (int b = 0; b < blocks; ++b) {
        for (int j = 0; j < m; ++j) {
            out[j] = out[j] + s.blockSums[static_cast<size_t>(b) * m + j];
        }
    }
}

// Solves A x = M v + held terms for the staged pointValues into solution;
// inactive rows keep their staged values. Throws CookError
// kCookInterrupted once a stop is requested, looked at after each table
// and every iteration.
void solve(Scratch& s, int tupleSize, int filterQuality, double strength, bool symmetric,
           const CookStop& stop = {});

}  // namespace zv::geo::smooth
