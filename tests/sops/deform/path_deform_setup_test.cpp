#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "sops/deform/path_deform.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

// A unit quad over points 0..3 in the plane z = 0, with its vertices 1 and 2
// in the group "corners", and a lone point 4; the spine is a polyline along x.
class PathDeformSetupTest : public testing::Test {
protected:
    void SetUp() override {
        curve_test::build(*geometry.output(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                          {{0, true, {0, 1, 2, 3}}});
        geo::ElementGroup* corners =
            geometry.output()->addGroup(geo::AttributeOwner::Vertex, "corners", false, false);
        corners->add(1);
        corners->add(2);
        curve_test::build(*spine.output(), {{0, 0, 0}, {10, 0, 0}}, {{0, false, {0, 1}}});
        ASSERT_TRUE(node.connect(0, &geometry, 0));
        ASSERT_TRUE(node.connect(1, &spine, 0));
    }

    const geo::pathdeform::PathDeformScratch& scratch() const { return *node.cookScratch(); }
    std::vector<int64_t> members(const geo::ElementGroup& g) const {
        std::vector<int64_t> out;
        for (int64_t i = 0; i < g.bits.size(); ++i) {
            if (g.contains(i)) {
                out.push_back(i);
            }
        }
        return out;
    }

    StringsTable strings;
    sop_test::SourceSop geometry{&strings, 7};
    sop_test::SourceSop spine{&strings, 8};
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
};

TEST_F(PathDeformSetupTest, InputsMustBothHoldGeometry) {
    node.disconnect(1);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    setParm(node, "enabledeformations", 0, 0);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.") << "the input checks come first";
    ASSERT_TRUE(node.connect(1, &spine, 0));
    spine.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(PathDeformSetupTest, DisabledDeformationPassesInputZeroThrough) {
    setParm(node, "enabledeformations", 0, 0);
    const int32_t before = node.cookCount();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.cookCount(), before + 1);
    EXPECT_EQ(node.cookScratch(), nullptr) << "no curve is prepared";
    sop_test::expectSameGeometry(*node.outputGeo(0), *geometry.output(), 0);
}

TEST(PathDeformLimits, ElementCountsBelowTheLimitPass) {
    EXPECT_FALSE(geo::pathdeform::tooManyElements(536870910, 536870910));
    EXPECT_TRUE(geo::pathdeform::tooManyElements(536870911, 0));
    EXPECT_TRUE(geo::pathdeform::tooManyElements(0, 536870911));
}

TEST_F(PathDeformSetupTest, SelectionFollowsGroupAndGroupType) {
    const struct {
        const char* label;
        const char* group;
        int grouptype;
        std::vector<int64_t> points;
        std::vector<int64_t> prims;
    } cases[] = {
        {"empty selects all", "", 1, {0, 1, 2, 3, 4}, {0}},
        {"blank selects all", "   ", 0, {0, 1, 2, 3, 4}, {0}},
        {"three points of the quad", "0-2", 1, {0, 1, 2}, {}},
        {"every quad point", "0-3", 1, {0, 1, 2, 3}, {0}},
        {"the primitive", "0", 0, {0, 1, 2, 3}, {0}},
        {"vertices of the whole quad", "0", 3, {0, 1, 2, 3}, {0}},
        {"some vertices", "corners", 3, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        setText(node, "group", c.group);
        setParm(node, "grouptype", 0, c.grouptype);
        ASSERT_EQ(cookFailure(node), "no failure") << c.label;
        EXPECT_EQ(members(scratch().pointGroup), c.points) << c.label;
        EXPECT_EQ(members(scratch().primGroup), c.prims) << c.label;
    }
}

TEST_F(PathDeformSetupTest, RejectedGroupFailsWithTheSelectionsText) {
    setText(node, "group", "@nosuch=1");
    const std::string failure = cookFailure(node);
    EXPECT_NE(failure, "no failure");
    EXPECT_NE(failure, "");
}

TEST_F(PathDeformSetupTest, SelectedPointsTurnIntoTheAlignedFrame) {
    const struct {
        const char* label;
        int axis;
        int up;
        std::vector<double> axisVector;
        math::Vec3d onX;  // where (1, 0, 0) of point 1 lands
        math::Vec3d onZ;  // where (0, 0, 1) of point 4 lands
    } cases[] = {
        {"defaults", 2, 1, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"x forward, y up", 0, 1, {0, 0, 1}, {0, 0, 1}, {-1, 0, 0}},
        {"both z", 2, 2, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"zero custom forward", 3, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"custom x forward with z up", 3, 2, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        setParm(node, "geo_controlaxis", 0, c.axis);
        setParm(node, "geo_controlup", 0, c.up);
        for (int k = 0; k < 3; ++k) {
            setParm(node, "geo_axisvector", k, c.axisVector[k]);
        }
        ASSERT_EQ(cookFailure(node), "no failure") << c.label;
        sop_test::expectNear(position(scratch().workGeo, 1), c.onX, 1e-6, c.label);
        sop_test::expectNear(position(scratch().workGeo, 4), c.onZ, 1e-6, c.label);
        sop_test::expectNear(position(*geometry.output(), 1), {1, 0, 0}, 0, "input 0 is never changed");
    }
}

TEST_F(PathDeformSetupTest, OnlySelectedPointsTurn) {
    setText(node, "group", "4");
    setParm(node, "geo_controlaxis", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    sop_test::expectNear(position(scratch().workGeo, 1), {1, 0, 0}, 0, "outside the group");
    sop_test::expectNear(position(scratch().workGeo, 4), {-1, 0, 0}, 1e-6, "in the group");
}

TEST_F(PathDeformSetupTest, ReleasingDropsTheRecord) {
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_NE(node.cookScratch(), nullptr);
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookScratch(), nullptr);
}

}  // namespace
}  // namespace zv
