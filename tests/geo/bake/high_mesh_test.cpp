/*
 * Checks how a high mesh is turned into a triangle soup with per-corner positions, normals,
 * colours and custom attributes, plus one ray tree per named piece. Each test fills a Detail, runs
 * the fixture's build and reads the resulting BakeScene. Most meshes use a flat grid whose point
 * numbers can be recovered from positions, so triangle order can be compared as plain integers.
 * The piece names of a low mesh have to be in the scene before the high mesh is built, because
 * both share one numbering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_test_mesh.h"
#include "geo/bake/high_mesh.h"

namespace zv {
namespace {

namespace gb = geo::bake;
using bake_test::Poly;
using geo::AttributeOwner;
using geo::Storage;
using Vec3f = math::Vec3<float>;

std::vector<int32_t> plain(const TrackedVector<int32_t>& v) {
    return {v.begin(), v.end()};
}

struct HighMesh : testing::Test {
    void build(bool byName = false) {
        // Starting from an empty scene lets a test change the mesh and build again without
        // leftovers from the previous build.
        scene = gb::BakeScene();
        scene.customNames = customNames;
        for (const char* name : lowPieces) {
            // The low names take the first indices; names found only on the high mesh are appended
            // after them.
            gb::findOrAppendName(scene.pieceNames, name);
        }
        gb::buildHighMesh(high, byName, scene);
    }
    // The positions of soup triangle t's corners, as point numbers of the
    // unit points below.
    std::vector<int> cornerPoints(size_t t) const {
        std::vector<int> out;
        for (int k = 0; k < 3; ++k) {
            // Three consecutive corners belong to one triangle. Rounding x + 10 y gives back the
            // point number, for example (5, 1) becomes 15; this holds only for points of
            // gridPoints.
            const Vec3f& p = scene.triCornerP[3 * t + static_cast<size_t>(k)];
            out.push_back(static_cast<int>(std::lround(p.x + 10 * p.y)));
        }
        return out;
    }

    StringsTable strings;
    geo::Detail high{&strings};
    gb::BakeScene scene;
    TrackedVector<TrackedString> customNames;
    std::vector<const char*> lowPieces;
};

// Points numbered x + 10 y on a flat grid.
std::vector<std::array<double, 3>> gridPoints() {
    std::vector<std::array<double, 3>> points;
    // y is the outer loop, so a point's index in the list equals x + 10 y, which cornerPoints
    // relies on.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
            points.push_back({static_cast<double>(x), static_cast<double>(y), 0});
        }
    }
    return points;
}

TEST_F(HighMesh, FirstTrianglesComeFirstThenTheRestBackwards) {
    bake_test::setMesh(high, gridPoints(), {{{0, 1, 11, 10}}, {{2, 3, 13, 12}}, {{4, 5, 15, 14}}});
    build();
    ASSERT_EQ(scene.triPiece.size(), 6u);
    // Each quad's first triangle takes the slot of its primitive, and its second one is placed
    // from the end: quad 0 owns triangles 0 and 5, quad 1 owns 1 and 4. primTris lists them by
    // primitive, and primTriEnds says where each primitive's share ends.
    const std::vector<std::vector<int>> expected = {{0, 1, 11},  {2, 3, 13},  {4, 5, 15},
                                                    {15, 14, 4}, {13, 12, 2}, {11, 10, 0}};
    for (size_t t = 0; t < 6; ++t) {
        EXPECT_EQ(cornerPoints(t), expected[t]) << t;
    }
    EXPECT_EQ(plain(scene.triEnds), (std::vector<int32_t>{0, 3, 6, 9, 12, 15, 18}));
    EXPECT_EQ(plain(scene.primTriEnds), (std::vector<int32_t>{0, 2, 4, 6}));
    EXPECT_EQ(plain(scene.primTris), (std::vector<int32_t>{0, 5, 1, 4, 2, 3}));
}

TEST_F(HighMesh, PrimitivesWithoutTrianglesLeaveNoGap) {
    bake_test::setMesh(high, gridPoints(), {{{0, 1, 11}, false}, {{2, 3, 13}}, {{4, 5, 15, 14, 6}}});
    build();
    EXPECT_EQ(cornerPoints(0), (std::vector<int>{2, 3, 13}));
    EXPECT_EQ(scene.triPiece.size(), 4u) << "a pentagon gives three triangles";
    // The open polygon has an empty range, 0 to 0, and takes no slot, so triangle 0 comes from
    // primitive 1. The pentagon owns the remaining three.
    EXPECT_EQ(plain(scene.primTriEnds), (std::vector<int32_t>{0, 0, 1, 4}));
    EXPECT_EQ(plain(scene.primTris), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(HighMesh, AFoldedQuadSplitsAlongTheOtherDiagonal) {
    // Corner 3 folded back over the diagonal 0-2: the two halves along it
    // face apart by more than 90 degrees.
    bake_test::setMesh(high, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.9, 0.2, 0.3}}, {{{0, 1, 2, 3}}});
    build();
    // Along 0-2 the first half has normal (0, 0, 1) and the second (0.3, -0.3, -0.7), whose dot
    // product is negative. The split therefore runs along 1-3 and the first triangle starts at
    // corner 1. In the second mesh the dot product is positive, so the usual diagonal stays.
    ASSERT_EQ(scene.triPiece.size(), 2u);
    EXPECT_EQ(scene.triCornerP[0], (Vec3f{1, 0, 0}));
    EXPECT_EQ(scene.triCornerP[2], (Vec3f{0.9f, 0.2f, 0.3f}));
    bake_test::setMesh(high, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, {{{0, 1, 2, 3}}});
    build();
    EXPECT_EQ(scene.triCornerP[0], (Vec3f{0, 0, 0}));
}

TEST_F(HighMesh, CornerValuesFromWhicheverOwnerHasThem) {
    bake_test::setMesh(high, gridPoints(), {{{0, 1, 11}}, {{1, 2, 12}}});
    // A string attribute cannot supply a colour, so the lookup has to pass over this one and go on
    // to the primitive Cd.
    high.addAttribute(AttributeOwner::Point, "Cd", Storage::String, 1, 0, nullptr);
    const double red[] = {1, 0, 0};
    geo::Attribute* cd = high.addAttribute(AttributeOwner::Primitive, "Cd", Storage::Float, 3, 5, red);
    cd->setFromDouble(1, 1, 0.5);
    const double two[] = {2, 3};
    geo::Attribute* rest = high.addAttribute(AttributeOwner::Detail, "rest", Storage::Int, 2, 0, two);
    rest->setFromDouble(0, 1, 4);
    customNames = {"missing", "rest"};
    build();
    ASSERT_TRUE(scene.hasCd);
    ASSERT_EQ(scene.triCornerCd.size(), 6u);
    EXPECT_EQ(scene.triCornerCd[0], (Vec3f{1, 0, 0}));
    EXPECT_EQ(scene.triCornerCd[5], (Vec3f{1, 0.5f, 0}));
    // Every requested name gets an entry, filled with zeros when no owner has the attribute, so
    // indices match those of customNames. The two integers of rest become floats with a third
    // component of 0.
    ASSERT_EQ(scene.triCornerAttribs.size(), 2u);
    EXPECT_EQ(scene.triCornerAttribs[0], TrackedVector<Vec3f>(6, Vec3f{}));
    EXPECT_EQ(scene.triCornerAttribs[1], TrackedVector<Vec3f>(6, (Vec3f{2, 4, 0})));

    high.attributes(AttributeOwner::Primitive).remove("Cd");
    build();
    EXPECT_FALSE(scene.hasCd) << "a string Cd is no colour";
    EXPECT_TRUE(scene.triCornerCd.empty());
}

TEST_F(HighMesh, NormalsGivenOrSmoothed) {
    // The faces run clockwise seen from outside, and the smoothed normals still have to point
    // outwards. Three perpendicular faces meet at each corner and weigh the same, hence components
    // of 1 / sqrt(3), however many triangles of a quad touch that corner.
    const std::vector<std::array<double, 3>> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    bake_test::setMesh(
        high, cube,
        {{{0, 1, 2, 3}}, {{4, 7, 6, 5}}, {{0, 4, 5, 1}}, {{1, 5, 6, 2}}, {{2, 6, 7, 3}}, {{3, 7, 4, 0}}});
    build();
    const double third = 1 / std::sqrt(3.0);
    for (size_t c = 0; c < scene.triCornerN.size(); ++c) {
        const Vec3f& p = scene.triCornerP[c];
        const Vec3f& n = scene.triCornerN[c];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n[k], p[k] > 0.5f ? third : -third, 1e-6) << "smooth normals point outwards at " << c;
        }
    }
    high.addAttribute(AttributeOwner::Point, "N", Storage::Float, 2, 0, nullptr);
    build();
    EXPECT_EQ(scene.triCornerN[0], (Vec3f{})) << "a two-component N still counts as normals";
    // Length 2 shows that given normals are not normalised, and the vertex N is taken although the
    // point N is still there.
    const double up[] = {0, 0, 2};
    high.addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, 4, up);
    build();
    EXPECT_EQ(scene.triCornerN[7], (Vec3f{0, 0, 2})) << "given normals are taken as they are";
}

TEST_F(HighMesh, OneTreePerPieceWithTriangles) {
    bake_test::setMesh(high, gridPoints(), {{{0, 1, 11}}, {{2, 3, 13}}, {{4, 5, 15}}});
    bake_test::setNames(high, {"b", "a", "b"});
    lowPieces = {"a", "c"};
    build(true);
    // a and c come from the low mesh, so b becomes piece 2. Piece c has no high triangles and gets
    // -1 instead of a tree, which leaves b with tree 1.
    EXPECT_EQ(scene.pieceNames, (TrackedVector<TrackedString>{"a", "c", "b"}));
    EXPECT_EQ(plain(scene.triPiece), (std::vector<int32_t>{2, 0, 2}));
    EXPECT_EQ(plain(scene.pieceBvh), (std::vector<int32_t>{0, -1, 1}));
    ASSERT_EQ(scene.bvhs.size(), 2u);
    double t = 0, u = 0, v = 0;
    // A hit returns the triangle's number in the whole scene, 2, not its place in the tree. The
    // ray over primitive 1 misses here because that triangle belongs to piece a.
    EXPECT_EQ(scene.bvhs[1]->intersect({4.2, 0.2, 1}, {0, 0, -2}, t, u, v), 2);
    EXPECT_EQ(scene.bvhs[1]->intersect({2.2, 0.2, 1}, {0, 0, -2}, t, u, v), -1);
    EXPECT_EQ(scene.bvhs[0]->intersect({2.2, 0.2, 1}, {0, 0, -2}, t, u, v), 1);

    build(false);
    EXPECT_EQ(scene.pieceNames, (TrackedVector<TrackedString>{"a", "c", "default"}));
    EXPECT_EQ(plain(scene.pieceBvh), (std::vector<int32_t>{-1, -1, 0}));
}

TEST_F(HighMesh, BoundsAndTheirCentre) {
    bake_test::setMesh(high, {{-1, 2, 3}, {3, -2, 5}}, {});
    build();
    // The three minima come first, then the three maxima. Points count even without primitives: x
    // runs from -1 to 3, so the centre is 1 and the half extent 2. Without points all of it is
    // zero.
    EXPECT_EQ(scene.highBounds, (std::array<double, 6>{-1, -2, 3, 3, 2, 5}));
    const gb::HighCentre c = gb::highCentre(scene);
    EXPECT_EQ(c.centre, (std::array<double, 3>{1, 0, 4}));
    EXPECT_EQ(c.halfExtentX, 2.0f);
    bake_test::setMesh(high, {}, {});
    build();
    const gb::HighCentre none = gb::highCentre(scene);
    EXPECT_EQ(none.centre, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(none.halfExtentX, 0.0f);
}

}  // namespace
}  // namespace zv
