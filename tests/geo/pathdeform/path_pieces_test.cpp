/*
 * Checks the steps that prepare geometry for a path deform: grouping points into pieces, finding
 * the curves for each piece, and measuring and moving the pieces. assignPieces has to run first,
 * since it leaves the piece numbers and keys in the scratch that the other steps read.
 * matchPieceCurves then compares keys with the curve records, while measurePieces finds bounds
 * that placeOrigins turns into shifts of the points. Small shapes are checked against values
 * worked out by hand, and a large grid against a second, plain computation of the bounds.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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
    // pieceCurves is one flat list. A piece owns the entries from its own start up to the next
    // piece's start, so pieceCurveStart needs one entry more than there are pieces.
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
    // Points 3 and 4 are outside the selection and form a second piece with key -1, which gets no
    // curves below.
    EXPECT_EQ(keys(), (std::vector<pd::PieceKey>{{0, 0}, {0, -1}}));
    EXPECT_EQ(pieces(), (std::vector<int32_t>{0, 0, 0, 1, 1}));
    addCurves({{0, 0}, {1, 4}});
    pd::matchPieceCurves(s, false);
    EXPECT_EQ(curvesOf(0), (std::vector<int32_t>{0, 1})) << "every curve, whatever its key";
    EXPECT_EQ(curvesOf(1), (std::vector<int32_t>{}));

    // With the last argument true, all points join the one piece although the groups are still
    // narrowed.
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
        // A string attribute stores the index that addString returned, so the strings are written
        // as numbers.
        a->setFromDouble(p, 0, values[p]);
    }
    ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
    // The first half of a key is 1 for strings and 0 for numbers. Point 0 holds bean, so bean
    // becomes piece 0 although apple was added to the attribute first.
    EXPECT_EQ(keys(), (std::vector<pd::PieceKey>{{1, bean}, {1, apple}}));
    EXPECT_EQ(pieces(), (std::vector<int32_t>{0, 1, 0, 1, 0}));
    addCurves({{1, apple}, {1, 99}, {1, apple}, {0, bean}});
    pd::matchPieceCurves(s, true);
    EXPECT_EQ(curvesOf(0), (std::vector<int32_t>{})) << "the integer key differs from the string key";
    EXPECT_EQ(curvesOf(1), (std::vector<int32_t>{0, 2}));
}

TEST_F(PathPiecesTest, PrimitiveKeysComeFromThePrimitivesAroundEachPoint) {
    // Means round to the nearest integer with halves going up: 1.5 gives 2, -1.5 gives -1, and 1.2
    // gives 1. Point 4 has nothing to average and gets 0.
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
        // The same name is added again with another storage, so the previous case's attribute has
        // to go first.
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
    // Points 1 and 2 lie on both triangles and meet each string once; primitive 1 wins the tie.
    // Point 0 lies on primitive 0 alone, and point 4 on none, which gives it the string key with
    // index -1.
    EXPECT_EQ(s.pieceKeys[s.pointPiece[1]], (pd::PieceKey{1, bean}));
    EXPECT_EQ(s.pieceKeys[s.pointPiece[0]], (pd::PieceKey{1, apple}));
    EXPECT_EQ(s.pieceKeys[s.pointPiece[4]], (pd::PieceKey{1, -1}));
}

TEST_F(PathPiecesTest, OnlyPointAndPrimitiveAttributesName) {
    // The name matches but the attribute sits on vertices, so assignPieces fails instead of
    // falling back to a single piece.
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
            // The bits of i pick the corner, bit 0 for x, bit 1 for y and bit 2 for z, so point 7
            // is (4, 1, 7).
            corners.push_back({i & 1 ? 4.0 : 2.0, i & 2 ? 1.0 : 0.0, i & 4 ? 7.0 : 5.0});
        }
        build(corners, {{0, true, {0, 1, 3, 2}},
                        {0, true, {4, 6, 7, 5}},
                        {0, true, {0, 4, 5, 1}},
                        {0, true, {2, 3, 7, 6}},
                        {0, true, {0, 2, 6, 4}},
                        {0, true, {1, 5, 7, 3}}});
        // Pieces have to be assigned before measuring, because the bounds are collected by piece
        // number.
        ASSERT_TRUE(pd::assignPieces(s, false, "", true));
        pd::measurePieces(s);
    }
};

TEST_F(PathOriginTest, BoundsAndOriginsShiftTheSelection) {
    EXPECT_EQ(s.pieceMin[0], (math::Vec3f{2, 0, 5}));
    EXPECT_EQ(s.pieceMax[0], (math::Vec3f{4, 1, 7}));
    EXPECT_EQ(s.pieceFirstPoint[0], 0);
    // The origin is subtracted from the points. Centring takes the middle in x and y, 3 and 0.5,
    // but the lowest z, 5. A custom origin is used as given, even with the centring flag set.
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
        // Undoes the case: subtracting the shift as a custom origin puts the points back into the
        // box that SetUp measured, so the bounds fit the next case too.
        pd::placeOrigins(s, {true, false, c.shift}, math::Mat3<float>{});
    }
}

TEST_F(PathOriginTest, CustomOriginsAreAligned) {
    math::Mat3<float> alignment;
    alignment.setRow(0, {0, 0, -1});
    alignment.setRow(1, {0, 1, 0});
    alignment.setRow(2, {1, 0, 0});
    // Each component of the result is a row times the origin. Only the third row, (1, 0, 0), meets
    // (2, 0, 0), which gives z 2; the transposed product would give -2.
    pd::placeOrigins(s, {true, false, {2, 0, 0}}, alignment);
    EXPECT_EQ(s.pieceOrigin[0], (math::Vec3f{0, 0, 2}));
}

TEST_F(PathOriginTest, UnselectedPointsStayPut) {
    select({0, 1}, {});
    ASSERT_TRUE(pd::assignPieces(s, false, "", false));
    pd::measurePieces(s);
    EXPECT_EQ(s.pieceMin[0], (math::Vec3f{2, 0, 5}));
    // No primitive is selected, so the quads around points 0 and 1 do not widen the box, which
    // stays flat in y and z.
    EXPECT_EQ(s.pieceMax[0], (math::Vec3f{4, 0, 5}));
    EXPECT_EQ(s.pieceFirstPoint[1], 2);
    pd::placeOrigins(s, {false, true, {}}, math::Mat3<float>{});
    // The origin is (3, 0, 5), so point 1 moves from (4, 0, 5) to (1, 0, 0), while point 2 is in
    // the other piece and keeps its place.
    EXPECT_EQ(at(1), (math::Vec3f{1, 0, 0}));
    EXPECT_EQ(at(2), (math::Vec3f{2, 1, 5}));
}

// Points of a jittered 80 x 80 grid under two triangles a cell, in pieces of
// consecutive points: every piece bound averages the corners of the triangles around
// its points, added in primitive order on one thread or on all.
TEST_F(PathDeformFixture, PieceBoundsAddCornersInPrimitiveOrder) {
    constexpr int kSide = 80;
    std::vector<math::Vec3d> points;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // The jitter gives uneven coordinates, so that float sums can round differently when
            // the corners are added in another order.
            points.push_back({i + 0.3 * std::sin(1.7 * (i + kSide * j)), std::cos(0.9 * (i * j)),
                              j + 0.3 * std::sin(2.3 * (i + kSide * j))});
        }
    }
    std::vector<curve_test::Prim> prims;
    for (int j = 0; j + 1 < kSide; ++j) {
        for (int i = 0; i + 1 < kSide; ++i) {
            // The two triangles of a cell share the diagonal from a + 1 to a + kSide. Together the
            // cells touch all grid points, so count is at least 1 wherever it divides below.
            const int64_t a = j * kSide + i;
            prims.push_back({0, true, {a, a + 1, a + kSide}});
            prims.push_back({0, true, {a + 1, a + 1 + kSide, a + kSide}});
        }
    }
    build(points, prims);
    geo::Attribute* name =
        s.workGeo.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);

    const float big = std::numeric_limits<float>::max();
    std::vector<math::Vec3f> upper(points.size(), math::Vec3f{0, 0, 0});
    std::vector<math::Vec3f> lower(points.size(), math::Vec3f{0, 0, 0});
    std::vector<int> count(points.size(), 0);
    // Adds the box corners of each triangle to its three points. Float addition depends on order,
    // so this loop has to follow primitive order for the exact comparison below to hold.
    for (const curve_test::Prim& prim : prims) {
        math::Vec3f lo{big, big, big};
        math::Vec3f hi{-big, -big, -big};
        for (const int64_t p : prim.points) {
            const math::Vec3f v = at(p);
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        for (const int64_t p : prim.points) {
            upper[p] += hi;
            lower[p] += lo;
            ++count[p];
        }
    }
    // Many small pieces and a few large ones.
    for (const int perPiece : {3, 800}) {
        SCOPED_TRACE(perPiece);
        for (int64_t p = 0; p < s.workGeo.pointCount(); ++p) {
            // The division is on integers: 6400 points make 2134 pieces of 3, the last with a
            // single point, or 8 pieces of 800.
            name->setFromDouble(p, 0, static_cast<double>(p / perPiece));
        }
        ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
        const size_t pieces = s.pieceKeys.size();
        std::vector<math::Vec3f> pieceMin(pieces, math::Vec3f{big, big, big});
        std::vector<math::Vec3f> pieceMax(pieces, math::Vec3f{-big, -big, -big});
        for (size_t p = 0; p < points.size(); ++p) {
            const math::Vec3f v = at(static_cast<int64_t>(p));
            const float n = static_cast<float>(count[p]);
            const math::Vec3f l = lower[p] / n;
            const math::Vec3f h = upper[p] / n;
            math::Vec3f& lo = pieceMin[s.pointPiece[p]];
            math::Vec3f& hi = pieceMax[s.pointPiece[p]];
            // The point's own position is taken in beside the two means, so rounding in a mean
            // cannot leave the point outside its piece.
            lo = {std::min(lo.x, std::min(l.x, v.x)), std::min(lo.y, std::min(l.y, v.y)),
                  std::min(lo.z, std::min(l.z, v.z))};
            hi = {std::max(hi.x, std::max(h.x, v.x)), std::max(hi.y, std::max(h.y, v.y)),
                  std::max(hi.z, std::max(h.z, v.z))};
        }
        for (const bool oneThread : {true, false}) {
            // Destroyed at the end of each pass, which lifts the limit before the next one.
            std::unique_ptr<tbb::global_control> limit;
            if (oneThread) {
                limit =
                    std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
            }
            pd::measurePieces(s);
            ASSERT_EQ(s.pieceMin.size(), pieces);
            for (size_t k = 0; k < pieces; ++k) {
                // The equality is exact on purpose, since a sum taken in another order may differ
                // only in its last bits.
                ASSERT_EQ(s.pieceMin[k], pieceMin[k]) << "piece " << k << (oneThread ? ", one thread" : "");
                ASSERT_EQ(s.pieceMax[k], pieceMax[k]) << "piece " << k << (oneThread ? ", one thread" : "");
                // Keys rise with the point number and pieces are numbered in first appearance, so
                // piece k starts at point perPiece * k.
                ASSERT_EQ(s.pieceFirstPoint[k], static_cast<int32_t>(perPiece * k));
            }
        }
    }
}

}  // namespace
}  // namespace zv::path_deform_test
