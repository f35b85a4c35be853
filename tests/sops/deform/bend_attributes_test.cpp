/*
 * Cooks a Bend node on small inputs and checks what happens to the normals and vectors stored with
 * the points. The fixture wires one source into input 0; a test edits that source's geometry in
 * place, sets parameters, cooks through cookFailure and reads the result from out(). Input and
 * output stay readable side by side, so tests sort elements by where they lay before the bend.
 * With the default origin and direction, the capture region starts at the origin and runs along
 * +Z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/box.h"
#include "geo/generators/grid.h"
#include "geo/normals/normals.h"
#include "sops/deform/bend.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// Reads components 0 to 2, so the attribute needs at least three; i counts elements of the
// attribute's own owner, points or vertices.
math::Vec3<double> vectorAt(const geo::Attribute& a, int64_t i) {
    return {a.getAsDouble(i, 0), a.getAsDouble(i, 1), a.getAsDouble(i, 2)};
}

class BendAttributesTest : public testing::Test {
protected:
    // A failed ASSERT here ends the set-up and gtest skips the test body, so no test runs on an
    // unconnected node.
    void SetUp() override {
        ASSERT_TRUE(bend.connect(0, &source, 0));
        setParm(bend, "length", 0, 1);
    }
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *bend.outputGeo(0); }

    // Stands first because both nodes take its address: members are destroyed in reverse order, so
    // the table outlives them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Bend bend{1, TrackedString("bend1"), &strings, 0};
};

// A box from z = -2 to 2 with outward vertex normals, bent 90 degrees over
// z in [0, 1]: beyond the region its normals turn by the bend, behind it
// they stay.
TEST_F(BendAttributesTest, NormalsFollowTheBend) {
    geo::generators::BoxShape shape;
    shape.size = {1, 1, 4};
    shape.scale = 1;
    shape.addVertexNormals = true;
    geo::generators::BoxBuilder().build(input(), shape, nullptr);
    const geo::Attribute* before = input().findAttribute(geo::AttributeOwner::Vertex, "N");
    ASSERT_NE(before, nullptr);
    setParm(bend, "bend", 0, 90);
    ASSERT_EQ(cookFailure(bend), "no failure");
    const geo::Attribute* after = out().findAttribute(geo::AttributeOwner::Vertex, "N");
    ASSERT_NE(after, nullptr);
    int beyond = 0;
    int behind = 0;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        // Normals sit on vertices but the region test needs a position, so go from the vertex to
        // its point. The input position decides the side, since the bend has already moved the
        // output one.
        const int64_t p = out().vertexPoint.get(v, 0);
        const math::Vec3<double> n = vectorAt(*before, v);
        const math::Vec3<double> got = vectorAt(*after, v);
        if (sop_test::position(input(), p).z > 1) {
            // A quarter turn that takes +Z to +Y.
            sop_test::expectNear(
                {static_cast<float>(got.x), static_cast<float>(got.y), static_cast<float>(got.z)},
                {n.x, n.z, -n.y}, 1e-5, "beyond");
            ++beyond;
        } else {
            // Compared exactly, without a tolerance: behind the region the normal must come
            // through unchanged.
            EXPECT_EQ(got, n) << v;
            ++behind;
        }
    }
    // Without these counts the loop would pass even if no vertex lay on one of the sides.
    EXPECT_GT(beyond, 0);
    EXPECT_GT(behind, 0);
}

// A taper stretches the cross-section: a normal across it keeps its length
// only with "vlength" on.
TEST_F(BendAttributesTest, PreserveNormalLength) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        source.setPoints({{1, 0, 0.5}, {0, 1, 0.5}, {0, 0, 0.6}});
        // Used as the value of N at each point. Its length is sqrt(2), not 1, so a result that is
        // merely normalized fails the "vlength" check.
        const double side[] = {1, 1, 0};
        geo::Attribute* n = input().addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3,
                                                 geo::kTypeInfoNormal, side);
        ASSERT_NE(n, nullptr);
        setParm(bend, "enabletaper", 0, 1);
        setParm(bend, "taper", 0, 2);
        // Menu value 1 is "x": x is stretched and y is not, which is what makes the normal change
        // direction.
        setParm(bend, "taperaxes", 0, 1);
        setParm(bend, "vlength", 0, keep);
        ASSERT_EQ(cookFailure(bend), "no failure");
        const geo::Attribute* got = out().findAttribute(geo::AttributeOwner::Point, "N");
        ASSERT_NE(got, nullptr);
        const double length = math::length(vectorAt(*got, 0));
        if (keep) {
            EXPECT_NEAR(length, std::sqrt(2.0), 1e-5);
        } else {
            EXPECT_GT(std::fabs(length - std::sqrt(2.0)), 1e-2);
        }
        // Stretched along x, the normal leans toward y.
        const math::Vec3<double> v = vectorAt(*got, 0);
        EXPECT_LT(std::fabs(v.x), std::fabs(v.y));
    }
}

// Only the points of the group deform, and only their vectors follow.
TEST_F(BendAttributesTest, AGroupLimitsTheAttributeTransform) {
    // The three points lie past the end of the region at z = 1, so a selected one takes the full
    // quarter turn.
    source.setPoints({{0, 0, 2}, {0, 0, 3}, {0, 1, 2}});
    const double forward[] = {0, 0, 1};
    input().addAttribute(geo::AttributeOwner::Point, "v", geo::Storage::Float, 3, geo::kTypeInfoVector,
                         forward);
    setParm(bend, "bend", 0, 90);
    // Type 3 reads the pattern as point numbers: 0 and 2 are selected, and point 1 between them
    // must keep its vector exactly.
    setParm(bend, "grouptype", 0, 3);
    setText(bend, "group", "0 2");
    ASSERT_EQ(cookFailure(bend), "no failure");
    const geo::Attribute* v = out().findAttribute(geo::AttributeOwner::Point, "v");
    ASSERT_NE(v, nullptr);
    sop_test::expectNear({static_cast<float>(v->getAsDouble(0, 0)), static_cast<float>(v->getAsDouble(0, 1)),
                          static_cast<float>(v->getAsDouble(0, 2))},
                         {0, 1, 0}, 1e-5, "turned");
    EXPECT_EQ(vectorAt(*v, 1), (math::Vec3<double>{0, 0, 1}));
}

// With a group, "updateaffectednmls" recomputes the point normals of the
// primitives around the deformed points and leaves the others.
TEST_F(BendAttributesTest, RecomputesTheNormalsAroundAGroup) {
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update);
        // Both passes share the fixture's source, so the grid, "N" and "top" of the first pass
        // have to go before they are built again.
        input().clear();
        geo::generators::GridShape shape;
        shape.rows = 3;
        shape.cols = 3;
        shape.size[0] = 2;
        shape.size[1] = 2;
        geo::generators::buildGrid(input(), shape, nullptr);
        const double up[] = {0, 1, 0};
        input().addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal,
                             up);
        geo::ElementGroup* top = input().addGroup(geo::AttributeOwner::Point, "top", false, false);
        for (int64_t i = 0; i < input().pointCount(); ++i) {
            // With rows at z = -1, 0 and 1, this picks the row at z = 1.
            if (sop_test::position(input(), i).z > 0.5f) {
                top->add(i);
            }
        }
        // Starts the region at z = -1 with length 2, so it spans the whole grid.
        setParm(bend, "origin", 2, -1);
        setParm(bend, "length", 0, 2);
        setParm(bend, "bend", 0, 90);
        setText(bend, "group", "top");
        setParm(bend, "updateaffectednmls", 0, update);
        ASSERT_EQ(cookFailure(bend), "no failure");
        TrackedVector<float> expected;
        geo::normals::NormalScratch scratch;
        // The reference comes from the bent output, weighted by angle, and is packed as three
        // floats per point, hence the index 3 * i + k below.
        geo::normals::computePointNormals(out(), geo::normals::kWeightAngle, expected, scratch);
        const geo::Attribute* n = out().findAttribute(geo::AttributeOwner::Point, "N");
        ASSERT_NE(n, nullptr);
        for (int64_t i = 0; i < out().pointCount(); ++i) {
            const float z = sop_test::position(input(), i).z;
            // The primitives touching "top" reach back to the row at z = 0. With the update on,
            // that row is recomputed too and z = -1 keeps its normal; with it off, both rows
            // outside the group keep theirs. The group's own normals are not checked when the
            // update is off.
            if (z < -0.5f || (!update && !top->contains(i))) {
                EXPECT_EQ(vectorAt(*n, i), (math::Vec3<double>{0, 1, 0})) << i;
            } else if (update) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(n->getAsDouble(i, k), expected[3 * i + k], 1e-5) << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv
