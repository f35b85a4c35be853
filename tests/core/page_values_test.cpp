/*
 * Checks how pickedValue() converts between number types: integer pairs keep their exact value or
 * saturate at the target's limits, and other pairs go through double, losing fractions and low
 * bits where the types require it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/page_values.h"

namespace zv::geo {
namespace {

// 2^53 + 1 is the smallest positive integer that a double cannot hold. A detour through double
// would turn it into 2^53, so an exact result proves an integer path.
constexpr long long kBeyondDouble = (1LL << 53) + 1;

TEST(PickedValue, IntegersKeepEveryBitAndSaturateIntoNarrowerStores) {
    EXPECT_EQ((pickedValue<long long>(kBeyondDouble)), kBeyondDouble);
    EXPECT_EQ((pickedValue<long long>(-kBeyondDouble)), -kBeyondDouble);
    EXPECT_EQ((pickedValue<long long>(std::numeric_limits<long long>::max())),
              std::numeric_limits<long long>::max());
    EXPECT_EQ((pickedValue<long long>(-7)), -7LL);
    EXPECT_EQ((pickedValue<int>(-7LL)), -7);
    EXPECT_EQ((pickedValue<int>(kBeyondDouble)), std::numeric_limits<int>::max());
    EXPECT_EQ((pickedValue<int>(-kBeyondDouble)), std::numeric_limits<int>::min());
    EXPECT_EQ((pickedValue<int>(2147483648LL)), std::numeric_limits<int>::max());
    EXPECT_EQ((pickedValue<int>(-2147483648LL)), std::numeric_limits<int>::min());
}

TEST(PickedValue, OtherPairsGoThroughDouble) {
    EXPECT_EQ((pickedValue<int>(2.75f)), 2);
    EXPECT_EQ((pickedValue<int>(-2.75)), -2);
    EXPECT_EQ((pickedValue<long long>(1e300)), std::numeric_limits<long long>::max());
    EXPECT_EQ((pickedValue<float>(kBeyondDouble)), static_cast<float>(1LL << 53));
    EXPECT_EQ((pickedValue<double>(kBeyondDouble)), static_cast<double>(1LL << 53));
    EXPECT_EQ((pickedValue<double>(0.1f)), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace zv::geo
