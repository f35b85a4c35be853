#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/page_values.h"

namespace zv::geo {
namespace {

constexpr long long kBeyondDouble = (1LL << 53) + 1;

TEST(ConvertValue, IntegersKeepEveryBitAndSaturateIntoNarrowerStores) {
    EXPECT_EQ((convertValue<long long>(kBeyondDouble)), kBeyondDouble);
    EXPECT_EQ((convertValue<long long>(-kBeyondDouble)), -kBeyondDouble);
    EXPECT_EQ((convertValue<long long>(std::numeric_limits<long long>::max())),
              std::numeric_limits<long long>::max());
    EXPECT_EQ((convertValue<long long>(-7)), -7LL);
    EXPECT_EQ((convertValue<int>(-7LL)), -7);
    EXPECT_EQ((convertValue<int>(kBeyondDouble)), std::numeric_limits<int>::max());
    EXPECT_EQ((convertValue<int>(-kBeyondDouble)), std::numeric_limits<int>::min());
    EXPECT_EQ((convertValue<int>(2147483648LL)), std::numeric_limits<int>::max());
    EXPECT_EQ((convertValue<int>(-2147483648LL)), std::numeric_limits<int>::min());
}

TEST(ConvertValue, OtherPairsGoThroughDouble) {
    EXPECT_EQ((convertValue<int>(2.75f)), 2);
    EXPECT_EQ((convertValue<int>(-2.75)), -2);
    EXPECT_EQ((convertValue<long long>(1e300)), std::numeric_limits<long long>::max());
    EXPECT_EQ((convertValue<float>(kBeyondDouble)), static_cast<float>(1LL << 53));
    EXPECT_EQ((convertValue<double>(kBeyondDouble)), static_cast<double>(1LL << 53));
    EXPECT_EQ((convertValue<double>(0.1f)), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace zv::geo
