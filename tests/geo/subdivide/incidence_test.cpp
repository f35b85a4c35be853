/*
 * Checks two building blocks of subdivision: the incidence tables derived from a level, and the
 * loop helper that splits an index range across threads. The tables are flat arrays with a start
 * array each, so the entries of item k lie in [start[k], start[k + 1]). The expected values are
 * written out for a small mesh with a degenerate face.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "geo/subdivide/level.h"
#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {
namespace {

std::vector<int> ints(const UnfilledVector<int>& v) {
    return std::vector<int>(v.begin(), v.end());
}

// Two triangles over the edge (1, 2) and a quad that uses point 3 twice in a
// row, which gives the edge (3, 3).
Level twoTrianglesAndADegenerateQuad() {
    Level level;
    level.numPoints = 5;
    level.faceStart = {0, 3, 6, 10};
    // Faces are (0, 1, 2), (2, 1, 3) and (3, 3, 4, 2).
    level.faceVerts = {0, 1, 2, 2, 1, 3, 3, 3, 4, 2};
    level.edgeVerts = {0, 1, 1, 2, 2, 0, 1, 3, 3, 2, 3, 3, 3, 4, 4, 2};
    level.faceEdges = {0, 1, 2, 1, 3, 4, 5, 6, 7, 4};
    return level;
}

TEST(SubdivisionIncidence, RowsInIncreasingOrder) {
    const Level level = twoTrianglesAndADegenerateQuad();
    Incidence inc;
    buildIncidence(level, inc);
    EXPECT_EQ(ints(inc.pointFaceStart), (std::vector<int>{0, 1, 3, 6, 9, 10}));
    // Point 3 owns entries 6 to 8, faces 1, 2, 2: the quad appears once for each corner that uses
    // the point.
    EXPECT_EQ(ints(inc.pointFaces), (std::vector<int>{0, 0, 1, 0, 1, 2, 1, 2, 2, 2}));
    EXPECT_EQ(ints(inc.pointFaceCorners), (std::vector<int>{0, 1, 1, 2, 0, 3, 2, 0, 1, 2}));
    EXPECT_EQ(ints(inc.pointEdgeStart), (std::vector<int>{0, 2, 5, 9, 13, 15}));
    // Edge 5 joins point 3 to itself but is listed only once in that point's row 3, 4, 5, 6.
    EXPECT_EQ(ints(inc.pointEdges), (std::vector<int>{0, 2, 0, 1, 3, 1, 2, 4, 7, 3, 4, 5, 6, 6, 7}));
    EXPECT_EQ(ints(inc.edgeFaceStart), (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 9, 10}));
    EXPECT_EQ(ints(inc.edgeFaces), (std::vector<int>{0, 0, 1, 0, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(ints(inc.edgeFaceCorners), (std::vector<int>{0, 1, 0, 2, 1, 2, 3, 0, 1, 2}));
}

TEST(SubdivisionParallelRange, CoversEveryIndexOnce) {
    for (const int n : {0, 1, 512, 513, 100000}) {
        SCOPED_TRACE(n);
        // Atomic because the ranges may run on several threads at once.
        std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
        std::atomic<int> calls{0};
        parallelRange(
            n,
            [&](int begin, int end) {
                ++calls;
                for (int i = begin; i < end; ++i) {
                    ++hits[static_cast<size_t>(i)];
                }
            },
            512);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << i;
        }
        // Up to the grain of 512 the body gets a single call; from 513 on the number of calls is
        // left open.
        if (n > 0 && n <= 512) {
            EXPECT_EQ(calls.load(), 1);
        }
        if (n == 0) {
            EXPECT_EQ(calls.load(), 0);
        }
    }
}

}  // namespace
}  // namespace zv::geo::subdivide
