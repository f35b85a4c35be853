/*
 * Checks how the segments where a clipping plane cuts closed polygons are chained into loops and
 * filled as cap polygons. A fixture holds the input points, the segments and the scratch; its
 * build runs buildCapPolygons and its fill reads one resulting piece back as a list of point
 * references. A reference of zero or more is an input point, and a negative one is the complement
 * of a cut point's index. The last two tests take the steps around this on their own: the position
 * behind a reference, and the collecting of segments from cut pieces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/clip/clip_cap.h"
#include "geo/clip/clip_scratch.h"
#include "geo/merge/merge_test_geometry.h"

namespace zv::geo::clip {
namespace {

using test::addPoints;

// The normal of the cap plane. Seen from its tip, the points of a counter-clockwise loop in x and
// y enclose a positive area.
constexpr double kUp[3] = {0, 0, 1};

// A closed loop of segments whose chain lists the points in this order: the
// segments run from each point to the one before it.
void addLoop(TrackedVector<CapSegment>& segments, const std::vector<int64_t>& loop) {
    for (size_t i = 0; i < loop.size(); ++i) {
        // The loop {0, 1, 2, 3} gives 1 to 0, 2 to 1, 3 to 2 and 0 to 3; the modulo closes it with
        // the last one.
        segments.push_back({loop[(i + 1) % loop.size()], loop[i]});
    }
}

// Scratch and segments live as long as one test, so a second build sees what the first left unless
// the test clears it.
class ClipCapTest : public testing::Test {
protected:
    // The references of fill f and its piece.
    std::vector<int64_t> fill(size_t f) const {
        const ClipPiece& piece = s.capPieces[f];
        std::vector<int64_t> refs;
        for (int32_t k = 0; k < piece.vertexCount; ++k) {
            const ClipVertex& r = s.vertices[static_cast<size_t>(piece.firstVertex + k)];
            // Cap corners come from no input vertex, so both sources are -1 and t is 0. These
            // checks are EXPECT because ASSERT can only be used in functions returning void.
            EXPECT_EQ(r.sourceA, -1);
            EXPECT_EQ(r.sourceB, -1);
            EXPECT_EQ(r.t, 0.0f);
            refs.push_back(r.point);
        }
        EXPECT_EQ(piece.sourcePrim, -1);
        EXPECT_EQ(piece.closed, 1);
        EXPECT_EQ(piece.cut, 0);
        return refs;
    }
    void build(int32_t side = 1) { buildCapPolygons(in, kUp, segments, side, s); }

    StringsTable strings;
    Detail in{&strings};
    ClipScratch s;
    TrackedVector<CapSegment> segments;
};

// An outer square 0-3 (counter-clockwise) and a square 4-7 inside it, near
// its corner 2, listed clockwise as a hole.
class ClipCapRingTest : public ClipCapTest {
protected:
    // Points 8 to 11 form a far square outside the outer one. No segment uses them until a test
    // adds a loop over them.
    void SetUp() override {
        addPoints(in, {{-2, -2, 0},
                       {2, -2, 0},
                       {2, 2, 0},
                       {-2, 2, 0},
                       {0, 0, 0},
                       {1.5, 0, 0},
                       {1.5, 1.5, 0},
                       {0, 1.5, 0},
                       {10, 10, 0},
                       {11, 10, 0},
                       {11, 11, 0},
                       {10, 11, 0}});
        addLoop(segments, {0, 1, 2, 3});
        addLoop(segments, {4, 7, 6, 5});
    }
};

TEST_F(ClipCapRingTest, HoleIsBridgedAtTheClosestPair) {
    build();
    ASSERT_EQ(s.capPieces.size(), 1u);
    EXPECT_EQ(s.capPieces[0].side, 1);
    // Points 2 and 6 are closest, about 0.71 apart. The outline goes 0, 1, 2, crosses to 6, walks
    // the hole 6, 5, 4, 7 back to 6, and returns to 2 before going on to 3. Both bridge ends
    // appear twice, so 4 + 4 corners become 10.
    EXPECT_EQ(fill(0), (std::vector<int64_t>{0, 1, 2, 6, 5, 4, 7, 6, 2, 3}));
    EXPECT_EQ(s.capAreas.size(), 2u);
    EXPECT_GT(s.capAreas[0], 0);
    EXPECT_LT(s.capAreas[1], 0);
}

TEST_F(ClipCapRingTest, HoleOutsideEveryOuterLoopIsDropped) {
    // Listed clockwise, the far square counts as a hole, but no outer loop contains it. The
    // expected outline is the one for side 1, so the side is recorded in the piece without
    // reversing its corners.
    addLoop(segments, {8, 11, 10, 9});
    build(-1);
    ASSERT_EQ(s.capPieces.size(), 1u);
    EXPECT_EQ(s.capPieces[0].side, -1);
    EXPECT_EQ(fill(0), (std::vector<int64_t>{0, 1, 2, 6, 5, 4, 7, 6, 2, 3}));
}

TEST_F(ClipCapRingTest, OrientationFollowsTheLargestLoop) {
    // Reversed, the outer square runs clockwise and the far square, now
    // counter-clockwise, becomes a hole that nothing contains.
    segments.clear();
    addLoop(segments, {3, 2, 1, 0});
    addLoop(segments, {8, 9, 10, 11});
    addLoop(segments, {4, 5, 6, 7});
    build();
    ASSERT_EQ(s.capPieces.size(), 1u);
    // The outer loop keeps its clockwise order and the hole its opposite one: from 2 over to 6,
    // then 7, 4, 5, back to 6 and 2.
    EXPECT_EQ(fill(0), (std::vector<int64_t>{3, 2, 6, 7, 4, 5, 6, 2, 1, 0}));
}

TEST_F(ClipCapRingTest, SeparateLoopsFillInTheOrderOfTheirFirstSegment) {
    segments.clear();
    addLoop(segments, {8, 9, 10, 11});
    addLoop(segments, {0, 1, 2, 3});
    build();
    ASSERT_EQ(s.capPieces.size(), 2u);
    EXPECT_EQ(fill(0), (std::vector<int64_t>{8, 9, 10, 11}));
    EXPECT_EQ(fill(1), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(s.capPieces[1].firstVertex, 4);
}

TEST_F(ClipCapRingTest, OpenChainsAndShortLoopsMakeNothing) {
    segments.clear();
    // The first two segments run 2 to 1 to 0 and never return to 2. The last two do close, but
    // over only two points, which enclose no area.
    segments.push_back({1, 0});
    segments.push_back({2, 1});
    segments.push_back({4, 5});
    segments.push_back({5, 4});
    build();
    EXPECT_TRUE(s.capPieces.empty());
    EXPECT_TRUE(s.vertices.empty());
}

TEST_F(ClipCapRingTest, SecondCallReusesTheListsOfTheFirst) {
    build();
    segments.clear();
    addLoop(segments, {8, 9, 10, 11});
    build(-1);
    // The second build adds its piece behind the first one's, so fill(1) finds its corners through
    // its own firstVertex.
    ASSERT_EQ(s.capPieces.size(), 2u);
    EXPECT_EQ(fill(1), (std::vector<int64_t>{8, 9, 10, 11}));
    EXPECT_EQ(s.capPieces[1].side, -1);
}

TEST_F(ClipCapTest, TouchingLoopsContinueWithTheLowestSegment) {
    // Two squares meeting at point 2; at 2 the chain of the first square
    // goes on into the second, whose segment into 2 comes first.
    addPoints(in, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    // The chain is followed backwards from segment 0: 1, 0, 3, 2. Into point 2 run segments 1
    // (from 6) and 4 (from 1), and the lower one leads on through 6, 5 and 4 back to 2. Segment 4
    // is then left and closes the chain at 1, giving one loop of eight corners with 2 in it twice.
    segments = {{0, 1}, {6, 2}, {3, 0}, {2, 3}, {1, 2}, {5, 6}, {4, 5}, {2, 4}};
    build();
    ASSERT_EQ(s.capPieces.size(), 1u);
    EXPECT_EQ(fill(0), (std::vector<int64_t>{1, 0, 3, 2, 6, 5, 4, 2}));
}

TEST_F(ClipCapTest, CutPointsTakeTheirBlendedPosition) {
    addPoints(in, {{0, 0, 0}, {1, 3, 0.1}, {5, 0, 0}});
    s.cutPoints.push_back({0, 1, 0.3f});
    s.cutPoints.push_back({2, 1, 0.5f});
    // ~0 is cut point 0, between points 0 and 1. The blend is computed in double and rounded to
    // float, so the expected values go through the same conversions and compare exactly. The
    // second cut point gives x = 5 + 0.5 * (1 - 5) = 3.
    const math::Vec3<double> a = capPointPosition(in, s.cutPoints, ~int64_t{0});
    const double t = 0.3f;
    EXPECT_EQ(a.x, static_cast<double>(static_cast<float>(t * 1.0)));
    EXPECT_EQ(a.y, static_cast<double>(static_cast<float>(t * 3.0)));
    EXPECT_EQ(a.z, static_cast<double>(static_cast<float>(t * static_cast<double>(0.1f))));
    const math::Vec3<double> b = capPointPosition(in, s.cutPoints, ~int64_t{1});
    EXPECT_EQ(b.x, 3.0);
    EXPECT_EQ(b.y, 1.5);
    EXPECT_EQ(capPointPosition(in, s.cutPoints, 2).x, 5.0);
}

TEST(ClipCapSegments, InPlaneEdgesOfClosedCutPiecesOfTheSide) {
    ClipScratch s;
    // Points 0, 2 and 3 lie in the plane and point 1 does not. Cut points count as in the plane.
    s.distances = {0, 1, 0, 0};
    const ClipVertex records[] = {
        {0, 0, -1, 0}, {~0, 1, 2, 0.5f}, {~1, 3, 4, 0.5f}, {1, 5, -1, 0},  // side 1, cut
        {2, 6, -1, 0}, {3, 7, -1, 0},    {~2, 8, 9, 0.5f},                 // side -1
        {2, 6, -1, 0}, {3, 7, -1, 0},                                      // open
        {2, 6, -1, 0}, {3, 7, -1, 0},    {0, 8, -1, 0},                    // kept whole
    };
    s.vertices.assign(std::begin(records), std::end(records));
    s.cutPieces = {
        {0, 1, 1, 1, 0, 4}, {1, 1, 1, -1, 4, 3}, {2, 0, 1, 1, 7, 2}, {3, 1, 0, 1, 9, 3}, {4, 1, 1, 1, 0, 0}};
    // Starts with a leftover segment to show that a call replaces the list instead of adding to
    // it.
    TrackedVector<CapSegment> out = {{7, 7}};
    // Piece 0 has the corners 0, ~0, ~1, 1. Its edges 0 to ~0 and ~0 to ~1 lie in the plane, while
    // the two edges at point 1 do not. The other pieces of side 1 are open, uncut or without
    // vertices and give nothing.
    collectCapSegments(s, 1, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].from, 0);
    EXPECT_EQ(out[0].to, -1);
    EXPECT_EQ(out[1].from, -1);
    EXPECT_EQ(out[1].to, -2);
    collectCapSegments(s, -1, out);
    // The triangle 2, 3, ~2 lies in the plane with all three edges. The last one closes it, from
    // ~2, which is -3, back to 2.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].from, -3);
    EXPECT_EQ(out[2].to, 2);
}

}  // namespace
}  // namespace zv::geo::clip
