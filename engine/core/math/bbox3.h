#pragma once

#include <limits>

#include "core/math/vec3.h"

namespace zv::math {

// Axis-aligned box: the minimum corner, then the maximum corner. The default
// is the empty box, every minimum +infinity and every maximum -infinity.
template <class T>
struct BBox3 {
    Vec3<T> min{std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity(),
                std::numeric_limits<T>::infinity()};
    Vec3<T> max{-std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                -std::numeric_limits<T>::infinity()};

    // Grows the box to hold p: each component replaces the minimum when
    // strictly below it and the maximum when strictly above it, so a NaN
    // component never enters the box.
    constexpr void extend(const Vec3<T>& p) {
        for (int i = 0; i < 3; ++i) {
            if (p[i] < min[i]) {
                min[i] = p[i];
            }
            if (p[i] > max[i]) {
                max[i] = p[i];
            }
        }
    }

    // Grows the box to hold b (component-wise minimum of the minima and
    // maximum of the maxima).
    constexpr void merge(const BBox3& b) {
        for (int i = 0; i < 3; ++i) {
            if (b.min[i] < min[i]) {
                min[i] = b.min[i];
            }
            if (b.max[i] > max[i]) {
                max[i] = b.max[i];
            }
        }
    }

    friend constexpr bool operator==(const BBox3&, const BBox3&) = default;
};

}  // namespace zv::math
