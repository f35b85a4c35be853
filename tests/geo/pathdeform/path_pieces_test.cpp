#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geo/pathdeform/path_deform_fixture.h"
#include "geo/pathdeform/path_pieces.h"

namespace zv::path_deform_test {
namespace {

using curve_test::Prim;

// Two triangles sharing the edge 1-2, and a lone point 4.
class PathPiecesTest : public PathDeformFixture {
protected:
    void SetUp() override {
        build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {5, 5, 5}},
              {{0, true, {0, 1, 2}}, {0, true, {1, 3, 2}}});
    }
    std::vector<int32_t> pieces() const { return {s.pointPiece.begin(), s.pointPiece.end()}; }
    std::vector<pd::PieceKey> keys() const { return {s.pieceKeys.begin(), s.pieceKeys.end()}; }
    void addCurves(const std::vector<pd::PieceKey>& keys) {
        for (const pd::PieceKey& k : keys) {
            pd::PathCurve c;
            c.piece = k;
            s.curves.push_back(c);
        }
    }
    std::vector<int32_t> curvesOf(int32_t piece) const {
        return {s.pieceCurves.begin() + s.pieceCurveStart[piece],
                s.pieceCurves.begin() + s.pieceCurveStart[piece + 1]};
    }
    geo::Attribute* attribute(geo::AttributeOwner owner, geo::Storage storage) {
        return s.workGeo.addAttribute(owner, "name", storage, 1, 0, nullptr);
    }
};

TEST_F(PathPiecesTest, WithoutMatchingTheSelectionIsOnePiece) {
    select({0, 1, 2}, {0});
    ASSERT_TRUE(pd::assignPieces(s, false, "name", false));
    EXPECT_EQ(keys(), (std::vector<pd::PieceKey>{{0, 0}, {0, -1}}));
    EXPECT_EQ(pieces(), (std::vector<int32_t>{0, 0, 0, 1, 1}));
    addCurves({{0, 0}, {1, 4}});
    pd::matchPieceCurves(s, false);
    EXPECT_EQ(curvesOf(0), (std::vector<int32_t>{0, 1})) << "every curve, whatever its key";
    EXPECT_EQ(curvesOf(1), (std::vector<int32_t>{}));

    ASSERT_TRUE(pd::assignPieces(s, false, "name", true));
    EXPECT_EQ(keys(), (std::vector<pd::PieceKey>{{0, 0}}));
    EXPECT_EQ(pieces(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(PathPiecesTest, PointKeysAreNumberedInFirstAppearance) {
    geo::Attribute* a = attribute(geo::AttributeOwner::Point, geo::Storage::String);
    const int32_t apple = a->addString("a");
    const int32_t bean = a->addString("b");
    const int32_t values[] = {bean, apple, bean, apple, bean};
    for (int p = 0; p < 5; ++p) {
        a->setFromDouble(p, 0, values[p]);
    }
    ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
    EXPECT_EQ(keys(), (std::vector<pd::PieceKey>{{1, bean}, {1, apple}}));
    EXPECT_EQ(pieces(), (std::vector<int32_t>{0, 1, 0, 1, 0}));
    addCurves({{1, apple}, {1, 99}, {1, apple}, {0, bean}});
    pd::matchPieceCurves(s, true);
    EXPECT_EQ(curvesOf(0), (std::vector<int32_t>{})) << "the integer key differs from the string key";
    EXPECT_EQ(curvesOf(1), (std::vector<int32_t>{0, 2}));
}

TEST_F(PathPiecesTest, PrimitiveKeysComeFromThePrimitivesAroundEachPoint) {
    const struct {
        const char* label;
        geo::Storage storage;
        double first;
        double second;
        pd::PieceKey shared;  // the key of points 1 and 2
        pd::PieceKey lone;    // the key of point 4, on no primitive
    } cases[] = {
        {"mean rounds up", geo::Storage::Float, 1.0, 2.0, {0, 2}, {0, 0}},
        {"equal values", geo::Storage::Float, 1.2, 1.2, {0, 1}, {0, 0}},
        {"negative mean", geo::Storage::Double, -1.0, -2.0, {0, -1}, {0, 0}},
    };
    for (const auto& c : cases) {
        s.workGeo.attributes(geo::AttributeOwner::Primitive).remove("name");
        geo::Attribute* a = attribute(geo::AttributeOwner::Primitive, c.storage);
        a->setFromDouble(0, 0, c.first);
        a->setFromDouble(1, 0, c.second);
        ASSERT_TRUE(pd::assignPieces(s, true, "name", true)) << c.label;
        EXPECT_EQ(s.pieceKeys[s.pointPiece[1]], c.shared) << c.label;
        EXPECT_EQ(s.pieceKeys[s.pointPiece[2]], c.shared) << c.label;
        EXPECT_EQ(s.pieceKeys[s.pointPiece[4]], c.lone) << c.label;
    }
}

TEST_F(PathPiecesTest, StringTiesGoToTheHigherPrimitive) {
    geo::Attribute* a = attribute(geo::AttributeOwner::Primitive, geo::Storage::String);
    const int32_t apple = a->addString("a");
    const int32_t bean = a->addString("b");
    a->setFromDouble(0, 0, apple);
    a->setFromDouble(1, 0, bean);
    ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
    EXPECT_EQ(s.pieceKeys[s.pointPiece[1]], (pd::PieceKey{1, bean}));
    EXPECT_EQ(s.pieceKeys[s.pointPiece[0]], (pd::PieceKey{1, apple}));
    EXPECT_EQ(s.pieceKeys[s.pointPiece[4]], (pd::PieceKey{1, -1}));
}

TEST_F(PathPiecesTest, OnlyPointAndPrimitiveAttributesName) {
    attribute(geo::AttributeOwner::Vertex, geo::Storage::Int);
    EXPECT_FALSE(pd::assignPieces(s, true, "name", true));
    EXPECT_FALSE(pd::assignPieces(s, true, "", true));
}

// A box over x 2..4, y 0..1, z 5..7: eight points, six quads.
class PathOriginTest : public PathDeformFixture {
protected:
    void SetUp() override {
        std::vector<math::Vec3d> corners;
        for (int i = 0; i < 8; ++i) {
            corners.push_back({i & 1 ? 4.0 : 2.0, i & 2 ? 1.0 : 0.0, i & 4 ? 7.0 : 5.0});
        }
        build(corners, {{0, true, {0, 1, 3, 2}},
                        {0, true, {4, 6, 7, 5}},
                        {0, true, {0, 4, 5, 1}},
                        {0, true, {2, 3, 7, 6}},
                        {0, true, {0, 2, 6, 4}},
                        {0, true, {1, 5, 7, 3}}});
        ASSERT_TRUE(pd::assignPieces(s, false, "", true));
        pd::measurePieces(s);
    }
};

TEST_F(PathOriginTest, BoundsAndOriginsShiftTheSelection) {
    EXPECT_EQ(s.pieceMin[0], (math::Vec3f{2, 0, 5}));
    EXPECT_EQ(s.pieceMax[0], (math::Vec3f{4, 1, 7}));
    EXPECT_EQ(s.pieceFirstPoint[0], 0);
    const struct {
        const char* label;
        pd::OriginSettings settings;
        math::Vec3f shift;
    } cases[] = {
        {"centred on the curve", {false, true, {}}, {-3, -0.5f, -5}},
        {"at the lowest forward coordinate", {false, false, {}}, {0, 0, -5}},
        {"custom", {true, true, {0, 0, 2}}, {0, 0, -2}},
    };
    for (const auto& c : cases) {
        const math::Vec3f before = at(7);
        pd::placeOrigins(s, c.settings, math::Mat3<float>{});
        EXPECT_EQ(at(7) - before, c.shift) << c.label;
        pd::placeOrigins(s, {true, false, c.shift}, math::Mat3<float>{});
    }
}

TEST_F(PathOriginTest, CustomOriginsAreAligned) {
    math::Mat3<float> alignment;
    alignment.setRow(0, {0, 0, -1});
    alignment.setRow(1, {0, 1, 0});
    alignment.setRow(2, {1, 0, 0});
    pd::placeOrigins(s, {true, false, {2, 0, 0}}, alignment);
    EXPECT_EQ(s.pieceOrigin[0], (math::Vec3f{0, 0, 2}));
}

TEST_F(PathOriginTest, UnselectedPointsStayPut) {
    select({0, 1}, {});
    ASSERT_TRUE(pd::assignPieces(s, false, "", false));
    pd::measurePieces(s);
    EXPECT_EQ(s.pieceMin[0], (math::Vec3f{2, 0, 5}));
    EXPECT_EQ(s.pieceMax[0], (math::Vec3f{4, 0, 5}));
    EXPECT_EQ(s.pieceFirstPoint[1], 2);
    pd::placeOrigins(s, {false, true, {}}, math::Mat3<float>{});
    EXPECT_EQ(at(1), (math::Vec3f{1, 0, 0}));
    EXPECT_EQ(at(2), (math::Vec3f{2, 1, 5}));
}

}  // namespace
}  // namespace zv::path_deform_test
