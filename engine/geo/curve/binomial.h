#pragma once
// Binomial coefficients in double precision as running products.
#include <cstdint>

namespace zv::geo::curve {

inline double binomial(int32_t n, int32_t r) {
    double c = 1.0;
    for (int32_t q = 1; q <= r; ++q) {
        c *= static_cast<double>(n - r + q) / q;
    }
    return c;
}

}  // namespace zv::geo::curve
