/*
 * Computes each knot from its index alone, in one pass; the two functions are independent.
 */
#include "geo/geometry_json_read_knots.h"

#include <algorithm>

namespace zv::geo {

void defaultApiKnots(std::int64_t length, TrackedVector<double>& knots)
{
    knots.resize(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    for (std::int64_t i = 0; i < length; ++i)
        knots[static_cast<std::size_t>(i)] = i == 0 ? 0.0 : static_cast<double>(std::min(i - 1, length - 3));
}

void clampedUniformKnots(std::int64_t count, std::int32_t order, TrackedVector<double>& knots)
{
    const std::int64_t length = std::max<std::int64_t>(count + order, 0);
    knots.resize(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i) {
        // For 5 CVs of order 4 the length is 9 and the knots are 0 0 0 0 1 2 2 2 2.
        knots[static_cast<std::size_t>(i)] =
            i < order - 1 ? 0.0 : static_cast<double>(std::min<std::int64_t>(i - order, count - order) + 1);
    }
}

}  // namespace zv::geo
