#pragma once

// Value types of the paged stores: equality used for change detection and
// compaction, conversion from double and between stores.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace zv::geo {

template <class T>
concept PageValue =
    std::same_as<T, int> || std::same_as<T, long long> || std::same_as<T, float> || std::same_as<T, double>;

// Integer equality, or floating equality (NaN never equal, -0.0 equal to 0.0).
template <PageValue T>
constexpr bool pageValuesEqual(T a, T b) noexcept {
    return a == b;
}

// Integers truncate toward zero and saturate at their range (NaN gives 0);
// float rounds to nearest.
template <PageValue T>
T fromDouble(double v) noexcept {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        if (std::isnan(v)) {
            return 0;
        }
        // Both limits are powers of two and exact as doubles.
        constexpr double upper = -static_cast<double>(std::numeric_limits<T>::min());
        if (v >= upper) {
            return std::numeric_limits<T>::max();
        }
        if (v < -upper) {
            return std::numeric_limits<T>::min();
        }
        return static_cast<T>(v);
    }
}

// A stored value in another store: an integer into an integer keeps every
// bit (saturating into a narrower one); anything else goes through double.
template <PageValue D, PageValue S>
D pickedValue(S v) noexcept {
    if constexpr (std::is_integral_v<D> && std::is_integral_v<S>) {
        if constexpr (sizeof(S) > sizeof(D)) {
            if (v > static_cast<S>(std::numeric_limits<D>::max())) {
                return std::numeric_limits<D>::max();
            }
            if (v < static_cast<S>(std::numeric_limits<D>::min())) {
                return std::numeric_limits<D>::min();
            }
        }
        return static_cast<D>(v);
    } else {
        return fromDouble<D>(static_cast<double>(v));
    }
}

}  // namespace zv::geo
