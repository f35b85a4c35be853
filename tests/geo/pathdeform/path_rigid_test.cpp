/*
 * Checks the steps that rewrite the captured z coordinates in s.captureZ. The rigid tests replace
 * the coordinates of a patch by their mean, so that it moves as one, with patches chosen by a
 * group or by an attribute. The soften tests spread a rigid point's coordinate to its neighbours
 * by distance along the edges. These steps change captureZ in place, so a test captures or assigns
 * it again before a second run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/element_selection_scratch.h"
#include "geo/pathdeform/path_deform_fixture.h"
#include "geo/pathdeform/path_rigid.h"
#include "geo/pathdeform/path_soften.h"

namespace zv::path_deform_test {
namespace {

// A strip of three quads A, B, C along z: points 0..3 at x 0 and 4..7 at x 1,
// z = 0..3; the quads' mean z are 0.5, 1.5 and 2.5.
class PathRigidTest : public PathDeformFixture {
protected:
    void SetUp() override {
        std::vector<math::Vec3d> points;
        for (int i = 0; i < 8; ++i) {
            points.push_back({static_cast<double>(i / 4), 0, static_cast<double>(i % 4)});
        }
        build(points, {{0, true, {0, 1, 5, 4}}, {0, true, {1, 2, 6, 5}}, {0, true, {2, 3, 7, 6}}});
        pd::captureCoordinates(s);
    }
    std::vector<float> captured() const { return {s.captureZ.begin(), s.captureZ.end()}; }
    // inGroup outlives the call so that a test can check which points the pattern reached. Type 0
    // reads the pattern as primitives, 1 as points.
    bool byGroup(const char* pattern, int64_t type) {
        TrackedString error;
        return pd::rigidByGroup(s, pattern, type, &error, &patterns, inGroup);
    }

    geo::PatternScratch patterns;
    TrackedVector<uint8_t> inGroup;
};

TEST_F(PathRigidTest, CaptureStartsAtEachPointsZ) {
    EXPECT_EQ(captured(), (std::vector<float>{0, 1, 2, 3, 0, 1, 2, 3}));
}

// Primitives 0 and 1 reach points 0, 1, 2, 4, 5 and 6 at z 0, 1 and 2, whose mean is 1; points 3
// and 7 are on C alone and keep 3.
TEST_F(PathRigidTest, RigidGroupsMoveTheirPatchesAsOne) {
    const struct {
        const char* label;
        const char* pattern;
        int64_t type;
        std::vector<float> z;
        std::vector<uint8_t> inGroup;
    } cases[] = {
        {"blank: the whole strip", "", 0, {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"the points of B", "1 2 5 6", 1, {0, 1, 1.5, 3, 0, 1, 1.5, 3}, {0, 1, 1, 0, 0, 1, 1, 0}},
        {"primitive B", "1", 0, {0, 1, 1.5, 3, 0, 1, 1.5, 3}, {0, 1, 1, 0, 0, 1, 1, 0}},
        {"primitives A and B", "0 1", 0, {1, 1, 1, 3, 1, 1, 1, 3}, {1, 1, 1, 0, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        pd::captureCoordinates(s);
        ASSERT_TRUE(byGroup(c.pattern, c.type)) << c.label;
        EXPECT_EQ(captured(), c.z) << c.label;
        EXPECT_EQ(std::vector<uint8_t>(inGroup.begin(), inGroup.end()), c.inGroup) << c.label;
    }
}

TEST_F(PathRigidTest, UnselectedPointsKeepTheirCoordinate) {
    select({0, 1, 4, 5}, {0});
    // Points 2 and 6 count towards the mean through B but keep their own 2. The selected points
    // alone would have the mean 0.5.
    ASSERT_TRUE(byGroup("", 0));
    // A and B touch the selection, C does not: the strip's one piece has the mean 1.
    EXPECT_EQ(captured(), (std::vector<float>{1, 1, 2, 3, 1, 1, 2, 3}));
}

TEST_F(PathRigidTest, RejectedRigidGroupFails) {
    TrackedString error;
    EXPECT_FALSE(pd::rigidByGroup(s, "@nosuch=1", 1, &error, &patterns, inGroup));
    EXPECT_FALSE(error.empty());
}

TEST_F(PathRigidTest, PieceAttributesShareTheirMean) {
    geo::Attribute* a =
        s.workGeo.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);
    for (int p = 0; p < 8; ++p) {
        a->setFromDouble(p, 0, p % 4 < 2 ? 1 : 2);
    }
    ASSERT_TRUE(pd::rigidByPieceAttribute(s, "name"));
    EXPECT_EQ(captured(), (std::vector<float>{0.5, 0.5, 2.5, 2.5, 0.5, 0.5, 2.5, 2.5}));

    pd::captureCoordinates(s);
    geo::Attribute* b =
        s.workGeo.addAttribute(geo::AttributeOwner::Primitive, "prims", geo::Storage::Int, 1, 0, nullptr);
    // A and B share the value they were created with. Points 2 and 6 enter C's mean, (2 + 3) / 2 =
    // 2.5, even though they take the value of the other piece.
    b->setFromDouble(2, 0, 1);
    ASSERT_TRUE(pd::rigidByPieceAttribute(s, "prims"));
    // A and B form one piece of mean 1, C its own of 2.5; points on B and C
    // choose by their vertices from the last.
    EXPECT_EQ(captured(), (std::vector<float>{1, 1, 1, 2.5, 1, 1, 1, 2.5}));
    EXPECT_FALSE(pd::rigidByPieceAttribute(s, "missing"));
}

// A chain of points 0-1-2-3 along x, one unit apart; point 0 is rigid.
class PathSoftenTest : public PathDeformFixture {
protected:
    void SetUp() override {
        build(curve_test::pointsOnX(4), {{0, false, {0, 1, 2, 3}}});
        input = s.workGeo;
        s.captureZ.assign({8, 0, 0, 0});
        rigid.assign({1, 0, 0, 0});
    }
    std::vector<float> captured() const { return {s.captureZ.begin(), s.captureZ.end()}; }

    geo::Detail input{&strings};
    TrackedVector<uint8_t> rigid;
};

// With a null falloff the weight is a smoothstep of distance over radius: 0.5 at 1 / 2, so 8
// becomes 4, and 0 at the radius itself. The ramp over radius 4 weighs 0.75, 0.5 and 0.25, hence
// 6, 4 and 2.
TEST_F(PathSoftenTest, WeightsFallOffAlongTheEdges) {
    const struct {
        const char* label;
        float radius;
        std::function<double(double)> falloff;
        std::vector<float> z;
    } cases[] = {
        {"smoothstep halfway", 2, nullptr, {8, 4, 0, 0}},
        {"ramp", 4, [](double t) { return 1 - t; }, {8, 6, 4, 2}},
        {"radius zero", 0, nullptr, {8, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        s.captureZ.assign({8, 0, 0, 0});
        pd::softenStretch(s, input, rigid, c.radius, c.falloff);
        EXPECT_EQ(captured(), c.z) << c.label;
    }
}

TEST_F(PathSoftenTest, CoincidentPointsTakeTheRigidValueAtRadiusZero) {
    geo::Detail moved(&strings);
    moved = input;
    // Distances come from the geometry passed in, since s.workGeo still has point 1 at x 1. At
    // distance 0 the rigid value must arrive without a division by the zero radius.
    moved.P()->setFromDouble(1, 0, 0);
    pd::softenStretch(s, moved, rigid, 0, nullptr);
    EXPECT_EQ(captured(), (std::vector<float>{8, 8, 0, 0}));
}

TEST_F(PathSoftenTest, SeedsOutsideTheSelectionDoNotPull) {
    // Point 1 lies within the radius and would get 4 as in the first case above, but its rigid
    // neighbour 0 is not selected.
    select({1, 2, 3}, {});
    pd::softenStretch(s, input, rigid, 2, nullptr);
    EXPECT_EQ(captured(), (std::vector<float>{8, 0, 0, 0}));
}

}  // namespace
}  // namespace zv::path_deform_test
