/*
 * Runs steps of the path deform under a stop request, one table entry per step. A stop asked for
 * at once must interrupt the step, and a stop that does not come must leave the same digest as a
 * run without one. A step works on a fresh scratch, prepares its input and returns a digest of
 * what it wrote. Preparation runs without the stop, so that the interruption comes from the step
 * named.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/pathdeform/path_copies.h"
#include "geo/pathdeform/path_deform_scratch.h"
#include "geo/pathdeform/path_end_clip.h"
#include "geo/pathdeform/path_pieces.h"
#include "geo/pathdeform/path_rigid.h"
#include "geo/pathdeform/path_soften.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"
#include "support/values_digest.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;
using geo::AttributeOwner;

template <class Values>
uint64_t digestOfValues(const Values& values) {
    return test::ValuesDigest().addAll(values).value();
}

// A working geometry of 150 x 150 quads, all selected, with a point and a
// primitive attribute "name" of 1,000 values each.
class PathStopsTest : public testing::Test {
protected:
    // The point attribute is "name" and the primitive one "part", so a step picks the owner by the
    // name it passes. Elements with consecutive numbers have different values and those 1,000
    // apart share one, which scatters a piece over the grid. Coordinates are captured last, from
    // the finished points.
    std::unique_ptr<pd::PathDeformScratch> scratch() {
        auto s = std::make_unique<pd::PathDeformScratch>(&strings);
        geo::generators::GridShape shape;
        shape.rows = 150;
        shape.cols = 150;
        geo::generators::buildGrid(s->workGeo, shape, nullptr);
        geo::Detail& d = s->workGeo;
        geo::Attribute* point =
            d.addAttribute(AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            point->setFromDouble(p, 0, static_cast<double>(p % 1000));
        }
        geo::Attribute* prim =
            d.addAttribute(AttributeOwner::Primitive, "part", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            prim->setFromDouble(p, 0, static_cast<double>(p % 1000));
        }
        s->pointGroup.resize(d.pointCount());
        s->pointGroup.setRange(0, d.pointCount(), true);
        s->primGroup.resize(d.primitiveCount());
        s->primGroup.setRange(0, d.primitiveCount(), true);
        pd::captureCoordinates(*s);
        return s;
    }

    // Two curves for the one piece, from x 0 along +X.
    static void twoCurves(pd::PathDeformScratch& s) {
        // ASSERT_TRUE returns from this function, not from the test, and needs it to return void.
        // The pieces and the curves' keys must be there before matchPieceCurves pairs them.
        ASSERT_TRUE(pd::assignPieces(s, false, "", true));
        s.curves.resize(2);
        for (pd::PathCurve& c : s.curves) {
            c.piece = pd::kWholePiece;
            c.startTangent = {1, 0, 0};
            c.endPos = {10, 0, 0};
            c.endTangent = {1, 0, 0};
        }
        pd::matchPieceCurves(s, false);
    }

    StringsTable strings;
    geo::PatternScratch patterns;
};

struct StopStep {
    const char* what;
    // The digest of what the step made.
    std::function<uint64_t(pd::PathDeformScratch& s, const CookStop& stop)> run;
};

TEST_F(PathStopsTest, EachStepStopsAndANeverStopChangesNothing) {
    // Returns the mask of grouped points, which the softening step needs as its seeds. It checks
    // with EXPECT_TRUE because ASSERT_TRUE cannot be used where a value is returned.
    const auto rigidGroup = [this](pd::PathDeformScratch& s, const CookStop& stop) {
        TrackedVector<uint8_t> inGroup;
        TrackedString error;
        EXPECT_TRUE(pd::rigidByGroup(s, "0-5000", 0, &error, &patterns, inGroup, stop)) << error;
        return inGroup;
    };
    const StopStep steps[] = {
        {"pieces of a point attribute",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             EXPECT_TRUE(pd::assignPieces(s, true, "name", true, stop));
             return digestOfValues(s.pointPiece);
         }},
        {"pieces of a primitive attribute",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             EXPECT_TRUE(pd::assignPieces(s, true, "part", true, stop));
             return digestOfValues(s.pointPiece);
         }},
        {"piece bounds",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             // Assigned without the stop: given one, this call could take the interruption and
             // measurePieces would go unchecked.
             EXPECT_TRUE(pd::assignPieces(s, true, "name", true));
             pd::measurePieces(s, stop);
             test::ValuesDigest digest;
             for (size_t k = 0; k < s.pieceMin.size(); ++k) {
                 for (int c = 0; c < 3; ++c) {
                     digest.add(s.pieceMin[k][c]).add(s.pieceMax[k][c]);
                 }
             }
             return digest.addAll(s.pieceFirstPoint).value();
         }},
        {"rigid group",
         [&](pd::PathDeformScratch& s, const CookStop& stop) {
             rigidGroup(s, stop);
             return digestOfValues(s.captureZ);
         }},
        {"rigid piece attribute",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             EXPECT_TRUE(pd::rigidByPieceAttribute(s, "part", stop));
             return digestOfValues(s.captureZ);
         }},
        {"softening",
         [&](pd::PathDeformScratch& s, const CookStop& stop) {
             // The group runs without the stop and leaves its means in captureZ, which
             // softenStretch then spreads, so the digest depends on both.
             const TrackedVector<uint8_t> inGroup = rigidGroup(s, CookStop());
             pd::softenStretch(s, s.workGeo, inGroup, 0.2f, nullptr, stop);
             return digestOfValues(s.captureZ);
         }},
        {"copies",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             twoCurves(s);
             const pd::CopyCounts counts = pd::countCopies(s, stop);
             geo::Detail out(s.workGeo.strings());
             pd::buildCopies(s, out, true, stop);
             // The digest takes in the counts and the curve of each point as well as the geometry,
             // so a difference in one of them shows too.
             return test::ValuesDigest()
                 .add(test::digestOf(out))
                 .addAll(s.pointCurve)
                 .add(counts.points)
                 .add(counts.vertices)
                 .value();
         }},
        {"end clips",
         [](pd::PathDeformScratch& s, const CookStop& stop) {
             twoCurves(s);
             geo::Detail out(s.workGeo.strings());
             pd::buildCopies(s, out, false);
             // The flags are per point of out, not of workGeo, because the clip works on the built
             // geometry. Points at negative x, ahead of the curves' start, are marked; after stays
             // zero, so no point counts as past the end.
             std::vector<uint8_t> before(static_cast<size_t>(out.pointCount()));
             for (int64_t p = 0; p < out.pointCount(); ++p) {
                 before[p] = out.P()->getAsDouble(p, 0) < 0 ? 1 : 0;
             }
             const std::vector<uint8_t> after(before.size(), 0);
             pd::clipCurveEnds(s, out, before.data(), after.data(), true, false, stop);
             return test::digestOf(out);
         }},
    };
    for (const StopStep& step : steps) {
        SCOPED_TRACE(step.what);
        // No polls are granted, so a step that does not poll on this geometry fails here.
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { step.run(*scratch(), asked.stop()); }));
        // 1 << 30 is meant to exceed the polls a step makes. Both runs get their own scratch
        // because a step changes the one it is given.
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(step.run(*scratch(), never.stop()), step.run(*scratch(), CookStop()));
    }
}

}  // namespace
}  // namespace zv
