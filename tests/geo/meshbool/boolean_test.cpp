/*
 * Runs the mesh Boolean on small axis-aligned boxes whose volumes can be worked out by hand, and
 * checks the polygons, seams, source references and error texts it returns. Each test fills the
 * fixture's two details, a as operand 0 and b as operand 1, then calls boolean(), which packs the
 * options, runs the operation and hands back everything in an Outcome. Geometry is judged through
 * the volume, closedness and point-set helpers, and provenance through sourcePrim, operand and the
 * corner sources. A polygon's partIndex is the position of its part in the requested list.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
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
using test::block;
using test::closedBlock;
using test::cornerPoint;
using test::pointsOf;
using test::V3;
using test::volume;

// Keeps the result next to the success flag because a failed run may still have filled in the
// parts completed before the failure.
struct Outcome {
    bool ok = false;
    Result result;
    TrackedString error;
};

class BooleanTest : public ::testing::Test {
protected:
    // The defaults are mode 2, seam points shared by both operands, and inline points removed; a
    // test names only the options it varies. Both operands are read from the fixture at the time
    // of the call, so they must be filled first.
    Outcome boolean(std::vector<Part> parts, int detriangulate = 2, bool uniqueSeams = false,
                    bool removeInline = true) {
        Options o;
        o.parts.assign(parts.begin(), parts.end());
        o.detriangulate = detriangulate;
        o.uniqueSeams = uniqueSeams;
        o.removeInlinePoints = removeInline;
        Outcome out;
        out.ok = run(Input{&a, nullptr, false}, Input{&b, nullptr, false}, o, out.result, out.error);
        return out;
    }

    // Each polygon of an operand repeats its source polygon's points from its first vertex.
    void expectSourcePolygons(const Result& r, int operand, const Detail& d) {
        int count = 0;
        for (const Result::Polygon& p : r.polygons) {
            if (p.operand != operand) {
                continue;
            }
            ++count;
            const PrimitiveInfo info = d.primitiveInfo(p.sourcePrim);
            // A failed ASSERT leaves only this helper, and the calling test goes on; it is here to
            // stop the corner loop from comparing mismatched polygons.
            ASSERT_EQ(p.cornerCount, info.vertexCount);
            EXPECT_EQ(p.reversed, 0);
            for (int k = 0; k < p.cornerCount; ++k) {
                const Result::Corner& c = r.corners[static_cast<size_t>(p.firstCorner + k)];
                ASSERT_EQ(c.sources.count, 1);
                // One source with weight 1 means the corner is a source vertex itself and not a
                // blend. Matching info.start + k also fixes the starting corner and the direction,
                // so a rotated polygon fails.
                EXPECT_EQ(c.sources.index[0], info.start + k);
                EXPECT_EQ(c.sources.weight[0], 1.0f);
            }
        }
        EXPECT_EQ(count, d.primitiveCount());
    }

    // Declared before the details that point to it, so it is constructed first and destroyed after
    // them.
    StringsTable strings;
    Detail a{&strings};
    Detail b{&strings};
};

// Operands are checked even when no part is asked for, so an unsuitable B still fails the run.
// Once B is a plain box, the same call succeeds and returns nothing.
TEST_F(BooleanTest, NoPartsBuildsOperandsOnly) {
    addBox(a, {0, 0, 0}, {1, 1, 1});
    addBox(b, {0, 0, 0}, {1, 1, 1}, 2);
    Outcome o = boolean({});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(std::string(o.error.c_str()),
              "Set B is not a closed manifold surface. Only closed solids are supported.");
    b.clear();
    addBox(b, {0, 0, 0}, {1, 1, 1});
    o = boolean({});
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(o.result.polygons.empty());
    EXPECT_TRUE(o.result.points.empty());
}

TEST_F(BooleanTest, DisjointUnionReturnsEverySourcePolygonBFirst) {
    addBox(a, {0, 0, 0}, {1, 1, 1});
    addBox(b, {3, 0, 0}, {4, 1, 1});
    for (int mode : {1, 2}) {
        const Outcome o = boolean({Part::Union}, mode);
        ASSERT_TRUE(o.ok) << o.error;
        // Six faces from each box: nothing is cut, so both modes must return whole quads and not
        // triangles. The union lists B's polygons before A's.
        ASSERT_EQ(o.result.polygons.size(), 12u);
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(o.result.polygons[i].operand, i < 6 ? 1 : 0) << mode;
        }
        expectSourcePolygons(o.result, 0, a);
        expectSourcePolygons(o.result, 1, b);
        EXPECT_TRUE(o.result.seams.empty());
        EXPECT_NEAR(volume(o.result, 0), 2.0, 1e-9);
    }
}

// Operand a stays empty, which is not an error. The union is then all of B, while A minus B and
// the intersection add nothing, so the three parts together hold just B's six faces.
TEST_F(BooleanTest, EmptyOperandLeavesTheOtherWhole) {
    addBox(b, {0, 0, 0}, {1, 1, 1});
    const Outcome u = boolean({Part::Union, Part::AMinusB, Part::Intersect});
    ASSERT_TRUE(u.ok) << u.error;
    EXPECT_EQ(u.result.polygons.size(), 6u);
    expectSourcePolygons(u.result, 1, b);
}

TEST_F(BooleanTest, WeldedBoxTakesPart) {
    test::addSoupBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    const Outcome o = boolean({Part::AMinusB});
    ASSERT_TRUE(o.ok) << o.error;
    // A is 2 by 2 by 2 and the overlap is the unit cube from (1,1,1) to (2,2,2), so 8 - 1 = 7
    // remains.
    EXPECT_NEAR(volume(o.result, 0), 7, 1e-9);
    EXPECT_TRUE(closedBlock(o.result, 0));
}

// B lies strictly inside A, so no face is cut and the result is two separate shells: A's outside,
// then B's faces turned round to line the cavity.
TEST_F(BooleanTest, InnerBoxIsSubtractedReversed) {
    addBox(a, {0, 0, 0}, {4, 4, 4});
    addBox(b, {1, 1, 1}, {2, 2, 2});
    const Outcome o = boolean({Part::AMinusB});
    ASSERT_TRUE(o.ok) << o.error;
    const Result& r = o.result;
    ASSERT_EQ(r.polygons.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const Result::Polygon& p = r.polygons[i];
        EXPECT_EQ(p.operand, i < 6 ? 0 : 1);
        EXPECT_EQ(p.reversed, i < 6 ? 0 : 1);
        for (int k = 0; k < p.cornerCount; ++k) {
            const Result::Point& point = r.points[static_cast<size_t>(cornerPoint(r, p, k))];
            // The mask has one bit per operand: B is operand 1, so its reversed points carry 1 <<
            // 1 = 2.
            EXPECT_EQ(point.reversedMask, i < 6 ? 0 : 2);
            // The surfaces do not touch, so a point has a source in its own operand and none in
            // the other.
            EXPECT_EQ(point.sources[i < 6 ? 0 : 1].count, 1);
            EXPECT_EQ(point.sources[i < 6 ? 1 : 0].count, 0);
        }
    }
    // The reversed inner shell counts negatively in the volume sum: 64 - 1 = 63.
    EXPECT_NEAR(volume(r, 0), 63.0, 1e-9);
    EXPECT_TRUE(closedBlock(r, 0));
}

struct OverlapCase {
    Part part;
    double volume;
    // Operand expected on the first polygon of the part: B (1) leads in the union and in B minus
    // A, A (0) in the other two.
    int firstOperand;
};

TEST_F(BooleanTest, OverlappingBoxesInAllFourParts) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    // Each box has volume 8 and they overlap in 1, which gives 8 + 8 - 1 = 15 for the union, 1 for
    // the intersection and 8 - 1 = 7 for either difference.
    const OverlapCase cases[] = {
        {Part::Union, 15, 1}, {Part::Intersect, 1, 0}, {Part::AMinusB, 7, 0}, {Part::BMinusA, 7, 1}};
    for (int mode : {0, 1, 2}) {
        for (const OverlapCase& c : cases) {
            const Outcome o = boolean({c.part}, mode);
            ASSERT_TRUE(o.ok) << o.error;
            EXPECT_NEAR(volume(o.result, 0), c.volume, 1e-9) << int(c.part) << " mode " << mode;
            EXPECT_TRUE(closedBlock(o.result, 0)) << int(c.part) << " mode " << mode;
            ASSERT_FALSE(o.result.polygons.empty());
            EXPECT_EQ(o.result.polygons.front().operand, c.firstOperand);
            EXPECT_FALSE(o.result.seams.empty());
            // Seams run along points that both operands' polygons use.
            const auto all = block(o.result, 0);
            const std::set<int> onA = pointsOf(o.result, all, 0);
            const std::set<int> onB = pointsOf(o.result, all, 1);
            for (const auto& [from, to] : o.result.seams) {
                EXPECT_TRUE(onA.count(from) && onB.count(from) && onA.count(to) && onB.count(to));
            }
            // Only the subtracted operand is turned round, since its surface becomes the wall of
            // the cut; union and intersection keep both windings.
            const bool reversedB = c.part == Part::AMinusB;
            const bool reversedA = c.part == Part::BMinusA;
            for (const Result::Polygon& p : o.result.polygons) {
                EXPECT_EQ(p.reversed, p.operand == 0 ? reversedA : reversedB);
                EXPECT_EQ(p.closed, 1);
            }
        }
    }
}

// A stop lands in the operands' preparation, while the exact kernel cuts
// them (the run leaves it to end on its own thread) and in each part's
// collection; a stop never requested changes nothing.
TEST_F(BooleanTest, StopsAtEveryCheckAndChangesNothingOtherwise) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    Options o;
    o.parts = {Part::AMinusB, Part::BMinusA, Part::Intersect};
    Result whole;
    TrackedString error;
    ASSERT_TRUE(run(Input{&a, nullptr, false}, Input{&b, nullptr, false}, o, whole, error)) << error;
    const int64_t interrupted = test::interruptedRuns(
        [&](const CookStop& stop, Result& r) {
            // The options are shared by all runs and only the stop is replaced, so each run asks
            // for the same three parts as the uninterrupted one.
            o.stop = stop;
            return run(Input{&a, nullptr, false}, Input{&b, nullptr, false}, o, r, error);
        },
        whole);
    // Without this the test would also pass if the Boolean never polled its stop at all.
    EXPECT_GT(interrupted, 0);
}

TEST_F(BooleanTest, UniqueSeamsGiveEachOperandItsOwnPoints) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    // The same union with shared seam points serves as the yardstick for the number of seam edges.
    const Outcome shared = boolean({Part::Union});
    const Outcome o = boolean({Part::Union}, 2, true);
    ASSERT_TRUE(o.ok) << o.error;
    const auto all = block(o.result, 0);
    const std::set<int> onA = pointsOf(o.result, all, 0);
    const std::set<int> onB = pointsOf(o.result, all, 1);
    for (int p : onA) {
        EXPECT_EQ(onB.count(p), 0u);
    }
    // Each seam edge now appears twice, once per operand: the first half of the list uses A's
    // points and the second half B's.
    ASSERT_EQ(o.result.seams.size(), 2 * shared.result.seams.size());
    const size_t half = shared.result.seams.size();
    for (size_t i = 0; i < o.result.seams.size(); ++i) {
        const std::set<int>& side = i < half ? onA : onB;
        EXPECT_TRUE(side.count(o.result.seams[i].first) && side.count(o.result.seams[i].second));
    }
    // Volume depends on positions only, so it stays at 15. Closedness is not checked, because
    // edges along the seam no longer have a reverse with the same point indices.
    EXPECT_NEAR(volume(o.result, 0), 15, 1e-9);
}

TEST_F(BooleanTest, ShatterGivesThreeBlocksSharingNoPoint) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    const Outcome o = boolean({Part::AMinusB, Part::BMinusA, Part::Intersect});
    ASSERT_TRUE(o.ok) << o.error;
    const double volumes[] = {7, 7, 1};
    std::set<int> seen;
    int previous = 0;
    for (const Result::Polygon& p : o.result.polygons) {
        // Blocks lie one after another in the order the parts were requested, so the part index
        // never goes down.
        EXPECT_GE(p.partIndex, previous);
        previous = p.partIndex;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(volume(o.result, i), volumes[i], 1e-9);
        EXPECT_TRUE(closedBlock(o.result, i));
        for (int p : pointsOf(o.result, block(o.result, i))) {
            // pointsOf lists a point once per block, so a failed insertion can only mean that an
            // earlier block used it too.
            EXPECT_TRUE(seen.insert(p).second) << "point " << p << " in two blocks";
        }
    }
}

TEST_F(BooleanTest, PiercedFaceBridgesItsHole) {
    addBox(a, {0, 0, 0}, {4, 4, 1});
    addBox(b, {1, 1, -1}, {3, 3, 2});
    const Outcome o = boolean({Part::AMinusB});
    ASSERT_TRUE(o.ok) << o.error;
    int pierced = 0;
    for (const Result::Polygon& p : o.result.polygons) {
        if (p.operand == 0 && (p.sourcePrim == 0 || p.sourcePrim == 1)) {
            // The outline has 4 corners and the square hole 4 more. One bridge joins them into a
            // single loop and visits both its ends a second time, which makes 4 + 4 + 2 = 10.
            EXPECT_EQ(p.cornerCount, 10);
            ++pierced;
        }
    }
    EXPECT_EQ(pierced, 2);
    EXPECT_NEAR(volume(o.result, 0), 12, 1e-9);
    // The bridge is walked once each way inside the same polygon, so the two directions pair up
    // and the block still counts as closed.
    EXPECT_TRUE(closedBlock(o.result, 0));
}

// B removes the middle third of a 3 by 1 by 1 bar and leaves two unit cubes. Pieces of one face
// stay separate polygons that share a sourcePrim.
TEST_F(BooleanTest, CutIntoTwoPiecesGivesTwoPolygonsOfOneSource) {
    addBox(a, {0, 0, 0}, {3, 1, 1});
    addBox(b, {1, -1, -1}, {2, 2, 2});
    const Outcome o = boolean({Part::AMinusB});
    ASSERT_TRUE(o.ok) << o.error;
    std::map<int, int> piecesOfA;
    for (const Result::Polygon& p : o.result.polygons) {
        if (p.operand == 0) {
            ++piecesOfA[p.sourcePrim];
        }
    }
    // Four long sides split in two; the end caps stay whole.
    const std::map<int, int> expected{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 1}};
    EXPECT_EQ(piecesOfA, expected);
    EXPECT_NEAR(volume(o.result, 0), 2, 1e-9);
}

TEST_F(BooleanTest, ModesZeroAndOne) {
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1, 1}, {3, 3, 3});
    // Mode 0: every triangle its own polygon; the uncut faces come back as two triangles each.
    const Outcome zero = boolean({Part::AMinusB}, 0);
    ASSERT_TRUE(zero.ok) << zero.error;
    std::map<int, int> trianglesOfA;
    for (const Result::Polygon& p : zero.result.polygons) {
        EXPECT_EQ(p.cornerCount, 3);
        if (p.operand == 0) {
            ++trianglesOfA[p.sourcePrim];
        }
    }
    // Faces 0, 2 and 5 of A (z = 0, y = 0, x = 0) are not cut.
    for (int face : {0, 2, 5}) {
        // A face missing from the map reads as 0 here, so a lost face fails the check as well.
        EXPECT_EQ(trianglesOfA[face], 2) << face;
    }
    // Mode 1: uncut faces whole from their first vertex, cut faces as triangles.
    const Outcome one = boolean({Part::AMinusB}, 1);
    ASSERT_TRUE(one.ok) << one.error;
    for (const Result::Polygon& p : one.result.polygons) {
        const bool uncut = p.operand == 0 && (p.sourcePrim == 0 || p.sourcePrim == 2 || p.sourcePrim == 5);
        // B contributes only parts of its faces at x = 1, y = 1 and z = 1. A cuts all three, so
        // each polygon from B must be a triangle.
        EXPECT_EQ(p.cornerCount, uncut ? 4 : 3);
        if (uncut) {
            const Result::Corner& first = one.result.corners[static_cast<size_t>(p.firstCorner)];
            EXPECT_EQ(first.sources.index[0], a.primitiveInfo(p.sourcePrim).start);
        }
    }
}

TEST_F(BooleanTest, InlineSeamPointsOnAndOff) {
    // B's face y = 1.5 crosses A's face x = 2 along a line that cuts the
    // face's diagonal at (2, 1.5, 1.5), inside one polygon of each operand.
    addBox(a, {0, 0, 0}, {2, 2, 2});
    addBox(b, {1, 1.5, 0.5}, {3, 3, 3});
    auto cornersAt = [](const Result& r, V3 at) {
        int n = 0;
        for (const Result::Corner& c : r.corners) {
            const float* p = r.points[static_cast<size_t>(c.point)].position;
            // Exact comparison works because 1.5 and 2 have exact float and double forms; other
            // coordinates might need a tolerance.
            n += p[0] == at[0] && p[1] == at[1] && p[2] == at[2];
        }
        return n;
    };
    const V3 inline_ = {2, 1.5, 1.5};
    const Outcome on = boolean({Part::AMinusB}, 2, false, true);
    const Outcome off = boolean({Part::AMinusB}, 2, false, false);
    ASSERT_TRUE(on.ok && off.ok);
    // With removal on, no corner may use the inline point; with removal off it has to be there,
    // which proves that the case really produces one.
    EXPECT_EQ(cornersAt(on.result, inline_), 0);
    EXPECT_GT(cornersAt(off.result, inline_), 0);
    for (const auto& [from, to] : on.result.seams) {
        for (int p : {from, to}) {
            const float* x = on.result.points[static_cast<size_t>(p)].position;
            // Seams must not refer to the dropped point either, or they would run through a point
            // that no polygon has.
            EXPECT_FALSE(x[0] == 2 && x[1] == 1.5f && x[2] == 1.5f);
        }
    }
    EXPECT_NEAR(volume(on.result, 0), volume(off.result, 0), 1e-9);
    // The overlap spans 1 in x (1 to 2), 0.5 in y (1.5 to 2) and 1.5 in z (0.5 to 2), so 8 - 0.75
    // = 7.25 is left.
    EXPECT_NEAR(volume(off.result, 0), 8 - 1 * 0.5 * 1.5, 1e-9);
    // Off: A's crossed face x = 2 (face 4) comes back per source triangle.
    int pieces = 0;
    for (const Result::Polygon& p : off.result.polygons) {
        pieces += p.operand == 0 && p.sourcePrim == 4;
    }
    EXPECT_EQ(pieces, 2);
    // Mode 1 does not look at the flag.
    const Outcome oneOn = boolean({Part::AMinusB}, 1, false, true);
    const Outcome oneOff = boolean({Part::AMinusB}, 1, false, false);
    ASSERT_EQ(oneOn.result.polygons.size(), oneOff.result.polygons.size());
    for (size_t i = 0; i < oneOn.result.polygons.size(); ++i) {
        EXPECT_EQ(oneOn.result.polygons[i].cornerCount, oneOff.result.polygons[i].cornerCount);
        EXPECT_EQ(oneOn.result.polygons[i].sourcePrim, oneOff.result.polygons[i].sourcePrim);
    }
}

// When both operands are broken the message names A, so the outcome does not depend on which one
// happens to fail first in time.
TEST_F(BooleanTest, OperandFailuresReportTheFirstFailingOperand) {
    struct Case {
        bool breakA;
        bool breakB;
        const char* message;
    };
    const Case cases[] = {
        {true, false, "Set A has non-finite positions."},
        {false, true, "Set B has non-finite positions."},
        {true, true, "Set A has non-finite positions."},
    };
    for (const Case& c : cases) {
        // The fixture lives through the whole loop, so both details are emptied and rebuilt to
        // remove the bad coordinate of the case before.
        a.clear();
        b.clear();
        addBox(a, {0, 0, 0}, {1, 1, 1});
        addBox(b, {0.5, 0, 0}, {1.5, 1, 1});
        if (c.breakA) {
            // One operand gets an infinity and the other a NaN, so both kinds of non-finite value
            // are covered.
            a.P()->setFromDouble(2, 0, INFINITY);
        }
        if (c.breakB) {
            b.P()->setFromDouble(5, 2, NAN);
        }
        const Outcome o = boolean({Part::Union});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(std::string(o.error.c_str()), c.message);
        EXPECT_TRUE(o.result.polygons.empty());
    }
}

TEST_F(BooleanTest, SelfIntersectingSolidIsRejected) {
    addBox(a, {0, 0, 0}, {1, 1, 1});
    addBox(b, {0, 0, 0}, {1, 1, 1});
    // Each box of B is closed on its own and every edge has its partner, so edge pairing alone
    // would accept B; it is the overlap from 0.5 to 1 that makes it unfit.
    addBox(b, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    const Outcome o = boolean({Part::Intersect});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(std::string(o.error.c_str()),
              "Set B is not a closed manifold surface. Only closed solids are supported.");
}

TEST_F(BooleanTest, NonManifoldPartFailsAfterThePartsBeforeIt) {
    // Boxes that share one edge: their union would hold that edge four times.
    addBox(a, {0, 0, 0}, {1, 1, 1});
    addBox(b, {1, 1, 0}, {2, 2, 1});
    // The order matters: A minus B can be built, the union fails, and the intersection after it
    // must add nothing.
    const Outcome o = boolean({Part::AMinusB, Part::Union, Part::Intersect});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(std::string(o.error.c_str()), "Boolean operation failed (Manifold error 2).");
    // A failed run keeps the finished blocks. The boxes share no volume, so the first part is A
    // unchanged, with six faces and volume 1; callers must look at the return value and not at
    // whether polygons exist.
    ASSERT_EQ(o.result.polygons.size(), 6u);
    for (const Result::Polygon& p : o.result.polygons) {
        EXPECT_EQ(p.partIndex, 0);
        EXPECT_EQ(p.operand, 0);
    }
    EXPECT_NEAR(volume(o.result, 0), 1, 1e-9);
}

}  // namespace
}  // namespace zv::geo::meshbool
