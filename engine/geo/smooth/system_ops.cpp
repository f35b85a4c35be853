/*
 * Applies the system's matrices without ever forming the power or the sum: applyA calls
 * applyGPower, which repeats applyG q times. The returned power may lie in a Scratch buffer, which
 * the next call overwrites.
 */
#include "geo/smooth/system_ops.h"

#include <cstdint>

namespace zv::geo::smooth {

void applyG(const Scratch& s, int tupleSize, const double* x, double* y) {
    const int64_t t = tupleSize;
    forBlocks(s.count, [&](int, int first, int end) {
        for (int i = first; i < end; ++i) {
            const double d = s.diagonal[i];
            double* out = y + i * t;
            if (d == 0) {
                for (int64_t c = 0; c < t; ++c) {
                    out[c] = 0;
                }
                continue;
            }
            for (int64_t c = 0; c < t; ++c) {
                // With diagonal 2, value 5 and two neighbours 3 and 4 of weight 1, the row gives
                // 10 - 3 - 4 = 3.
                double v = d * x[i * t + c];
                for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
                    v -= s.edgeWeights[e] * x[s.neighbours[e] * t + c];
                }
                out[c] = v;
            }
        }
    });
}

const double* applyGPower(Scratch& s, int tupleSize, int q, const double* x) {
    const double* r = x;
    for (int p = 0; p < q; ++p) {
        // Alternating buffers keeps input and output apart, since a row reads neighbours that
        // other blocks may be writing.
        double* out = p % 2 == 0 ? s.powerBufferA.data() : s.powerBufferB.data();
        applyG(s, tupleSize, r, out);
        r = out;
    }
    return r;
}

void applyA(Scratch& s, int tupleSize, int q, double strength, const double* x, double* y) {
    const double* k = applyGPower(s, tupleSize, q, x);
    const int64_t t = tupleSize;
    forBlocks(s.count, [&](int, int first, int end) {
        for (int i = first; i < end; ++i) {
            for (int64_t c = 0; c < t; ++c) {
                y[i * t + c] = s.active[i] ? strength * k[i * t + c] + x[i * t + c] * s.mass[i] : 0.0;
            }
        }
    });
}

}  // namespace zv::geo::smooth
