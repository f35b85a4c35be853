/*
 * Reduces an element of a piece attribute, whatever its storage, to an integer key that can be
 * compared and hashed.
 */
#include "geo/pathdeform/piece_key_table.h"

#include <cmath>
#include <cstdint>
#include <variant>

namespace zv::geo::pathdeform {

namespace {

// Truncated toward zero and saturated; NaN gives 0.
int64_t truncated(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // As a double this literal rounds up to 2^63, the first value too large for the cast below,
    // whose result would be undefined.
    if (v >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (v <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

}  // namespace

PieceKey attributeKey(const Attribute& a, int64_t i) {
    if (const auto* ints = std::get_if<PageAttribute<int>>(&a.values)) {
        return {static_cast<uint8_t>(a.storage == Storage::String ? 1 : 0), ints->get(i, 0)};
    }
    // Read as integers, since a double would merge neighbouring values above 2^53.
    if (const auto* longs = std::get_if<PageAttribute<long long>>(&a.values)) {
        return {0, longs->get(i, 0)};
    }
    return {0, truncated(a.getAsDouble(i, 0))};
}

}  // namespace zv::geo::pathdeform
