/*
 * Grades a line of five points with the gradient node and checks the red component of the target
 * attribute, along with its type and what happens to the values already there. Every axis is told
 * apart by how the fixture's coordinates run: x and y rise from point to point while z falls. A
 * test changes parameters or the input, cooks, and reads the output; parameters stay set for the
 * later cooks of the same test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/math/single.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/attributes/color_gradient.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

// Points at (i, i / 4, 4 - i) for i from 0 to 4.
class ColorGradientTest : public testing::Test {
public:
    void SetUp() override {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < 5; ++i) {
            points.push_back({double(i), i / 4.0, 4.0 - i});
        }
        source.setPoints(points);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // k picks the component of the parameter and is 0 for the plain ones.
    void set(const char* name, double v, int k = 0) { setParm(node, name, k, v); }
    double at(const char* name, int64_t p, int64_t k = 0) const {
        return valueOf(out(), AttributeOwner::Point, name, p, k);
    }
    // The local vector hides the member function out(), which is why that one is called through
    // this.
    std::vector<double> reds(const char* name = "Cd") const {
        std::vector<double> out;
        for (int64_t p = 0; p < this->out().pointCount(); ++p) {
            out.push_back(at(name, p, 0));
        }
        return out;
    }
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    // The table comes first because source and node both hold its address, and the node goes
    // before the source it is connected to.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    ColorGradient node{1, TrackedString("color_gradient1"), &strings, 0};
};

TEST_F(ColorGradientTest, DefaultsGradeByHeightAndDropAVertexCd) {
    input().addAttribute(AttributeOwner::Vertex, "Cd", Storage::Float, 3, 5, nullptr);
    cook();
    // y already runs from 0 to 1, so the grades equal the heights. The blue of point 1 is the same
    // 0.25: the default ramp is grey.
    EXPECT_EQ(reds(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(at("Cd", 1, 2), 0.25);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd")->typeInfo, geo::kTypeInfoColor);
    // The vertex attribute of the same name is removed from the output once the color is on the
    // points.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "Cd"), nullptr);
}

TEST_F(ColorGradientTest, AxesAndAngles) {
    set("axis", 2);
    cook();
    const std::vector<double> alongZ = reds();
    EXPECT_EQ(alongZ, (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
    set("axis", 3);
    cook();
    // With no rotation set, axis 3 grades just as z does.
    EXPECT_EQ(reds(), alongZ);
    set("fRotationAngle", 90);
    cook();
    const std::vector<double> turned = reds();
    // A quarter turn takes (x, z) to (z, -x), so point i is graded by -i over the range -4 to 0,
    // which is 1 - i/4. The comparison is approximate because the turn goes through sine and
    // cosine.
    const double expected[] = {1, 0.75, 0.5, 0.25, 0};
    for (size_t p = 0; p < 5; ++p) {
        EXPECT_NEAR(turned[p], expected[p], 1e-6) << p;
    }
    set("axis", 0);
    // The angle is still 90, yet the grades follow plain x: it applies to axis 3 only.
    cook();
    EXPECT_EQ(reds(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

TEST_F(ColorGradientTest, AFlatAxisGivesHalfAndAGroupKeepsTheFullRange) {
    for (int p = 0; p < 5; ++p) {
        input().P()->setFromDouble(p, 1, 2);
    }
    cook();
    // The range is zero here, so there is nothing to divide by, and every point gets the middle
    // value.
    EXPECT_EQ(reds(), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 0.5}));
    set("axis", 0);
    setString(node, "group", "3 4");
    set("grouptype", 3);
    geo::Attribute* cd = input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    cd->setFromDouble(0, 0, 0.125);
    cook();
    // Points 3 and 4 are graded over the x of all five points, giving 3/4 and 1; a range over the
    // group alone would give 0 and 1. Points outside the group keep the color they came with.
    EXPECT_EQ(reds(), (std::vector<double>{0.125, 0, 0, 0.75, 1}));
}

TEST_F(ColorGradientTest, CustomAttributes) {
    set("custom_attribute", 1);
    // With an empty name there is no target: the cook succeeds, and Cd is not made in its place.
    setString(node, "custom_attribute_name", "");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);

    input().addAttribute(AttributeOwner::Point, "i", Storage::Int, 3, 0, nullptr)->setFromDouble(4, 0, 9);
    input().addAttribute(AttributeOwner::Point, "two", Storage::Float, 2, 0, nullptr);
    input()
        .addAttribute(AttributeOwner::Point, "four", Storage::Double, 4, 0, nullptr)
        ->setFromDouble(4, 3, 6);
    setString(node, "custom_attribute_name", "i");
    cook();
    // An integer attribute is left as it was, and so is the float one with two components below.
    EXPECT_EQ(at("i", 4), 9);
    setString(node, "custom_attribute_name", "two");
    cook();
    EXPECT_EQ(at("two", 4), 0);
    setString(node, "custom_attribute_name", "four");
    cook();
    EXPECT_EQ(at("four", 4, 0), 1);
    // Only the first three components are written, so the fourth keeps its 6. Double storage is
    // accepted like float.
    EXPECT_EQ(at("four", 4, 3), 6);

    setString(node, "custom_attribute_name", "Cs");
    setString(node, "group", "4");
    set("grouptype", 3);
    cook();
    const geo::Attribute* cs = out().findAttribute(AttributeOwner::Point, "Cs");
    ASSERT_NE(cs, nullptr);
    // A custom target that has to be created is not marked as a color, unlike the default Cd, and
    // points outside the group start at 0.
    EXPECT_EQ(cs->typeInfo, geo::kTypeInfoNone);
    EXPECT_EQ(reds("Cs"), (std::vector<double>{0, 0, 0, 0, 1}));
}

TEST_F(ColorGradientTest, UnselectedNormalsTurnByTheCustomAngle) {
    geo::Attribute* n = input().addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 4, nullptr);
    for (int p = 0; p < 5; ++p) {
        n->setFromDouble(p, 0, 1);
        n->setFromDouble(p, 1, 2);
        n->setFromDouble(p, 2, 3);
    }
    set("custom_attribute", 1);
    setString(node, "custom_attribute_name", "N");
    set("axis", 3);
    set("fRotationAngle", 90);
    setString(node, "group", "0");
    set("grouptype", 3);
    cook();
    EXPECT_EQ(at("N", 0, 0), 1);
    // Point 2 is outside the group, so its normal is turned about y instead of graded: (1, 2, 3)
    // becomes (3, 2, -1), the same turn that the positions get.
    EXPECT_NEAR(at("N", 2, 0), 3, 1e-6);
    EXPECT_EQ(at("N", 2, 1), 2);
    EXPECT_NEAR(at("N", 2, 2), -1, 1e-6);
    setString(node, "group", "");
    cook();
    EXPECT_EQ(at("N", 0, 0), 1);
    // With no group every point is selected, and N holds the grade itself, 0 at the last point.
    EXPECT_EQ(at("N", 4, 0), 0);
    set("axis", 0);
    setString(node, "group", "0");
    cook();
    // Axis 0 has no turn, so the unselected normal stays at its input value.
    EXPECT_EQ(at("N", 2, 0), 1);
}

TEST_F(ColorGradientTest, NoPointsStillMakesTheTargetAndFailures) {
    // No points means no range to measure, but the attribute must still exist on the output.
    input().clear();
    cook();
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    setString(node, "group", "@x");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @x");
    ColorGradient lone(2, TrackedString("lone"), &strings, 0);
    // Unlike the wrangle node, this one fails when its input is not connected.
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
