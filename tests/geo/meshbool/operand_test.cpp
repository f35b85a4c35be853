/*
 * Checks how buildMesh turns a Detail into the triangle mesh of one Boolean operand: triangulation
 * and winding, welding, group filtering, the shell made from a surface, pinched points and error
 * texts. A test fills a Detail with boxes or faces, and build wraps it in an Input and returns
 * mesh, error and success flag together. The tests then compare the mesh's arrays with the
 * polygons they came from. The kFailures table serves the failure test, and one of its entries
 * also supplies geometry for the pinch test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "core/detail.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {
namespace {

using test::addBox;
using test::addFace;
using test::V3;

struct Built {
    Mesh mesh;
    TrackedString error;
    bool ok = false;
};

// The operand number picks the label that opens an error text: Set A for 0, Set B otherwise. With
// surface false the input has to be a closed solid.
Built build(const Detail& d, bool surface = false, int operand = 0, const ElementGroup* group = nullptr) {
    Built b;
    const Input input{&d, group, surface};
    b.ok = buildMesh(input, operand == 0 ? "Set A" : "Set B", 0, operand, 0, b.mesh, b.error);
    return b;
}

// Drops repeats and sorts, so size() counts the values in use and begin() is the lowest.
std::set<int> distinct(const TrackedVector<int>& values) {
    return {values.begin(), values.end()};
}

class OperandTest : public ::testing::Test {
protected:
    // Declared before d, which is built from its address: members are destroyed in reverse order,
    // so the table outlives the detail.
    StringsTable strings;
    Detail d{&strings};
};

TEST_F(OperandTest, NoClosedPolygonGivesAnEmptyMesh) {
    const int64_t b = test::addPoints(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The last argument leaves the polygon open, so there is nothing to triangulate; that counts
    // as success with an empty mesh, not as an error.
    test::addPolygon(d, {b, b + 1, b + 2}, false);
    const Built r = build(d);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mesh.meshId, -1);
    EXPECT_TRUE(r.mesh.triPrims.empty());
    EXPECT_EQ(r.mesh.impl, nullptr);
}

TEST_F(OperandTest, CubeOfSixQuadsGivesTwelveTrianglesWithoutWeld) {
    addBox(d, {0, 0, 0}, {1, 1, 1});
    const Built r = build(d);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.mesh.triPrims.size(), 12u);
    for (size_t t = 0; t < 12; ++t) {
        // Each quad gives two consecutive triangles: 0 and 1 come from polygon 0, 10 and 11 from
        // polygon 5.
        EXPECT_EQ(r.mesh.triPrims[t], static_cast<int>(t / 2));
        EXPECT_EQ(r.mesh.triNumbers[t], static_cast<int>(t));
        // Winding (p0, p2, p1) of the polygon's own corners.
        const auto& c = r.mesh.triCorners;
        // triCorners keeps the polygon's own order while triangles has the last two points
        // swapped, so entries 1 and 2 are compared crosswise.
        EXPECT_EQ(r.mesh.triangles[3 * t + 1], d.vertexPoint.get(c[3 * t + 2], 0));
        EXPECT_EQ(r.mesh.triangles[3 * t + 2], d.vertexPoint.get(c[3 * t + 1], 0));
    }
    EXPECT_NE(r.mesh.impl, nullptr);
    EXPECT_GE(r.mesh.meshId, 0);
}

TEST_F(OperandTest, CubeOnTwentyFourPointsIsWelded) {
    test::addSoupBox(d, {0, 0, 0}, {1, 1, 1});
    const Built r = build(d);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mesh.triNumbers.size(), 12u);
    const std::set<int> used = distinct(r.mesh.triangles);
    // Six faces with four points each make 24 points on only 8 positions. No two faces share an
    // edge until coincident points are merged, and without shared edges the box would not be
    // closed.
    EXPECT_EQ(used.size(), 8u);
    // The lowest point number represents each corner.
    EXPECT_EQ(*used.begin(), 0);
}

TEST_F(OperandTest, GroupLeavesPolygonsOut) {
    addBox(d, {0, 0, 0}, {1, 1, 1});
    ElementGroup* g = d.addGroup(AttributeOwner::Primitive, "some", false, false);
    g->add(1);
    g->add(4);
    // Built as a surface, because two faces of a box do not form a closed solid.
    const Built r = build(d, true, 0, g);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(distinct(r.mesh.triPrims), (std::set<int>{1, 4}));
    // Two quads at two triangles each. The count covers the input's own triangles, not the back
    // copies and side strips of the shell.
    EXPECT_EQ(countTriangles(Input{&d, g, true}), 4);
}

TEST_F(OperandTest, ConcaveQuadIsSplitThroughItsReflexCorner) {
    // Corner 2 points inward.
    addFace(d, {{0, 0, 0}, {2, 0, 0}, {1, 0.5, 0}, {0, 2, 0}});
    const Built r = build(d, true);
    ASSERT_TRUE(r.ok) << r.error;
    // Triangles (2, 3, 0) and (2, 0, 1) share the diagonal from corner 2 to corner 0. The other
    // diagonal, from 1 to 3, would run outside the quad.
    const TrackedVector<int> expected{2, 3, 0, 2, 0, 1};
    EXPECT_EQ(r.mesh.triCorners, expected);
}

TEST_F(OperandTest, StarDecagonFacingMinusYGivesEightTrianglesOfItsArea) {
    std::vector<V3> star;
    for (int k = 0; k < 10; ++k) {
        // Clockwise in (x, z) seen from +y, so the polygon faces -y in the
        // engine's winding.
        const double a = -k * M_PI / 5;
        // Even corners are the tips and odd ones the notches; ten corners give 10 - 2 = 8
        // triangles.
        const double radius = k % 2 == 0 ? 2.0 : 0.8;
        star.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
    }
    addFace(d, star);
    const Built r = build(d, true);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.mesh.triPrims.size(), 8u);
    // Every triangle turns like the polygon; together they cover its area.
    double area = 0;
    for (size_t t = 0; t < 8; ++t) {
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = test::pointPosition(d, d.vertexPoint.get(r.mesh.triCorners[3 * t + k], 0));
        }
        // The y component of (p1 - p0) x (p2 - p0), which is twice the triangle's signed area in
        // the x-z plane. It is positive when the triangle runs the same way as the star.
        const double signedY =
            (p[2][0] - p[0][0]) * (p[1][2] - p[0][2]) - (p[1][0] - p[0][0]) * (p[2][2] - p[0][2]);
        EXPECT_GT(signedY, 0) << t;
        area += signedY / 2;
    }
    // Lines from the centre split the star into ten triangles with sides 2 and 0.8 at 36 degrees,
    // each about 0.47 in area and 4.70 together.
    EXPECT_NEAR(area, 10 * 0.5 * 2.0 * 0.8 * std::sin(M_PI / 5), 1e-5);
}

TEST_F(OperandTest, QuadSurfaceBecomesAClosedShell) {
    addFace(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const Built r = build(d, true, 1);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.mesh.triNumbers.size(), 12u);
    // 0 and 1 are the front triangles, 2 and 3 their back copies, and -2 marks the two triangles
    // of each of the four side strips.
    const TrackedVector<int> numbers{0, 1, 2, 3, -2, -2, -2, -2, -2, -2, -2, -2};
    EXPECT_EQ(r.mesh.triNumbers, numbers);
    // Two layers of four points with three coordinates each.
    EXPECT_EQ(r.mesh.positions.size(), 2 * 3 * 4u);
    EXPECT_EQ(distinct(r.mesh.triangles).size(), 8u);
}

TEST_F(OperandTest, RepeatedPointDropsItsTriangle) {
    const int64_t b = test::addPoints(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    test::addPolygon(d, {b, b + 1, b + 1, b + 2, b + 3});
    const Built r = build(d, true);
    ASSERT_TRUE(r.ok) << r.error;
    // A pentagon gives 5 - 2 = 3 triangles, and triPrims still lists all three; only the mesh's
    // own triangles lose the one that uses the repeated point twice.
    EXPECT_EQ(r.mesh.triPrims.size(), 3u);
    // Two front and two back triangles remain, with four strips of two.
    EXPECT_EQ(r.mesh.triNumbers.size(), 4u + 8u);
}

struct FailureCase {
    const char* label;
    // Adds the geometry to the Detail it is given; the lambdas below capture nothing, so they
    // convert to this plain pointer.
    void (*make)(Detail&);
    bool surface;
    // The text after the operand's label, hence the leading space.
    const char* message;
};

const char* const kNotClosed = " is not a closed manifold surface. Only closed solids are supported.";

// The pinch test picks the entry of the two pinched boxes by its position, 4, so a case inserted
// before it would shift that index.
const FailureCase kFailures[] = {
    {"open box",
     [](Detail& d) {
         addBox(d, {0, 0, 0}, {1, 1, 1}, 1);
     },
     false, kNotClosed},
    // The inner box faces out instead of into the cavity.
    {"cavity facing out",
     [](Detail& d) {
         addBox(d, {0, 0, 0}, {3, 3, 3});
         addBox(d, {1, 1, 1}, {2, 2, 2});
     },
     false, kNotClosed},
    {"self-intersecting solid",
     [](Detail& d) {
         addBox(d, {0, 0, 0}, {1, 1, 1});
         addBox(d, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
     },
     false, kNotClosed},
    {"edge twice in one direction",
     [](Detail& d) {
         const int64_t b = test::addPoints(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}});
         test::addPolygon(d, {b, b + 1, b + 2});
         test::addPolygon(d, {b, b + 1, b + 3});
     },
     true, " is not a manifold oriented surface."},
    // Split at the shared corner, the two boxes still touch there.
    {"boxes pinched at one corner",
     [](Detail& d) {
         addBox(d, {0, 0, 0}, {1, 1, 1});
         const int64_t b = test::addPoints(d, test::boxCorners({1, 1, 1}, {2, 2, 2}));
         for (const auto& f : test::boxFaces()) {
             std::vector<int64_t> face;
             for (int64_t p : f) {
                 // Point 6 is the first box's corner (1, 1, 1), used here in place of the second
                 // box's corner 0. The boxes thus share the point by number and not merely by
                 // position.
                 face.push_back(p == 0 ? 6 : b + p);
             }
             test::addPolygon(d, face);
         }
     },
     false, kNotClosed},
    {"non-finite point",
     [](Detail& d) {
         addBox(d, {0, 0, 0}, {1, 1, 1});
         d.P()->setFromDouble(3, 1, std::numeric_limits<double>::quiet_NaN());
     },
     false, " has non-finite positions."},
};

TEST_F(OperandTest, PointsJoiningTwoFansAreFound) {
    addBox(d, {0, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(build(d).mesh.pinched);
    // A sheet of two open pyramids whose tips meet at one point.
    Detail sheet(&strings);
    const int64_t tip = test::addPoints(sheet, {{0, 0, 0}});
    for (const double z : {1.0, -1.0}) {
        const int64_t ring = test::addPoints(sheet, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
        for (int64_t k = 0; k < 4; ++k) {
            // The modulo joins the last ring point back to the first. No polygon spans the ring,
            // so each pyramid stays open at its base.
            test::addPolygon(sheet, {tip, ring + k, ring + (k + 1) % 4});
        }
    }
    const Built split = build(sheet, true);
    ASSERT_TRUE(split.ok) << split.error;
    EXPECT_TRUE(split.mesh.pinched);
    // A pinched surface is split and still gets its solid, whereas the pinched boxes below are
    // refused as a solid.
    EXPECT_NE(split.mesh.impl, nullptr);
    // Two boxes sharing one corner point.
    Detail boxes(&strings);
    kFailures[4].make(boxes);
    // This build fails, as the table says, but the flag is set all the same.
    EXPECT_TRUE(build(boxes).mesh.pinched);
}

TEST_F(OperandTest, FailuresNameTheOperand) {
    for (const FailureCase& c : kFailures) {
        for (int operand = 0; operand < 2; ++operand) {
            // A fresh Detail for each operand, since make adds to whatever is already there.
            Detail geo(&strings);
            c.make(geo);
            const Built r = build(geo, c.surface, operand);
            EXPECT_FALSE(r.ok) << c.label;
            EXPECT_EQ(std::string(r.error.c_str()), std::string(operand == 0 ? "Set A" : "Set B") + c.message)
                << c.label;
        }
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
