/*
 * Builds the backbone curve of a revolution from its settings and checks the matrices stored on
 * its points. The points sit at the origin of the revolution and differ by their transform
 * attribute, which turns a section about the axis, so the tests read matrix rows more than
 * positions. One detail is rebuilt several times within a test, and settings not changed in
 * between carry over.
 */
#include "geo/sweep/revolve_backbone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/strings_table.h"

namespace zv::geo::sweep {
namespace {

// Row r of point i's rotation.
math::Vec3d row(const Detail& d, int64_t i, int r) {
    // The nine numbers of the matrix are stored row after row, and row r is the image of basis
    // vector r, so row 0 tells where x goes.
    const Attribute* t = d.findAttribute(AttributeOwner::Point, "transform");
    return {t->getAsDouble(i, 3 * r), t->getAsDouble(i, 3 * r + 1), t->getAsDouble(i, 3 * r + 2)};
}

TEST(RevolveBackbone, PointsAndClosureByType) {
    StringsTable strings;
    Detail d(&strings);
    // Five divisions need 5 points when the circle closes on itself and 6 when an arc keeps both
    // ends. The closed arc has those 6 and one more on the axis, which closes the outline through
    // the centre.
    const struct {
        int64_t type;
        int64_t points;
        bool closed;
    } cases[] = {{kRevolveClosed, 5, true}, {kRevolveOpenArc, 6, false}, {kRevolveClosedArc, 7, true}};
    for (const auto& c : cases) {
        RevolveSettings s;
        s.type = c.type;
        s.divisions = 5;
        s.origin = {1, 2, 3};
        buildRevolveBackbone(d, s);
        EXPECT_EQ(d.pointCount(), c.points) << c.type;
        ASSERT_EQ(d.primitiveCount(), 1);
        EXPECT_EQ(d.primitiveInfo(0).closed, c.closed) << c.type;
        const Attribute* pivot = d.findAttribute(AttributeOwner::Point, "pivot");
        ASSERT_NE(pivot, nullptr);
        EXPECT_EQ(pivot->storage, Storage::Double);
        EXPECT_EQ(pivot->getAsDouble(c.points - 1, 2), 3);
        EXPECT_EQ(d.P()->getAsDouble(0, 1), 2);
    }
}

TEST(RevolveBackbone, TurnsAboutTheUnitAxis) {
    StringsTable strings;
    Detail d(&strings);
    RevolveSettings s;
    s.type = kRevolveClosedArc;
    s.divisions = 4;
    s.axis = {0, 2, 0};
    s.startAngle = 0;
    s.endAngle = 90;
    buildRevolveBackbone(d, s);
    // The first point lies on the axis: the projection onto it.
    EXPECT_EQ(row(d, 0, 0), (math::Vec3d{0, 0, 0}));
    // The axis is given with length 2, yet y maps to itself. Without scaling it to unit length,
    // the projection would stretch y by 4.
    EXPECT_EQ(row(d, 0, 1), (math::Vec3d{0, 1, 0}));
    // The last turns x by 90 degrees about +y.
    const math::Vec3d x = row(d, 5, 0);
    EXPECT_NEAR(x.x, 0, 1e-12);
    EXPECT_NEAR(x.z, -1, 1e-12);

    s.axis = {0, 0, 0};
    s.type = kRevolveOpenArc;
    buildRevolveBackbone(d, s);
    EXPECT_EQ(row(d, 1, 0), (math::Vec3d{0, 0, 0}));
    // Four divisions of 90 degrees put point 1 at 22.5 degrees, or pi / 8. The open arc has no
    // leading point on the axis, so index 1 is one step in, not the start of the arc.
    EXPECT_DOUBLE_EQ(row(d, 1, 2).z, std::cos(std::numbers::pi / 8));

    s.axis = {0, 1, 0};
    s.stretch = true;
    // Half a step is 11.25 degrees, whose cosine is about 0.981, so the full stretch would be
    // about 1.02. The limit holds it at 1.01 across the axis, and lengths along the axis stay as
    // they are.
    s.maxStretch = 1.01;
    buildRevolveBackbone(d, s);
    // Half a step's cosine is below 1 / 1.01: the turn is divided by the latter.
    EXPECT_EQ(row(d, 0, 1).y, 1);
    EXPECT_DOUBLE_EQ(row(d, 0, 0).x, 1.01);
}

}  // namespace
}  // namespace zv::geo::sweep
