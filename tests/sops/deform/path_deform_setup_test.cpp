/*
 * Tests what the path deformer does around the deformation itself: input checks, selection,
 * alignment of the geometry, error texts, output attributes, the align button and the release of
 * memory. The fixture wires a small quad and a straight spine into a node; tests then set
 * parameters, cook, and look at the output or at the scratch record that the cook leaves behind.
 * That record exists only after a successful cook with deformation enabled and until the buffers
 * are released, so tests must read it in between.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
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
        // The quad's vertices are made in point order, so vertex 1 sits on point 1 and vertex 2 on
        // point 2. The group rows rely on that.
        curve_test::build(*geometry.output(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                          {{0, true, {0, 1, 2, 3}}});
        geo::ElementGroup* corners =
            geometry.output()->addGroup(geo::AttributeOwner::Vertex, "corners", false, false);
        corners->add(1);
        corners->add(2);
        curve_test::build(*spine.output(), {{0, 0, 0}, {10, 0, 0}}, {{0, false, {0, 1}}});
        // Fatal failures in SetUp keep the test body from running, so no test starts with a
        // half-connected node.
        ASSERT_TRUE(node.connect(0, &geometry, 0));
        ASSERT_TRUE(node.connect(1, &spine, 0));
    }

    // Dereferences without a check, so call it only where a scratch record is known to exist.
    // After a disabled cook or a release the pointer is null.
    const geo::pathdeform::PathDeformScratch& scratch() const { return *node.cookScratch(); }
    // Walks the bits upwards, so the result is sorted and can be compared directly with a literal
    // list.
    std::vector<int64_t> members(const geo::ElementGroup& g) const {
        std::vector<int64_t> out;
        for (int64_t i = 0; i < g.bits.size(); ++i) {
            if (g.contains(i)) {
                out.push_back(i);
            }
        }
        return out;
    }

    // Members are destroyed in reverse order: the node goes first, then the sources it is
    // connected to, and last the string table they all point to.
    StringsTable strings;
    sop_test::SourceSop geometry{&strings, 7};
    sop_test::SourceSop spine{&strings, 8};
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
};

TEST_F(PathDeformSetupTest, InputsMustBothHoldGeometry) {
    node.disconnect(1);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    // With the deformation off the spine would not be needed, yet the missing input must still be
    // reported. The switch stays off for the rest of the test.
    setParm(node, "enabledeformations", 0, 0);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.") << "the input checks come first";
    ASSERT_TRUE(node.connect(1, &spine, 0));
    // Now the input is connected but its source has no geometry, which must give the same message
    // as no connection.
    spine.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(PathDeformSetupTest, DisabledDeformationPassesInputZeroThrough) {
    setParm(node, "enabledeformations", 0, 0);
    // Passing the input through still has to count as one cook.
    const int32_t before = node.cookCount();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.cookCount(), before + 1);
    EXPECT_EQ(node.cookScratch(), nullptr) << "no curve is prepared";
    sop_test::expectSameGeometry(*node.outputGeo(0), *geometry.output(), 0);
}

// The limit applies to each count by itself, not to the sum: two counts of 536870910 pass
// together, while one more in either place is refused even if the other is 0.
TEST(PathDeformLimits, ElementCountsBelowTheLimitPass) {
    EXPECT_FALSE(geo::pathdeform::tooManyElements(536870910, 536870910));
    EXPECT_TRUE(geo::pathdeform::tooManyElements(536870911, 0));
    EXPECT_TRUE(geo::pathdeform::tooManyElements(0, 536870911));
}

TEST_F(PathDeformSetupTest, SelectionFollowsGroupAndGroupType) {
    // A primitive is selected only when all its points are: "0-2" leaves out point 3 and so gives
    // no primitive, while "0-3" gives primitive 0. Going the other way, a chosen primitive brings
    // in its four points but not the lone point 4, which only an empty or blank pattern or its own
    // number can reach.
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
        // Both parameters are written for every case, because the node is reused and would
        // otherwise keep the previous selection.
        setText(node, "group", c.group);
        setParm(node, "grouptype", 0, c.grouptype);
        ASSERT_EQ(cookFailure(node), "no failure") << c.label;
        EXPECT_EQ(members(scratch().pointGroup), c.points) << c.label;
        EXPECT_EQ(members(scratch().primGroup), c.prims) << c.label;
    }
}

TEST_F(PathDeformSetupTest, RejectedGroupFailsWithTheSelectionsText) {
    setText(node, "group", "@nosuch=1");
    // The helper returns "no failure" on success, so the text must differ from that and also not
    // be empty. The wording itself isn't fixed here.
    const std::string failure = cookFailure(node);
    EXPECT_NE(failure, "no failure");
    EXPECT_NE(failure, "");
}

// A custom origin at (0, 0, 0) leaves the aligned positions in place.
TEST_F(PathDeformSetupTest, SelectedPointsTurnIntoTheAlignedFrame) {
    // Alignment turns the forward axis onto +z and the up axis onto +y. With x forward and y up,
    // (1, 0, 0) lands on (0, 0, 1), and z, the remaining axis, lands on -x. A forward equal to the
    // up axis, or of zero length, gives the same result as the defaults. The custom forward (2, 0,
    // 0) must not scale: point 1 stays at distance 1 from the origin.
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
    setParm(node, "geo_origin", 0, 1);
    for (const auto& c : cases) {
        setParm(node, "geo_controlaxis", 0, c.axis);
        setParm(node, "geo_controlup", 0, c.up);
        for (int k = 0; k < 3; ++k) {
            // Written even where the axis choice ignores it, so no vector from an earlier case is
            // left behind.
            setParm(node, "geo_axisvector", k, c.axisVector[k]);
        }
        ASSERT_EQ(cookFailure(node), "no failure") << c.label;
        // Reads the working copy in the scratch record, which still shows the aligned positions;
        // the node's output has already been bent along the spine.
        sop_test::expectNear(position(scratch().workGeo, 1), c.onX, 1e-6, c.label);
        sop_test::expectNear(position(scratch().workGeo, 4), c.onZ, 1e-6, c.label);
        sop_test::expectNear(position(*geometry.output(), 1), {1, 0, 0}, 0, "input 0 is never changed");
    }
}

TEST_F(PathDeformSetupTest, OnlySelectedPointsTurn) {
    setText(node, "group", "4");
    setParm(node, "geo_controlaxis", 0, 0);
    setParm(node, "geo_origin", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    // The tolerance is 0 because an unselected point must not be touched at all, whereas the
    // turned point below may carry rounding error.
    sop_test::expectNear(position(scratch().workGeo, 1), {1, 0, 0}, 0, "outside the group");
    sop_test::expectNear(position(scratch().workGeo, 4), {-1, 0, 0}, 1e-6, "in the group");
}

TEST_F(PathDeformSetupTest, FailuresNameTheirAttributes) {
    // Each row switches on the option that uses the bad name. Piece names fail because the quad
    // has no such attribute. Output names fail because they are "P", empty, begin with a digit or
    // contain a hyphen.
    const struct {
        const char* label;
        std::vector<std::pair<const char*, double>> values;
        std::vector<std::pair<const char*, const char*>> texts;
        const char* failure;
    } cases[] = {
        {"piece attribute",
         {{"usepiece", 1}},
         {{"pieceattrib", "part"}},
         "Invalid piece attribute \"part\"."},
        {"rigid piece attribute",
         {{"rigid_enable", 1}, {"rigid_method", 2}},
         {{"rigidpieceattrib", "chunk"}},
         "Invalid rigid piece attribute \"chunk\"."},
        {"curve position named P",
         {{"outputupos", 1}},
         {{"uposattrib", "P"}},
         "Invalid attribute name \"P\"."},
        {"curve position empty", {{"outputupos", 1}}, {{"uposattrib", ""}}, "Invalid attribute name \"\"."},
        {"curve number with a digit first",
         {{"outputcurvenum", 1}},
         {{"curvenumattrib", "1st"}},
         "Invalid attribute name \"1st\"."},
        {"curve number with a hyphen",
         {{"outputcurvenum", 1}},
         {{"curvenumattrib", "curve-num"}},
         "Invalid attribute name \"curve-num\"."},
        {"rigid group",
         {{"rigid_enable", 1}},
         {{"rigid_group", "@nosuch=1"}},
         "Unsupported group pattern: @nosuch=1"},
    };
    for (const auto& c : cases) {
        // A new node for each row, since toggles left on by an earlier row could fail first and
        // hide the message under test. The sources are shared with the fixture's node.
        PathDeform fresh{2, TrackedString("pathdeform2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(0, &geometry, 0));
        ASSERT_TRUE(fresh.connect(1, &spine, 0));
        for (const auto& [name, value] : c.values) {
            setParm(fresh, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(fresh, name, text);
        }
        EXPECT_EQ(cookFailure(fresh), c.failure) << c.label;
    }
}

TEST_F(PathDeformSetupTest, TwoSpinesGiveTwoCopies) {
    geo::Detail& d = *geometry.output();
    // Both spines run over the same two points, so copies must be counted by curve primitive and
    // not by curve points. With five input points the output has ten.
    curve_test::build(*spine.output(), curve_test::pointsOnX(2), {{0, false, {0, 1}}, {0, false, {0, 1}}});
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.outputGeo(0)->pointCount(), 2 * d.pointCount()) << "the quad and the lone point twice";
}

TEST_F(PathDeformSetupTest, ACurveWithoutVerticesTakesThePointsToTheOrigin) {
    // One curve primitive without vertices is not an error: the cook succeeds and keeps all five
    // points, each placed exactly at the origin.
    curve_test::build(*spine.output(), {}, {{0, false, {}}});
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& out = *node.outputGeo(0);
    ASSERT_EQ(out.pointCount(), 5);
    for (int64_t p = 0; p < 5; ++p) {
        sop_test::expectNear(position(out, p), {0, 0, 0}, 0, "on the empty curve");
    }
}

TEST_F(PathDeformSetupTest, OutputAttributesHoldPositionAndCurveNumber) {
    setParm(node, "outputupos", 0, 1);
    setParm(node, "outputcurvenum", 0, 1);
    // Puts an integer triple on the input under the name that the curve position is written to by
    // default. The output must hold a single float there instead.
    geometry.output()->addAttribute(geo::AttributeOwner::Point, "curvepos", geo::Storage::Int, 3, 0, nullptr);
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Attribute* upos = node.outputGeo(0)->findAttribute(geo::AttributeOwner::Point, "curvepos");
    const geo::Attribute* num = node.outputGeo(0)->findAttribute(geo::AttributeOwner::Point, "curvenum");
    ASSERT_NE(upos, nullptr);
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(upos->storage, geo::Storage::Float) << "an attribute of another type is replaced";
    EXPECT_EQ(upos->tupleSize, 1);
    EXPECT_EQ(num->storage, geo::Storage::Int);
}

TEST_F(PathDeformSetupTest, ButtonIgnoresOtherNamesAndMissingCurves) {
    // Collects twelve numbers, three menu choices and three vectors of three components, so a
    // partial change by the button would show up too.
    const auto snapshot = [&] {
        std::vector<double> values;
        for (const char* name : {"geo_controlaxis", "geo_controlup", "geo_origin"}) {
            values.push_back(node.findParm(name)->values[0]);
        }
        for (const char* name : {"geo_axisvector", "geo_upvector", "geo_originpos"}) {
            for (int c = 0; c < 3; ++c) {
                values.push_back(node.findParm(name)->values[c]);
            }
        }
        return values;
    };
    const std::vector<double> before = snapshot();
    // Neither another button's name nor a null name may change these parameters.
    node.pressButton("resettargetattribs");
    node.pressButton(nullptr);
    EXPECT_EQ(snapshot(), before);
    // The spine has only primitive 0, so this pattern matches no curve.
    setText(node, "curvegroup", "5");
    node.pressButton("initgeoalignfromcurve");
    EXPECT_EQ(snapshot(), before) << "no curve selected";
    // Cleared first, so that the missing connection is the only thing left to stop the button.
    setText(node, "curvegroup", "");
    node.disconnect(1);
    node.pressButton("initgeoalignfromcurve");
    EXPECT_EQ(snapshot(), before) << "input 1 unconnected";
}

TEST_F(PathDeformSetupTest, ReleasingReturnsTheCooksBytes) {
    // Two copies, rigid pieces, softening and an output attribute make the cook do more work than
    // the defaults would, so the memory check covers more of it.
    curve_test::build(*spine.output(), curve_test::pointsOnX(2), {{0, false, {0, 1}}, {0, false, {0, 1}}});
    setParm(node, "rigid_enable", 0, 1);
    setParm(node, "soften_enable", 0, 1);
    setParm(node, "outputupos", 0, 1);
    // As the session does after every cook: release, then purge the output's retired items.
    const auto cookAndRelease = [&] {
        // Inside a lambda a fatal assertion leaves only the lambda, so the test would go on after
        // a failed cook here.
        ASSERT_EQ(cookFailure(node), "no failure");
        node.releaseCookBuffers();
        node.output()->purgeRetired();
    };
    // The first cooks settle the output's tables.
    cookAndRelease();
    cookAndRelease();
    // Taken only after two full rounds, since what the output keeps from its first cooks would
    // otherwise look like a leak.
    const uint64_t start = MemoryTracker::liveBytes();
    ASSERT_EQ(cookFailure(node), "no failure");
    // Shows that the cook really holds tracked memory; without this the equality below could pass
    // with nothing to release.
    EXPECT_GT(MemoryTracker::liveBytes(), start);
    node.releaseCookBuffers();
    node.output()->purgeRetired();
    EXPECT_EQ(MemoryTracker::liveBytes(), start);
    // One more round must end at the same count, which would expose memory that grows with each
    // cook.
    cookAndRelease();
    EXPECT_EQ(MemoryTracker::liveBytes(), start);
}

TEST_F(PathDeformSetupTest, ReleasingDropsTheRecord) {
    ASSERT_EQ(cookFailure(node), "no failure");
    // Checked before the release, so the null result afterwards is due to the release and not to a
    // cook that never made a record.
    ASSERT_NE(node.cookScratch(), nullptr);
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookScratch(), nullptr);
}

}  // namespace
}  // namespace zv
