/*
 * Pins down the knot arithmetic of NURBS and Bezier curves with tables of worked cases. The counts
 * come from vertex count, order and closedness, with -1 for vertex counts or orders that make no
 * Bezier curve. The last test expands breakpoints into a full knot vector.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/curve/knot_counts.h"

namespace zv::geo::curve {
namespace {

TEST(NurbsKnotCount, OpenClosedAndFirstVertexRepeated) {
    struct Case {
        int64_t vertices;
        int32_t order;
        bool closed;
        bool repeatFirstOnly;
        int64_t knots;
    };
    // Open curves need vertices + order knots, 4 + 4 = 8, whatever the repeat flag says. Closed
    // ones need vertices + 2 * order - 1, 4 + 7 = 11, or vertices + 1 + order = 9 when just the
    // first vertex repeats.
    const Case cases[] = {
        {4, 4, false, false, 8}, {4, 4, false, true, 8},  {4, 4, true, false, 11},
        {4, 4, true, true, 9},   {7, 2, true, false, 10}, {1, 11, false, false, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nurbsKnotCount(c.vertices, c.order, c.closed, c.repeatFirstOnly), c.knots)
            << c.vertices << " vertices, order " << c.order << (c.closed ? " closed" : " open")
            << (c.repeatFirstOnly ? " repeating the first only" : "");
    }
}

TEST(BezierSegments, VertexCountsThatFitTheOrder) {
    struct Case {
        int64_t vertices;
        int32_t order;
        bool closed;
        int64_t segments;
    };
    // Open curves need (vertices - 1) divisible by order - 1: 6 / 3 = 2 segments. Closed ones
    // divide vertices itself: 6 / 3 = 2.
    const Case cases[] = {
        {7, 4, false, 2},  {6, 4, false, -1}, {6, 4, true, 2},  {5, 1, false, -1}, {4, 4, false, 1},
        {3, 4, false, -1}, {3, 4, true, 1},   {2, 4, true, -1}, {4, 4, true, -1},  {2, 2, false, 1},
        {5, 2, true, 5},   {0, 2, true, -1},  {1, 2, true, 1},  {5, 0, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bezierSegments(c.vertices, c.order, c.closed), c.segments)
            << c.vertices << " vertices, order " << c.order << (c.closed ? " closed" : " open");
    }
}

TEST(BezierKnots, EndBreakpointsRepeatOrderTimesInnerOnesOneLess) {
    struct Case {
        std::vector<double> breakpoints;
        int64_t segments;
        int32_t order;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {{0, 1, 2}, 2, 4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {{0, 0.5, 1}, 2, 3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}},
        {{2, 5}, 1, 2, {2, 2, 5, 5}},
        {{3}, 0, 3, {3, 3, 3}},
        {{0, 1}, -1, 4, {}},
        {{0, 1}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        // The old contents must be gone even when the result is empty.
        TrackedVector<double> out = {9, 9};
        bezierKnots(c.breakpoints.data(), c.segments, c.order, out);
        EXPECT_EQ(std::vector<double>(out.begin(), out.end()), c.knots)
            << c.segments << " segments, order " << c.order;
    }
}

}  // namespace
}  // namespace zv::geo::curve
