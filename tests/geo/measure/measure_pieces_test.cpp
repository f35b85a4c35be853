/*
 * Checks how measured values are gathered over the whole geometry or over pieces named by a class
 * attribute, and how the bounds of a value range are derived. The gathering tests build a mesh,
 * choose a domain, call addClass where pieces are wanted and then run(). Every element of a piece
 * is expected to hold the piece's total, so checking one or two of its elements is enough. The
 * range test needs no geometry and calls rangeBounds directly on a sorted list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geo/measure/measure_range.h"
#include "geo/measure/measure_test_support.h"

namespace zv::measure_test {
namespace {

using MeasurePieces = MeasureTest;

// Two separate unit squares side by side and a triangle of area 0.5.
void buildThree(MeasureTest& t) {
    // Points 0 to 3 and 4 to 7 belong to the squares and 8 to 10 to the triangle. No point is
    // shared, so each primitive is a connected piece of its own.
    t.build({{0, 0, 0},
             {1, 0, 0},
             {1, 1, 0},
             {0, 1, 0},
             {2, 0, 0},
             {3, 0, 0},
             {3, 1, 0},
             {2, 1, 0},
             {5, 0, 0},
             {6, 0, 0},
             {5, 1, 0}},
            {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}, {{8, 9, 10}}});
}

// Stores one class per element, in element order, and also points settings.pieceAttrib at the
// attribute, so a test needs no further setup to use it. The storage type is a parameter because
// float classes are treated differently.
void addClass(MeasureTest& t, geo::AttributeOwner owner, geo::Storage storage,
              const std::vector<int>& classes) {
    geo::Attribute* a = t.detail.addAttribute(owner, "class", storage, 1, 0, nullptr);
    for (size_t e = 0; e < classes.size(); ++e) {
        a->setFromDouble(static_cast<int64_t>(e), 0, classes[e]);
    }
    t.settings.pieceAttrib = TrackedString("class");
}

TEST_F(MeasurePieces, ThroughoutGivesEveryMeasuredElementTheSum) {
    buildThree(*this);
    settings.domain = gm::kThroughout;
    run();
    for (int64_t r = 0; r < 3; ++r) {
        // 1 + 1 + 0.5, the areas of all three primitives. Measured on points the shares add up to
        // the same total.
        expectValue(r, {2.5});
    }
    settings.points = true;
    run();
    expectValue(0, {2.5});
    expectValue(10, {2.5});
}

TEST_F(MeasurePieces, PerPieceSumsEqualPointClassesWithoutRefining) {
    buildThree(*this);
    settings.points = true;
    settings.domain = gm::kPerPiece;
    settings.refine = false;
    // Class 1 holds the first square and one triangle point.
    addClass(*this, geo::AttributeOwner::Point, geo::Storage::Int64, {1, 1, 1, 1, 2, 2, 2, 2, 1, 3, 3});
    run();
    // Each triangle point holds a third of 0.5. Class 1 gets the square and one such share, 1 + 1
    // / 6, and class 3 the other two, 1 / 3.
    const double triangleShare = 0.5 / 3;
    expectValue(0, {1 + triangleShare});
    expectValue(8, {1 + triangleShare});
    expectValue(4, {1});
    expectValue(9, {2 * triangleShare});
}

TEST_F(MeasurePieces, RefinedPiecesFollowConnectivity) {
    buildThree(*this);
    settings.points = true;
    settings.domain = gm::kPerPiece;
    // All points have the same class, so only connectivity can separate the pieces.
    addClass(*this, geo::AttributeOwner::Point, geo::Storage::Int, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    run();
    expectValue(0, {1});
    expectValue(5, {1});
    expectValue(9, {0.5});

    settings.points = false;
    addClass(*this, geo::AttributeOwner::Primitive, geo::Storage::Int, {4, 4, 4});
    run();
    // No primitive shares an edge with another.
    expectValue(0, {1});
    expectValue(2, {0.5});

    // Two quads that share an edge join when their classes match.
    buildGrid(2, 1);
    // Two unit quads with one class form a piece of area 2. With classes 4 and 5 below, the shared
    // edge no longer joins them.
    addClass(*this, geo::AttributeOwner::Primitive, geo::Storage::Int, {4, 4});
    run();
    expectValue(0, {2});
    expectValue(1, {2});
    addClass(*this, geo::AttributeOwner::Primitive, geo::Storage::Int, {4, 5});
    run();
    expectValue(0, {1});
    expectValue(1, {1});
}

TEST_F(MeasurePieces, PrimitivePiecesWithoutRefiningAreThroughout) {
    buildThree(*this);
    settings.domain = gm::kPerPiece;
    settings.refine = false;
    // The three classes differ, yet each primitive gets the total of 2.5: without refining,
    // classes on primitives do not divide the geometry.
    addClass(*this, geo::AttributeOwner::Primitive, geo::Storage::Int, {1, 2, 3});
    run();
    expectValue(0, {2.5});
    expectValue(2, {2.5});
}

TEST_F(MeasurePieces, FloatOrMissingPieceAttributeMeasuresPerElement) {
    buildThree(*this);
    settings.domain = gm::kPerPiece;
    settings.pieceAttrib = TrackedString("missing");
    run();
    expectValue(0, {1});
    expectValue(2, {0.5});
    // All classes are equal here, so float values taken as pieces could give a sum larger than the
    // triangle's own 0.5.
    addClass(*this, geo::AttributeOwner::Primitive, geo::Storage::Float, {1, 1, 1});
    run();
    expectValue(2, {0.5});
}

TEST_F(MeasurePieces, PiecePerimeterCountsOnlyItsOuterEdges) {
    buildGrid(2, 1);
    settings.measure = gm::kPerimeter;
    settings.domain = gm::kThroughout;
    run();
    // The two quads have perimeters of 4 each. Their shared edge of length 1 drops out of both: 8
    // - 2 = 6.
    expectValue(0, {6});
    expectValue(1, {6});
}

TEST_F(MeasurePieces, OpenPolylineInteriorPointsGetTheirTurningAngle) {
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {{{0, 1, 2, 3}, false}});
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kGaussian;
    settings.points = true;
    settings.useTotal = true;
    settings.totalName = TrackedString("total");
    run();
    // The line goes straight on at point 1 and turns by a right angle at point 2. The total is
    // also pi / 2, so the two end points add nothing to it.
    expectValue(1, {0});
    expectValue(2, {std::numbers::pi / 2});
    EXPECT_NEAR(detail.findAttribute(geo::AttributeOwner::Detail, "total")->getAsDouble(0, 0),
                std::numbers::pi / 2, 1e-6);
}

TEST(MeasureRange, MedianAndMadOfOneTwoThreeFour) {
    // rangeBounds is given the values in ascending order, and the median is picked by position.
    // The distances from 3 are 2, 1, 0 and 1; sorted as 0, 1, 1, 2, their upper middle is 1.
    const TrackedVector<double> sorted{1, 2, 3, 4};
    geo::measure::Settings s;
    s.width = 2;
    s.centerType = geo::measure::kCenterMedian;
    s.widthScale = geo::measure::kWidthMad;
    // Median 3 (the upper middle), MAD 1: 3 -/+ 2 x 1 / 2.
    geo::measure::RangeBounds b = geo::measure::rangeBounds(sorted, s);
    EXPECT_DOUBLE_EQ(b.lower, 2);
    EXPECT_DOUBLE_EQ(b.upper, 4);

    s.centerType = geo::measure::kCenterMean;
    s.widthScale = geo::measure::kWidthSd;
    b = geo::measure::rangeBounds(sorted, s);
    // The variance divides by 4, the number of values, and not by 3: (2.25 + 0.25 + 0.25 + 2.25) /
    // 4 = 1.25. Half of the width 2 leaves one deviation on each side.
    EXPECT_DOUBLE_EQ(b.lower, 2.5 - std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(b.upper, 2.5 + std::sqrt(1.25));

    s.useMax = true;
    s.rangeMax = 3;
    s.centerType = geo::measure::kCenterFixed;
    s.fixedCenter = 0;
    s.widthScale = geo::measure::kWidthUnit;
    b = geo::measure::rangeBounds(sorted, s);
    // The fixed centre 0 and a scale of 1 give 0 -/+ 2 x 1 / 2, whatever the values are. The
    // maximum of 3 does not move these bounds.
    EXPECT_DOUBLE_EQ(b.lower, -1);
    EXPECT_DOUBLE_EQ(b.upper, 1);
}

}  // namespace
}  // namespace zv::measure_test
