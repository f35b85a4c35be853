#pragma once

// The median selection of the kd-trees over point samples: a partial order
// of sample indices by one coordinate, ties to the lower index.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zv::geo::attributes {

// Reorders the indices [first, last) so that *mid holds the index that a
// full ascending sort by (coordinate(index), index) would put there, the
// smaller ones before it and the larger ones after. NaN coordinates sort
// after all numbers, so that the order stays strict.
template <class Coordinate>
void orderAroundMedian(int32_t* first, int32_t* mid, int32_t* last, Coordinate&& coordinate) {
    std::nth_element(first, mid, last, [&](int32_t a, int32_t b) {
        const auto ca = coordinate(a);
        const auto cb = coordinate(b);
        const bool na = std::isnan(ca);
        const bool nb = std::isnan(cb);
        if (na || nb) {
            return na != nb ? nb : a < b;
        }
        return ca < cb || (ca == cb && a < b);
    });
}

}  // namespace zv::geo::attributes
