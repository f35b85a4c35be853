/*
 * Computes knots directly from their index, without reading a container.
 */
#include "geo/io/geometry_json_read_knots.h"

#include <algorithm>

namespace zv::geo::io {

void clampedUniformKnots(int64_t count, int32_t order, TrackedVector<double>& knots) {
    const int64_t length = std::max<int64_t>(count + order, 0);
    knots.resize(static_cast<std::size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        // Five CVs of order 4 give nine knots: 0 0 0 0 1 2 2 2 2.
        knots[static_cast<std::size_t>(i)] =
            i < order - 1 ? 0.0 : static_cast<double>(std::min<int64_t>(i - order, count - order) + 1);
    }
}

}  // namespace zv::geo::io
