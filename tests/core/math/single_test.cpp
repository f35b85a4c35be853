/*
 * Checks the narrowing of a double to the closest float, including subnormals, the edge of the
 * float range and the infinities.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "core/math/single.h"

namespace zv::math {
namespace {

TEST(NearestFloat, RoundsToNearestAndOverflowsToInfinity) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        double in;
        float out;
    };
    const Case cases[] = {
        {1.0, 1.0f},
        {0.1, 0.1f},
        {-2.5e-40, -2.5e-40f},  // subnormal
        {static_cast<double>(FLT_MAX), FLT_MAX},
        {0x1.fffffefffffffp127, FLT_MAX},  // just below the halfway point
        {0x1.ffffffp127, kInf},            // halfway rounds to even: beyond the range
        {-0x1.ffffffp127, -kInf},
        {1e300, kInf},
        {-1e300, -kInf},
        {std::numeric_limits<double>::infinity(), kInf},
    };
    for (const Case& c : cases) {
        // Equality also works for the infinite results, since an infinity equals itself and
        // differs from its negative.
        EXPECT_EQ(nearestFloat(c.in), c.out) << c.in;
    }
    // NaN compares unequal even to itself, so it cannot sit in the table.
    EXPECT_TRUE(std::isnan(nearestFloat(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace zv::math
