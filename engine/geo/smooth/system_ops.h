#pragma once

// The block loop and the operators of the smoothing system: the graph
// Laplacian L, its power K = L^q and A = M + s K.

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop.h"
#include "geo/smooth/smooth_scratch.h"

namespace zv::geo::smooth {

inline constexpr int kBlockSize = 2048;

inline int blockCount(int n) {
    return n <= 0 ? 0 : (n + kBlockSize - 1) / kBlockSize;
}

// Calls body(block, first, end) for the blocks of 2048 unknowns, in
// parallel, looking at the current stop before every block but the first.
template <class F>
void forBlocks(int n, F&& body) {
    const CookStop stop = CookStop::current();
    tbb::parallel_for(tbb::blocked_range<int>(0, blockCount(n), 1), [&](const tbb::blocked_range<int>& r) {
        for (int b = r.begin(); b != r.end(); ++b) {
            if (b != 0) {
                stop.check();
            }
            body(b, b * kBlockSize, std::min(b * kBlockSize + kBlockSize, n));
        }
    });
}

// y = L x for count × tupleSize values.
void applyG(const Scratch& s, int tupleSize, const double* x, double* y);
// L^q x through the two power buffers; x itself when q <= 0.
const double* applyGPower(Scratch& s, int tupleSize, int q, const double* x);
// y = A x, 0 on inactive unknowns.
void applyA(Scratch& s, int tupleSize, int q, double strength, const double* x, double* y);

}  // namespace zv::geo::smooth
