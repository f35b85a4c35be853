#include <gtest/gtest.h>

#include "geo/attributes/randomize.h"

namespace zv::geo::attributes {
namespace {

TEST(Random01, GivesTheReferenceValues) {
    EXPECT_EQ(random01(0, 0, 0), 0.6524484863740322);
    EXPECT_EQ(random01(0, 1, 0), 0.6263198237992851);
    EXPECT_EQ(random01(0, 0, 1), 0.36818951565166946);
    EXPECT_EQ(random01(1065353216, 0, 0), 0.23918534387514856);
}

}  // namespace
}  // namespace zv::geo::attributes
