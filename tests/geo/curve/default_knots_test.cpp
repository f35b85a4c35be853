/*
 * Compares the complete output of defaultApiKnots for knot counts from -3 to 9; from 4 up both end
 * values appear twice, so 5 gives 0, 0, 1, 2, 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "geo/curve/default_knots.h"

namespace zv::geo::curve {
namespace {

TEST(DefaultApiKnots, RepeatTheEndsAndStepByOne) {
    struct Case {
        int64_t n;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {-3, {}},
        {0, {}},
        {1, {0}},
        {3, {0, 0, 0}},
        {4, {0, 0, 1, 1}},
        {5, {0, 0, 1, 2, 2}},
        {9, {0, 0, 1, 2, 3, 4, 5, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Old contents of another length show that the call replaces the list.
        TrackedVector<double> knots(7, 9.0);
        defaultApiKnots(c.n, knots);
        EXPECT_EQ(std::vector<double>(knots.begin(), knots.end()), c.expected);
    }
}

}  // namespace
}  // namespace zv::geo::curve
