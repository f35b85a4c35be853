/*
 * Checks area, perimeter, centroid and volume on small shapes, per primitive and shared out to
 * points. The fixture keeps detail, settings and sources between calls, so a test can build once
 * and run() again with one setting changed. Point results follow the fan of triangles from a
 * polygon's first vertex, each triangle giving a third of its area to each corner.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geo/measure/measure_test_support.h"

namespace zv::measure_test {
namespace {

using MeasureShapes = MeasureTest;

TEST_F(MeasureShapes, UnitSquareAreaPerimeterAndCentroid) {
    buildSquare();
    const struct {
        int32_t measure;
        std::vector<double> expected;
    } cases[] = {
        {gm::kArea, {1}},
        {gm::kPerimeter, {4}},
        {gm::kCentroid, {0.5, 0.5, 0}},
    };
    for (const auto& c : cases) {
        settings.measure = c.measure;
        run();
        // Names the measure in any failure reported by the check below, since all cases share that
        // line.
        SCOPED_TRACE(c.measure);
        expectValue(0, c.expected);
    }
}

TEST_F(MeasureShapes, SquarePointSharesFollowTheFanTriangles) {
    buildSquare();
    settings.points = true;
    run();
    // The first vertex and the opposite corner lie in both fan triangles.
    expectValue(0, {1.0 / 3});
    expectValue(1, {1.0 / 6});
    expectValue(2, {1.0 / 3});
    expectValue(3, {1.0 / 6});
    EXPECT_NEAR(sum(), 1, 1e-6);
}

TEST_F(MeasureShapes, CubeVolumeIsPlusOneAndMinusOneReversed) {
    normals_test::buildCube(detail);
    settings.measure = gm::kVolume;
    run();
    EXPECT_NEAR(sum(), 1, 1e-6);

    settings.points = true;
    run();
    EXPECT_NEAR(sum(), 1, 1e-6);

    // The same unit cube with each face wound the other way. Volume is signed, so its sum changes
    // from 1 to -1.
    normals_test::build(
        detail, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{{3, 2, 1, 0}}, {{5, 6, 7, 4}}, {{1, 5, 4, 0}}, {{7, 6, 2, 3}}, {{4, 7, 3, 0}}, {{2, 6, 5, 1}}});
    settings.points = false;
    run();
    EXPECT_NEAR(sum(), -1, 1e-6);
}

TEST_F(MeasureShapes, OpenAndShortPrimitivesHaveLengthsButNoArea) {
    build({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}}, {{{0, 1, 2}, false}, {{1}, true}, {{1, 2}, true}});
    settings.measure = gm::kPerimeter;
    run();
    // The open line measures 3 + 4 without a closing edge. The closed pair of points goes there
    // and back, 4 + 4, and a single point has no length.
    expectValue(0, {7});
    expectValue(1, {0});
    expectValue(2, {8});

    settings.measure = gm::kArea;
    run();
    expectValue(0, {0});
    settings.points = true;
    run();
    // A point on no valid polygon has no area.
    expectValue(3, {0});
}

TEST_F(MeasureShapes, PointOccurringTwiceCountsEveryIncidence) {
    // A closed quad that visits point 0 twice: triangles (0, 1, 2), (0, 2, 0).
    build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2, 0}}});
    settings.points = true;
    run();
    // Triangle (0, 2, 0) has no area, so its shares are zero and the 0.5 of the other is split
    // evenly among three points.
    expectValue(0, {0.5 / 3});
    expectValue(1, {0.5 / 3});
    expectValue(2, {0.5 / 3});
}

TEST_F(MeasureShapes, PointSelectionGrowsToThePrimitivesItTouches) {
    buildGrid(2, 1);
    settings.points = true;
    geo::ElementGroup group(nullptr, {}, geo::AttributeOwner::Point, 6, false, true);
    group.add(0);
    // sources keeps only the address, so the group must live until run() has returned.
    sources.selection = &group;
    run();
    // Points 0, 1, 4 and 3 form the first quadrilateral; 2 and 5 stay 0.
    expectValue(1, {1.0 / 6});
    expectValue(4, {1.0 / 3});
    expectValue(2, {0});
    expectValue(5, {0});
    // One of the two unit quads is measured in full, although only point 0 was selected.
    EXPECT_NEAR(sum(), 1, 1e-6);
}

TEST_F(MeasureShapes, EmptyGeometryStillGetsItsAttribute) {
    settings.useTotal = true;
    settings.totalName = TrackedString("total");
    // Nothing was built, so there are no elements to measure. The result attribute and the total
    // must still be created, the total with the value 0.
    run();
    const geo::Attribute* a = detail.findAttribute(geo::AttributeOwner::Primitive, "m");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 1);
    const geo::Attribute* total = detail.findAttribute(geo::AttributeOwner::Detail, "total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->getAsDouble(0, 0), 0);
}

}  // namespace
}  // namespace zv::measure_test
