/*
 * Makes stream keys from the bits of seeds, giving both zeros one key because they compare equal.
 */
#include "geo/scatter/streams.h"

#include <bit>

namespace zv::geo::scatter {

uint64_t seedWordOf(float seed) {
    const double wide = seed;
    return wide == 0 ? 0 : std::bit_cast<uint64_t>(wide);
}

uint64_t primitiveKey(double value) {
    return value == 0 ? 0 : std::bit_cast<uint64_t>(value);
}

}  // namespace zv::geo::scatter
