/*
 * Reduces the points that primitives use to one bounding box, then derives the length and
 * tolerance from its diagonal. Points that no primitive refers to have no influence. The box is
 * returned even when it is unusable, with fallback values beside it.
 */
#include "geo/fracture/fracture_scale.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::fracture {

namespace {

// The running box of the points met: a smaller minimum or larger maximum
// replaces the bound, and so does a not-a-number coordinate.
struct RunningBox {
    double box[6];

    // Bounds lo and hi met after those held.
    void add(const double* lo, const double* hi) {
        for (int k = 0; k < 3; ++k) {
            // Once a bound is not-a-number, comparisons with it are false, so no later number can
            // replace it and the problem reaches the final check.
            if (lo[k] < box[k] || std::isnan(lo[k])) {
                box[k] = lo[k];
            }
            if (hi[k] > box[k + 3] || std::isnan(hi[k])) {
                box[k + 3] = hi[k];
            }
        }
    }
};

constexpr int64_t kPrimitiveGrain = 1024;

}  // namespace

FractureScale measureFracture(const Detail& part) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The identity of the reduction: any number replaces these bounds, and joining an empty box
    // changes nothing.
    const RunningBox empty{{kInf, kInf, kInf, -kInf, -kInf, -kInf}};
    const int64_t primitives = part.primitiveCount();
    const Attribute* P = part.P();
    // The deterministic form splits by range and grain alone, so the joins do not depend on the
    // thread count.
    const RunningBox bounds = tbb::parallel_deterministic_reduce(
        tbb::blocked_range<int64_t>(0, primitives, kPrimitiveGrain), empty,
        [&](const tbb::blocked_range<int64_t>& r, RunningBox running) {
            for (int64_t p = r.begin(); p != r.end(); ++p) {
                const PrimitiveInfo info = part.primitiveInfo(p);
                for (int32_t i = 0; i < info.vertexCount; ++i) {
                    const int64_t point = part.vertexPoint.get(info.start + i, 0);
                    const double x[3] = {P->getAsDouble(point, 0), P->getAsDouble(point, 1),
                                         P->getAsDouble(point, 2)};
                    running.add(x, x);
                }
            }
            return running;
        },
        [](RunningBox earlier, const RunningBox& later) {
            earlier.add(later.box, later.box + 3);
            return earlier;
        });
    FractureScale s{{}, 1.0, 1e-7, false};
    std::copy(bounds.box, bounds.box + 6, s.box);
    if (primitives == 0) {
        return s;
    }
    double length2 = 0;
    for (int k = 0; k < 3; ++k) {
        // Written as a negation so that it catches not-a-number bounds as well as the inverted box
        // left by primitives without vertices.
        if (!(s.box[k + 3] >= s.box[k])) {
            return s;
        }
        const double d = s.box[k + 3] - s.box[k];
        length2 += d * d;
    }
    // A box of 3 by 4 by 0 gives length 5 and tolerance 5e-7; the floor keeps both above zero when
    // all points coincide.
    s.length = std::max(1e-12, std::sqrt(length2));
    s.tolerance = s.length * 1e-7;
    s.principalAxes = true;
    return s;
}

}  // namespace zv::geo::fracture
