/*
 * Pins the bits behind the random streams: the mixing function, the words made from seeds and
 * primitive values, and the unit interval. Both zeros must give the same word although their bits
 * differ.
 */
#include "geo/scatter/streams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace zv::geo::scatter {
namespace {

TEST(ScatterStreams, FinaliserOfTheIncrement) {
    EXPECT_EQ(math::mix64(kGamma), 0xe220a8397b1dcdafull);
    EXPECT_EQ(math::mix64(0), 0u);
}

TEST(ScatterStreams, SeedWord) {
    EXPECT_EQ(seedWordOf(-0.0f), 0u);
    EXPECT_EQ(seedWordOf(0.0f), 0u);
    EXPECT_EQ(seedWordOf(1.0f), std::bit_cast<uint64_t>(1.0));
    // The cast rounds to exactly 1.0f, since floats near 1 are about 1e-7 apart.
    EXPECT_EQ(seedWordOf(static_cast<float>(1.0000000001)), seedWordOf(1.0f));
    EXPECT_NE(seedWordOf(1.5f), seedWordOf(1.0f));
}

TEST(ScatterStreams, PrimitiveKeys) {
    EXPECT_EQ(primitiveKey(0.0), 0u);
    EXPECT_EQ(primitiveKey(-0.0), 0u);
    EXPECT_EQ(primitiveKey(3.0), std::bit_cast<uint64_t>(3.0));
    const double nan = std::bit_cast<double>(0x7ff8000000000123ull);
    EXPECT_EQ(primitiveKey(nan), 0x7ff8000000000123ull);
}

TEST(ScatterStreams, UniformsLieInTheUnitInterval) {
    EXPECT_EQ(unitOf(0), 0.0);
    EXPECT_LT(unitOf(~uint64_t{0}), 1.0);
    // Streams a and c agree in all three arguments, while b differs only in its salt.
    PrimStream a(5, 7, kCountSalt);
    PrimStream b(5, 7, kGenerationSalt);
    PrimStream c(5, 7, kCountSalt);
    const double first = a.next();
    EXPECT_NE(first, b.next());
    EXPECT_EQ(first, c.next());
}

}  // namespace
}  // namespace zv::geo::scatter
