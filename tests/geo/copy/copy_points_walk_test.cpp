#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/copy/copy_points_layout.h"

namespace zv::geo::copy {
namespace {

// Piece 0 has two primitives, piece 1 none; copies 0 and 2 use piece 0,
// copies 1 and 3 piece 1.
class CopyWalkTest : public testing::Test {
public:
    void SetUp() override {
        s.pieces.resize(2);
        s.pieces[0].prims = {4, 7};
        s.pieces[1].points = {9};
        s.copyPieces = {0, 1, 0, 1};
        s.primOffsets = {0, 2, 2, 4, 4};
        s.pointOffsets = {0, 0, 1, 1, 2};
        l.scratch = &s;
        l.hasPieces = true;
        l.nCopies = 4;
    }

    CopyScratch s;
    CopyLayout l;
};

TEST_F(CopyWalkTest, SkipsCopiesWithoutElementsOfTheClass) {
    struct Step {
        int64_t copy, local;
        int32_t source;
    };
    const std::vector<Step> prims = {{0, 0, 4}, {0, 1, 7}, {2, 0, 4}, {2, 1, 7}};
    CopyWalk walk(l, 2, 0);
    for (const Step& step : prims) {
        EXPECT_EQ(walk.copy(), step.copy);
        EXPECT_EQ(walk.local(), step.local);
        EXPECT_EQ(walk.source(), step.source);
        walk.next();
    }
    // Started inside: element 2 lies in copy 2, not in the empty copy 1.
    EXPECT_EQ(CopyWalk(l, 2, 2).copy(), 2);
    EXPECT_EQ(CopyWalk(l, 1, 0).copy(), 1);
    CopyWalk points(l, 1, 0);
    points.next();
    EXPECT_EQ(points.copy(), 3);
    EXPECT_EQ(points.source(), 9);
}

TEST_F(CopyWalkTest, WithoutPiecesDivides) {
    l.hasPieces = false;
    l.perCopy[2] = 2;
    CopyWalk walk(l, 2, 3);
    EXPECT_EQ(walk.copy(), 1);
    EXPECT_EQ(walk.local(), 1);
    EXPECT_EQ(walk.source(), 7);
    walk.next();
    EXPECT_EQ(walk.copy(), 2);
    EXPECT_EQ(walk.source(), 4);
    EXPECT_EQ(l.firstOf(2, 3), 6);
}

}  // namespace
}  // namespace zv::geo::copy
