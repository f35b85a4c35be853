/*
 * Checks how a running number over all copied elements is mapped to its copy, its place in that
 * copy and its source element, and that the building of pieces and vertex lists obeys a stop
 * request. The walk tests run on a small layout filled in by hand, whose pieces leave some copies
 * empty. The stop tests run each building step on a large grid, once interrupted at the first look
 * and then with and without a stop that does not fire, and compare digests of the lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/strings_table.h"
#include "geo/copy/copy_layout.h"
#include "geo/copy/copy_points_layout.h"
#include "geo/copy/copy_points_pieces.h"
#include "geo/copy/copy_xform_scratch.h"
#include "geo/generators/grid.h"
#include "support/stop_requests.h"
#include "support/values_digest.h"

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
        // Offsets are running totals with one entry more than there are copies. Copy c owns the
        // elements from entry c up to entry c + 1, so equal neighbours mark an empty copy: copy 1
        // has no primitives because entries 1 and 2 are both 2.
        s.primOffsets = {0, 2, 2, 4, 4};
        s.pointOffsets = {0, 0, 1, 1, 2};
        l.scratch = &s;
        l.hasPieces = true;
        l.nCopies = 4;
    }

    // The layout points into this scratch, so the two must live equally long.
    CopyScratch s;
    CopyLayout l;
};

TEST_F(CopyWalkTest, SkipsCopiesWithoutElementsOfTheClass) {
    struct Step {
        int64_t copy, local;
        int32_t source;
    };
    const std::vector<Step> prims = {{0, 0, 4}, {0, 1, 7}, {2, 0, 4}, {2, 1, 7}};
    // The second argument selects the element class, 2 for primitives and 1 for points. The third
    // is the running number to start from.
    CopyWalk walk(l, 2, 0);
    for (const Step& step : prims) {
        EXPECT_EQ(walk.copy(), step.copy);
        EXPECT_EQ(walk.local(), step.local);
        EXPECT_EQ(walk.source(), step.source);
        walk.next();
    }
    // Started inside: element 2 lies in copy 2, not in the empty copy 1.
    EXPECT_EQ(CopyWalk(l, 2, 2).copy(), 2);
    // Copy 0 has no points, so even the very first point belongs to copy 1.
    EXPECT_EQ(CopyWalk(l, 1, 0).copy(), 1);
    CopyWalk points(l, 1, 0);
    points.next();
    EXPECT_EQ(points.copy(), 3);
    EXPECT_EQ(points.source(), 9);
}

TEST_F(CopyWalkTest, WithoutPiecesDivides) {
    l.hasPieces = false;
    l.perCopy[2] = 2;
    // With two primitives per copy, element 3 is in copy 3 / 2 = 1 at place 3 % 2 = 1. The source
    // still comes from the list of piece 0, here its second entry, 7.
    CopyWalk walk(l, 2, 3);
    EXPECT_EQ(walk.copy(), 1);
    EXPECT_EQ(walk.local(), 1);
    EXPECT_EQ(walk.source(), 7);
    walk.next();
    EXPECT_EQ(walk.copy(), 2);
    EXPECT_EQ(walk.source(), 4);
    EXPECT_EQ(l.firstOf(2, 3), 6);
}

// A source of 150 x 150 quads whose primitives carry a "piece" of their
// number modulo 7, and 30,000 target points with a "piece" of theirs.
class CopyPiecesTest : public testing::Test {
protected:
    void SetUp() override {
        generators::GridShape shape;
        shape.rows = 150;
        shape.cols = 150;
        generators::buildGrid(source, shape, nullptr);
        Attribute* piece =
            source.addAttribute(AttributeOwner::Primitive, "piece", Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < source.primitiveCount(); ++p) {
            piece->setFromDouble(p, 0, static_cast<double>(p % 7));
        }
        target.setPointCount(30000);
        Attribute* wanted = target.addAttribute(AttributeOwner::Point, "piece", Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < target.pointCount(); ++p) {
            // The targets ask for 0 to 10 while the source offers only 0 to 6, so some copies want
            // a piece that no primitive belongs to.
            wanted->setFromDouble(p, 0, static_cast<double>(p % 11));
        }
    }

    static uint64_t piecesDigest(const CopyScratch& s) {
        test::ValuesDigest digest;
        digest.addAll(s.copyTargets).addAll(s.copyPieces);
        for (const CopyPiece& p : s.pieces) {
            digest.addAll(p.points)
                .addAll(p.prims)
                .addAll(p.vertices)
                .addAll(p.vertexPoint)
                .addAll(p.primStart);
        }
        return digest.value();
    }

    StringsTable strings;
    Detail source{&strings};
    Detail target{&strings};
};

TEST_F(CopyPiecesTest, EachStepStopsAndANeverStopChangesNothing) {
    const struct {
        const char* what;
        std::function<uint64_t(const CookStop& stop)> run;
    } steps[] = {
        {"pieces by a shared attribute",
         [&](const CookStop& stop) {
             // Each run starts from its own scratch, so lists left half built by an interrupted
             // run cannot reach the next digest.
             CopyScratch s;
             for (int32_t t = 0; t < target.pointCount(); ++t) {
                 s.copyTargets.push_back(t);
             }
             buildPieces(source, target, "piece", false, s, stop);
             return piecesDigest(s);
         }},
        {"vertex lists of the pieces",
         [&](const CookStop& stop) {
             CopyScratch s;
             // The single piece is built without a stop, so an interruption can only come from
             // expandPieces.
             buildOnePiece(source, false, 2, s);
             expandPieces(source, s, stop);
             return piecesDigest(s);
         }},
        {"vertex lists of the copies",
         [&](const CookStop& stop) {
             CopyXformScratch s;
             buildCopyLists(source, false, s, stop);
             return test::ValuesDigest().addAll(s.vertices).addAll(s.vertexPoint).addAll(s.primStart).value();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Zero polls means the first look already asks to stop. A step that never looks would run
        // to its end and fail here.
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { step.run(asked.stop()); }));
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(step.run(never.stop()), step.run(CookStop()));
    }
}

}  // namespace
}  // namespace zv::geo::copy
