/*
 * Fills the knots from index and length alone: a length of 6 gives 0, 0, 1, 2, 3, 3.
 */
#include "geo/curve/default_knots.h"

#include <algorithm>

namespace zv::geo {

void defaultApiKnots(int64_t length, TrackedVector<double>& knots) {
    knots.resize(static_cast<std::size_t>(std::max<int64_t>(length, 0)));
    for (int64_t i = 0; i < length; ++i) {
        knots[static_cast<std::size_t>(i)] = i == 0 ? 0.0 : static_cast<double>(std::min(i - 1, length - 3));
    }
}

}  // namespace zv::geo
