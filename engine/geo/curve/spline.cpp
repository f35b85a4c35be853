/*
 * Checks that a spline's array sizes agree with its order and dimension, using 64-bit counts
 * throughout.
 */
#include "geo/curve/spline.h"

namespace zv::geo::curve {

bool isEditable(const Spline& s) {
    if (s.order < 1 || s.dimension < 1) {
        return false;
    }
    const int64_t n = static_cast<int64_t>(s.knots.size()) - s.order;
    return n >= s.order && static_cast<int64_t>(s.values.size()) == n * s.dimension;
}

}  // namespace zv::geo::curve
