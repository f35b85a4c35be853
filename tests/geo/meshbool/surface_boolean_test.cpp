/*
 * Runs whole Boolean operations in which one or both operands are open surfaces, and checks
 * polygons, walls, seams and sources of the result. A test fills the fixture's details a and b
 * with boxes and sheets, then calls boolean with the parts it wants. It reads the outcome by
 * operand through ofOperand, or by part through block, whose index follows the order in which the
 * parts were asked for. Where a sheet bounds something on both sides it comes back as two walls, a
 * front and a back copy in opposite directions, and much of the checking is about whether those
 * walls share points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/detail.h"
#include "geo/meshbool/boolean_checks.h"
#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/meshbool_fixtures.h"

namespace zv::geo::meshbool {
namespace {

using test::addBox;
using test::addFace;
using test::area;
using test::block;
using test::closed;
using test::components;
using test::pointsOf;
using test::Polygons;
using test::V3;
using test::volume;

struct SurfaceOutcome {
    bool ok = false;
    Result result;
    TrackedString error;
};

// The pointers lead into r.polygons, in result order, so r has to outlive the list and stay
// unchanged meanwhile.
Polygons ofOperand(const Result& r, int operand) {
    Polygons out;
    for (const Result::Polygon& p : r.polygons) {
        if (p.operand == operand) {
            out.push_back(&p);
        }
    }
    return out;
}

// A sheet of one quad at height z over [x0, x1] x [y0, y1].
void addSheet(Detail& d, double z, double x0, double x1, double y0, double y1) {
    // The corners run in the order of a box's bottom face in boxFaces, so the sheet faces -z.
    addFace(d, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

class SurfaceBooleanTest : public ::testing::Test {
protected:
    // Reads a and b as they stand, so they have to be filled first. The two flags say which
    // operand is taken as a surface instead of a solid.
    SurfaceOutcome boolean(std::vector<Part> parts, bool surfaceA, bool surfaceB, int detriangulate = 2) {
        Options o;
        o.parts.assign(parts.begin(), parts.end());
        o.detriangulate = detriangulate;
        SurfaceOutcome out;
        out.ok = run(Input{&a, nullptr, surfaceA}, Input{&b, nullptr, surfaceB}, o, out.result, out.error);
        return out;
    }

    // Every corner and point source lies in the operand and weighs 1 in all.
    void expectSources(const Result& r) {
        for (const Result::Corner& c : r.corners) {
            const Detail& d = c.operand == 0 ? a : b;
            float sum = 0;
            ASSERT_GT(c.sources.count, 0);
            for (int k = 0; k < c.sources.count; ++k) {
                EXPECT_GE(c.sources.index[k], 0);
                // A corner's sources are vertex numbers of the operand that the corner belongs to,
                // not point numbers.
                EXPECT_LT(c.sources.index[k], d.vertexCount());
                sum += c.sources.weight[k];
            }
            // Weights that sum to 1 carry a constant value over unchanged.
            EXPECT_NEAR(sum, 1, 1e-6);
            const Result::Point& p = r.points[static_cast<size_t>(c.point)];
            // A point keeps one set of sources per operand, and the set of the corner's own
            // operand must not be empty.
            EXPECT_GT(p.sources[c.operand].count, 0);
        }
    }

    // Each seam runs between points of one operand's polygons on the plane z.
    void expectSeamsAt(const Result& r, double z, int sideOperand) {
        // Only the points of the first part are gathered, so this suits results that were asked
        // for a single part.
        const std::set<int> onSide = pointsOf(r, block(r, 0), sideOperand);
        for (const auto& [from, to] : r.seams) {
            for (int p : {from, to}) {
                EXPECT_EQ(onSide.count(p), 1u);
                EXPECT_FLOAT_EQ(r.points[static_cast<size_t>(p)].position[2], z);
            }
        }
    }

    StringsTable strings;
    Detail a{&strings};
    Detail b{&strings};
};

TEST_F(SurfaceBooleanTest, BoxMinusSheetGivesTwoClosedPiecesSharingNoPoint) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    // The sheet overhangs the box by 1 on every side, so it cuts right through at half height.
    addSheet(b, 1, -1, 3, -1, 3);
    const SurfaceOutcome o = boolean({Part::AMinusB}, false, true);
    ASSERT_TRUE(o.ok) << o.error;
    const Result& r = o.result;
    // Each half keeps one whole end face and four halved sides, 5 polygons of A; two halves make
    // 10. One wall of the sheet closes each half, which gives the 6 polygons per piece below.
    EXPECT_EQ(ofOperand(r, 0).size(), 10u);
    const Polygons sheet = ofOperand(r, 1);
    ASSERT_EQ(sheet.size(), 2u);
    // The front wall comes back reversed, the back copy in the source's own direction.
    std::multiset<int> reversed;
    for (const Result::Polygon* p : sheet) {
        reversed.insert(p->reversed);
        EXPECT_EQ(p->sourcePrim, 0);
        for (int point : pointsOf(r, {p})) {
            // The sheet is operand 1, whose bit in the mask has the value 2; it is set on the
            // points of the reversed wall only.
            EXPECT_EQ(r.points[static_cast<size_t>(point)].reversedMask, p->reversed ? 2 : 0);
        }
    }
    EXPECT_EQ(reversed, (std::multiset<int>{0, 1}));
    const std::vector<Polygons> pieces = components(r, block(r, 0));
    ASSERT_EQ(pieces.size(), 2u);
    for (const Polygons& piece : pieces) {
        EXPECT_EQ(piece.size(), 6u);
        for (const Result::Polygon* p : piece) {
            EXPECT_EQ(p->cornerCount, 4);
        }
        EXPECT_TRUE(closed(r, piece));
        // Each piece measures 2 x 2 x 1.
        EXPECT_NEAR(volume(r, piece), 4, 1e-9);
    }
    // The cut runs along four box sides, and the two pieces share no point, so each has its own
    // four seams.
    EXPECT_EQ(r.seams.size(), 8u);
    expectSeamsAt(r, 1, 0);
    expectSources(r);
}

struct SheetPartCase {
    Part part;
    size_t polygonsOfA;
    size_t polygonsOfB;
    int reversedB;  // of the front wall
    bool backWall;
    double area;  // of B's front wall
    // The operand on whose points the seams run: A where its faces are kept, B where only the
    // sheet is left.
    int seamOperand;
};

// The same stops when a sheet cuts a box.
TEST_F(SurfaceBooleanTest, StopsAtEveryCheckAndChangesNothingOtherwise) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addSheet(b, 1, -1, 3, -1, 3);
    Options o;
    o.parts = {Part::AMinusB, Part::Intersect};
    // The result of a run without a stop, which interruptedRuns gets as its reference.
    Result whole;
    TrackedString error;
    ASSERT_TRUE(run(Input{&a, nullptr, false}, Input{&b, nullptr, true}, o, whole, error)) << error;
    const int64_t interrupted = test::interruptedRuns(
        [&](const CookStop& stop, Result& r) {
            // The options are captured by reference and only the stop changes between runs, so
            // each run repeats the same operation.
            o.stop = stop;
            return run(Input{&a, nullptr, false}, Input{&b, nullptr, true}, o, r, error);
        },
        whole);
    // Zero would mean that no run was interrupted and the test had shown nothing about stops.
    EXPECT_GT(interrupted, 0);
}

TEST_F(SurfaceBooleanTest, SheetThroughBoxInEachPart) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addSheet(b, 1, -1, 3, -1, 3);
    // Of the sheet's 4 x 4 = 16, an area of 2 x 2 = 4 lies in the box and 12 outside. Union and
    // AMinusB keep A's ten faces with both walls, while Intersect and BMinusA keep a single wall
    // without any of A. Only AMinusB turns the front wall around.
    const SheetPartCase cases[] = {
        {Part::Union, 10, 2, 0, true, 12, 0},
        {Part::Intersect, 0, 1, 0, false, 4, 1},
        {Part::AMinusB, 10, 2, 1, true, 4, 0},
        {Part::BMinusA, 0, 1, 0, false, 12, 1},
    };
    for (const SheetPartCase& c : cases) {
        const SurfaceOutcome o = boolean({c.part}, false, true);
        ASSERT_TRUE(o.ok) << o.error;
        const Result& r = o.result;
        EXPECT_EQ(ofOperand(r, 0).size(), c.polygonsOfA) << int(c.part);
        const Polygons sheet = ofOperand(r, 1);
        ASSERT_EQ(sheet.size(), c.polygonsOfB) << int(c.part);
        for (const Result::Polygon* p : sheet) {
            // A wall is the back copy when its direction differs from the one expected of the
            // front: with reversedB = 1 that is the wall whose reversed is 0.
            const bool back = p->reversed != c.reversedB;
            EXPECT_TRUE(!back || c.backWall) << int(c.part);
            EXPECT_NEAR(area(r, *p), c.area, 1e-6) << int(c.part);
        }
        for (const Result::Polygon* p : ofOperand(r, 0)) {
            EXPECT_EQ(p->reversed, 0);
        }
        // The sheet's boundary stays apart from the box: the walls share no point.
        if (c.backWall) {
            // Which of the two is really the front does not matter here, since having no point in
            // common works both ways.
            const Polygons front = {sheet[0]};
            const Polygons back = {sheet[1]};
            for (int p : pointsOf(r, front)) {
                EXPECT_EQ(pointsOf(r, back).count(p), 0u);
            }
        }
        // Four section edges, counted twice where both walls are present.
        EXPECT_EQ(r.seams.size(), c.part == Part::Intersect || c.part == Part::BMinusA ? 4u : 8u)
            << int(c.part);
        expectSeamsAt(r, 1, c.seamOperand);
        expectSources(r);
    }
}

TEST_F(SurfaceBooleanTest, SheetAsOperandAAgainstABox) {
    addSheet(a, 1, -1, 3, -1, 3);
    addBox(b, {0, 0, 0}, {2, 2, 2});
    // Block 0 is the intersection and block 1 is B minus A, as listed here.
    const SurfaceOutcome o = boolean({Part::Intersect, Part::BMinusA}, true, false);
    ASSERT_TRUE(o.ok) << o.error;
    const Result& r = o.result;
    const Polygons inside = block(r, 0);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->operand, 0);
    EXPECT_NEAR(area(r, *inside[0]), 4, 1e-6);
    const Polygons cut = block(r, 1);
    // Ten box polygons and two walls of the sheet, forming two closed halves of volume 4 each.
    EXPECT_EQ(cut.size(), 12u);
    EXPECT_EQ(components(r, cut).size(), 2u);
    EXPECT_NEAR(volume(r, cut), 8, 1e-9);
    expectSources(r);
}

struct PlacedSheetCase {
    Part part;
    size_t polygonsOfA;
    size_t polygonsOfB;
};

TEST_F(SurfaceBooleanTest, SheetWhollyInsideOrOutside) {
    // Each row gives the part, then the polygons expected of A and of B. A sheet inside the box
    // vanishes from the union and leaves two walls in A minus B; outside it is the other way
    // round. Intersect and BMinusA trade places in the same manner, with one wall or none.
    const PlacedSheetCase insideCases[] = {
        {Part::Union, 6, 0}, {Part::Intersect, 0, 1}, {Part::AMinusB, 6, 2}, {Part::BMinusA, 0, 0}};
    const PlacedSheetCase outsideCases[] = {
        {Part::Union, 6, 2}, {Part::Intersect, 0, 0}, {Part::AMinusB, 6, 0}, {Part::BMinusA, 0, 1}};
    for (const bool inside : {true, false}) {
        // Both rounds share the fixture's details, so the geometry of the previous one has to go
        // first.
        a.clear();
        b.clear();
        addBox(a, {0, 0, 0}, {2, 2, 2});
        // Height 1 is the middle of the box, height 5 is clear of its top at 2.
        addSheet(b, inside ? 1 : 5, 0.5, 1.5, 0.5, 1.5);
        for (const PlacedSheetCase& c : inside ? insideCases : outsideCases) {
            const SurfaceOutcome o = boolean({c.part}, false, true);
            ASSERT_TRUE(o.ok) << o.error;
            const Result& r = o.result;
            EXPECT_EQ(ofOperand(r, 0).size(), c.polygonsOfA) << inside << int(c.part);
            const Polygons sheet = ofOperand(r, 1);
            ASSERT_EQ(sheet.size(), c.polygonsOfB) << inside << int(c.part);
            for (const Result::Polygon* p : ofOperand(r, 0)) {
                EXPECT_EQ(p->cornerCount, 4);
            }
            for (const Result::Polygon* p : sheet) {
                EXPECT_NEAR(area(r, *p), 1, 1e-6);
                EXPECT_EQ(p->cornerCount, 4);
            }
            // Walls that the box does not meet keep points of their own.
            if (sheet.size() == 2) {
                const std::set<int> front = pointsOf(r, {sheet[0]});
                for (int p : pointsOf(r, {sheet[1]})) {
                    EXPECT_EQ(front.count(p), 0u);
                }
            }
            // Seams arise where the surfaces cross, and here they do not touch.
            EXPECT_TRUE(r.seams.empty());
            if (!ofOperand(r, 0).empty()) {
                EXPECT_NEAR(volume(r, ofOperand(r, 0)), 8, 1e-9);
            }
        }
    }
}

TEST_F(SurfaceBooleanTest, ModesZeroAndOneOnASheet) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    // The sheet floats above the box, so nothing is cut and the modes act on whole polygons.
    addSheet(b, 5, 0.5, 1.5, 0.5, 1.5);
    // Mode 1: the uncut sheet comes back as its quad, front and back, from its first vertex.
    const SurfaceOutcome one = boolean({Part::Union}, false, true, 1);
    ASSERT_TRUE(one.ok) << one.error;
    const Polygons walls = ofOperand(one.result, 1);
    ASSERT_EQ(walls.size(), 2u);
    std::multiset<int> reversed;
    for (const Result::Polygon* p : walls) {
        reversed.insert(p->reversed);
        ASSERT_EQ(p->cornerCount, 4);
        const Result::Corner& first = one.result.corners[static_cast<size_t>(p->firstCorner)];
        ASSERT_EQ(first.sources.count, 1);
        // A single source, vertex 0 of the sheet, shows that both walls start at the quad's first
        // vertex, the reversed one included.
        EXPECT_EQ(first.sources.index[0], 0);
    }
    EXPECT_EQ(reversed, (std::multiset<int>{0, 1}));
    // Mode 0: two triangles per wall.
    const SurfaceOutcome zero = boolean({Part::Union}, false, true, 0);
    ASSERT_TRUE(zero.ok) << zero.error;
    // Two walls of two triangles each.
    EXPECT_EQ(ofOperand(zero.result, 1).size(), 4u);
    // The loop covers the box as well: its faces also stay triangles in this mode.
    for (const Result::Polygon& p : zero.result.polygons) {
        EXPECT_EQ(p.cornerCount, 3);
    }
}

TEST_F(SurfaceBooleanTest, SheetEndingInsideWeldsItsWalls) {
    // The sheet enters through the face x = 0 and ends inside the box.
    addBox(a, {0, 0, 0}, {2, 2, 2});
    // The sheet is 2 x 1 in size and the face x = 0 halves it: an area of 1 lies in the box and an
    // area of 1 outside.
    addSheet(b, 1, -1, 1, 0.5, 1.5);
    const SurfaceOutcome o = boolean({Part::AMinusB, Part::Union}, false, true);
    ASSERT_TRUE(o.ok) << o.error;
    const Result& r = o.result;
    // A minus B: a slit whose two walls meet along the sheet's boundary in the box.
    Polygons walls;
    for (const Result::Polygon* p : block(r, 0)) {
        if (p->operand == 1) {
            walls.push_back(p);
        }
    }
    ASSERT_EQ(walls.size(), 2u);
    // Equal sets mean that the walls share every point, both along the sheet's boundary and where
    // it passes through the box face.
    EXPECT_EQ(pointsOf(r, {walls[0]}), pointsOf(r, {walls[1]}));
    EXPECT_NEAR(area(r, *walls[0]), 1, 1e-6);
    // The two walls cover the same area in opposite directions, so they cancel in the volume and
    // the box's full 8 remains. The union below works out the same way.
    EXPECT_NEAR(volume(r, block(r, 0)), 8, 1e-9);
    // Union: the walls outside meet along the sheet's boundary as well.
    Polygons outside;
    for (const Result::Polygon* p : block(r, 1)) {
        if (p->operand == 1) {
            outside.push_back(p);
        }
    }
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_EQ(pointsOf(r, {outside[0]}), pointsOf(r, {outside[1]}));
    EXPECT_NEAR(volume(r, block(r, 1)), 8, 1e-9);
    expectSources(r);
}

TEST_F(SurfaceBooleanTest, CrossingSheets) {
    // A lies in z = 0 and ends on both sides of B, which lies in x = 0 and
    // reaches past A's edges.
    addSheet(a, 0, -1, 1, -1, 1);
    // B is 4 x 2 in size and A 2 x 2, so their crossing line runs only from y = -1 to y = 1.
    addFace(b, {{0, -2, -1}, {0, 2, -1}, {0, 2, 1}, {0, -2, 1}});
    const SurfaceOutcome o = boolean({Part::Union, Part::AMinusB}, true, true);
    ASSERT_TRUE(o.ok) << o.error;
    const Result& r = o.result;
    // Union: both walls of A in two halves each; B's walls whole, slit along A.
    int frontHalves = 0;
    int backHalves = 0;
    int wallsOfB = 0;
    for (const Result::Polygon* p : block(r, 0)) {
        if (p->operand == 0) {
            // The crossing line divides A at x = 0 into halves of 1 x 2.
            EXPECT_NEAR(area(r, *p), 2, 1e-6);
            (p->reversed ? backHalves : frontHalves) += 1;
        } else {
            // The line ends short of B's edges at y = -2 and y = 2, so it slits B without dividing
            // it and the whole 4 x 2 = 8 stays in one polygon.
            EXPECT_NEAR(area(r, *p), 8, 1e-6);
            ++wallsOfB;
        }
    }
    EXPECT_EQ(frontHalves, 2);
    EXPECT_EQ(backHalves, 2);
    EXPECT_EQ(wallsOfB, 2);
    // A minus B: A's front wall in two halves that share no point.
    Polygons halves;
    for (const Result::Polygon* p : block(r, 1)) {
        if (p->operand == 0) {
            halves.push_back(p);
            EXPECT_EQ(p->reversed, 0);
        } else {
            EXPECT_NEAR(area(r, *p), 0, 1e-6);  // the zero-width strip of B between A's walls
        }
    }
    ASSERT_EQ(halves.size(), 2u);
    // Pieces are told apart by the points they share, so two components mean that the halves are
    // separate even along the crossing line.
    EXPECT_EQ(components(r, halves).size(), 2u);
    // Seams lie on the crossing line, on A's points.
    ASSERT_FALSE(r.seams.empty());
    // Gathered over both parts, because the seams of both are checked together.
    const std::set<int> onA = pointsOf(r, ofOperand(r, 0));
    for (const auto& [from, to] : r.seams) {
        for (int p : {from, to}) {
            const float* x = r.points[static_cast<size_t>(p)].position;
            EXPECT_EQ(x[0], 0);
            EXPECT_EQ(x[2], 0);
            EXPECT_EQ(onA.count(p), 1u);
        }
    }
    expectSources(r);
}

TEST_F(SurfaceBooleanTest, SheetPinchedAtOnePointIsSplitBeforeTheCut) {
    // Two open pyramids whose tips meet at the origin; the box holds the top of the upper one.
    const int64_t tip = test::addPoints(b, {{0, 0, 0}});
    // The upper pyramid goes in first, so its faces are polygons 0 to 3, which the check on
    // sourcePrim relies on.
    for (const double z : {1.0, -1.0}) {
        const int64_t ring = test::addPoints(b, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
        for (int64_t k = 0; k < 4; ++k) {
            test::addPolygon(b, {tip, ring + k, ring + (k + 1) % 4});
        }
    }
    // The box starts at z = 0.5, halfway up the upper pyramid, and contains its rim at z = 1.
    addBox(a, {-2, -2, 0.5}, {2, 2, 2});
    const SurfaceOutcome o = boolean({Part::Intersect}, false, true);
    ASSERT_TRUE(o.ok) << o.error;
    const Polygons inside = ofOperand(o.result, 1);
    ASSERT_EQ(inside.size(), 4u);
    for (const Result::Polygon* p : inside) {
        EXPECT_LT(p->sourcePrim, 4);
        // A whole face has base 2 and slant height sqrt(2), so its area is sqrt(2). The box cuts
        // off the half next to the tip, a quarter of the area, which leaves 0.75 * sqrt(2), about
        // 1.06.
        EXPECT_NEAR(area(o.result, *p), 0.75 * std::sqrt(2.0), 1e-5);
    }
    // The sheet is open and encloses nothing, so no face of the box belongs to the intersection.
    EXPECT_TRUE(ofOperand(o.result, 0).empty());
    // One seam for each of the four faces, where it crosses the box's floor at z = 0.5.
    EXPECT_EQ(o.result.seams.size(), 4u);
}

TEST_F(SurfaceBooleanTest, SelfIntersectingSheetAtTheCutFails) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    // The planes y = 1 and x = 1 meet in a vertical line through the middle of the box. Both faces
    // belong to B, so the operand crosses itself right where it is cut, and the run has to report
    // an error instead of a result.
    addFace(b, {{-1, 1, -1}, {3, 1, -1}, {3, 1, 3}, {-1, 1, 3}});
    addFace(b, {{1, -1, -1}, {1, 3, -1}, {1, 3, 3}, {1, -1, 3}});
    const SurfaceOutcome o = boolean({Part::Intersect}, false, true);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(std::string(o.error.c_str()),
              "Boolean operation failed: Self-intersection detected in input mesh");
}

}  // namespace
}  // namespace zv::geo::meshbool
