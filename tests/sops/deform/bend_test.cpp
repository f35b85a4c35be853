/*
 * Checks the results of the Bend node on hand-made points: where they move, the capture attribute,
 * masks, rest positions, page sharing, failures and the button that fits the capture region. The
 * fixture gives each test four points and a region from z = 0 to z = 2; a test changes parameters
 * or input, cooks and reads out(). Many expected positions use r = 4 / pi, the radius of an arc of
 * length 2 that turns 90 degrees. The button tests need no cook: they press the button and read
 * the parameters back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/page_slot.h"
#include "core/strings_table.h"
#include "sops/deform/bend.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

using Points = std::vector<std::array<double, 3>>;

// Points along the capture axis: behind, inside and beyond a region of length 2.
const Points kAxisPoints = {{0, 0, -1}, {0, 0, 0.5}, {0, 0, 3}, {0.5, 0, 1}};

// Tests may replace the points, but expectations written with r count on the length of 2 set here.
class BendTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bend.connect(0, &source, 0));
        source.setPoints(kAxisPoints);
        setParm(bend, "length", 0, 2);
    }
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *bend.outputGeo(0); }
    // An ASSERT in a helper returns from the helper only, so after a failed cook the test goes on
    // and its later checks run too.
    void cook() { ASSERT_EQ(cookFailure(bend), "no failure"); }
    // Returns null when the output has no such attribute, which several tests expect.
    const geo::Attribute* capture() const {
        return out().findAttribute(geo::AttributeOwner::Point, "capture");
    }
    // Exact comparison against the source, so even a rounding difference counts as movement.
    void expectUnmoved() {
        for (int64_t i = 0; i < input().pointCount(); ++i) {
            EXPECT_EQ(position(out(), i), position(*source.output(), i)) << i;
        }
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Bend bend{1, TrackedString("bend1"), &strings, 0};
};

// The default angle is 0 and the other stages are off, so a cook with untouched parameters copies
// the points.
TEST_F(BendTest, DefaultsMoveNothing) {
    cook();
    expectUnmoved();
    EXPECT_EQ(capture(), nullptr);
    EXPECT_EQ(bend.cookCount(), 1);
}

// "dodeform" outranks the rest: neither the angle nor the request for a capture attribute has an
// effect.
TEST_F(BendTest, DeformationOffKeepsTheInput) {
    setParm(bend, "dodeform", 0, 0);
    setParm(bend, "bend", 0, 90);
    setParm(bend, "enableoutattrib", 0, 1);
    cook();
    expectUnmoved();
    EXPECT_EQ(capture(), nullptr);
    EXPECT_EQ(bend.cookCount(), 1);
}

TEST_F(BendTest, BendsTheAxisIntoAnArc) {
    setParm(bend, "bend", 0, 90);
    cook();
    // Arc length over angle: 2 / (pi / 2) = 4 / pi, about 1.273. The region's end lands at (0, r,
    // r) heading along +Y. Point 2 lies 1 past the end, so it continues straight to (0, r + 1, r).
    const double r = 4 / std::numbers::pi;
    sop_test::expectNear(position(out(), 0), {0, 0, -1}, 1e-6, "behind");
    sop_test::expectNear(position(out(), 2), {0, r + 1, r}, 1e-5, "beyond");
}

// The capture value is the distance along the axis divided by the length: z = -1, 0.5, 3 and 1
// give -0.5, 0.25, 1.5 and 0.5. Limiting cuts the top to 1. One-sided deformation raises negatives
// to 0, even when unlimited. Point 3 is off the axis by 0.5 in x, which doesn't enter into it.
TEST_F(BendTest, CaptureValues) {
    const struct {
        const char* what;
        bool limit, symmetric;
        std::vector<float> values;
    } cases[] = {
        {"limited one-sided", true, false, {0, 0.25f, 1, 0.5f}},
        {"unlimited symmetric", false, true, {-0.5f, 0.25f, 1.5f, 0.5f}},
        {"unlimited one-sided", false, false, {0, 0.25f, 1.5f, 0.5f}},
        {"limited symmetric", true, true, {-0.5f, 0.25f, 1, 0.5f}},
    };
    // Set once for all cases; only the two switches change between cooks of the same node.
    setParm(bend, "enableoutattrib", 0, 1);
    setParm(bend, "bend", 0, 45);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setParm(bend, "limit_deformation", 0, c.limit);
        setParm(bend, "symmetricdeformation", 0, c.symmetric);
        cook();
        const geo::Attribute* a = capture();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->storage, geo::Storage::Float);
        EXPECT_EQ(a->tupleSize, 1);
        EXPECT_EQ(a->typeInfo, 0);
        for (int64_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(a->getAsDouble(i, 0), c.values[i]) << i;
        }
    }
}

TEST_F(BendTest, AnExistingCaptureAttributeIsKeptOnlyWhenItIsOneFloat) {
    const struct {
        const char* what;
        geo::Storage storage;
        int tuple;
        bool kept;
    } cases[] = {
        {"float", geo::Storage::Float, 1, true},
        {"double", geo::Storage::Double, 1, false},
        {"integer", geo::Storage::Int, 1, false},
        {"vector", geo::Storage::Float, 3, false},
    };
    setParm(bend, "enableoutattrib", 0, 1);
    setText(bend, "outattrib", "weight");
    // Only point 1 is selected, so it receives 0.25 while point 0 shows what became of the old
    // attribute: 9 if it was kept, 0 if a new one took its place.
    setText(bend, "group", "1");
    setParm(bend, "grouptype", 0, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source.setPoints(kAxisPoints);
        // Type info 3 is given on purpose: the result must have 0, also where the old attribute is
        // kept.
        geo::Attribute* old =
            input().addAttribute(geo::AttributeOwner::Point, "weight", c.storage, c.tuple, 3, nullptr);
        for (int64_t i = 0; i < 4; ++i) {
            old->setFromDouble(i, 0, 9);
        }
        cook();
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Point, "weight");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->storage, geo::Storage::Float);
        EXPECT_EQ(a->tupleSize, 1);
        EXPECT_EQ(a->typeInfo, 0);
        EXPECT_FLOAT_EQ(a->getAsDouble(1, 0), 0.25);
        EXPECT_EQ(a->getAsDouble(0, 0), c.kept ? 9 : 0);
    }
}

// A name may not be "P", start with a digit or contain a dash or a space. An empty name is no
// error and simply makes nothing, and a bad name is reported without adding an attribute.
TEST_F(BendTest, CaptureNames) {
    const struct {
        const char* name;
        bool enabled;
        const char* failure;
        bool made;
    } cases[] = {
        {"P", true, "Invalid attribute name.", false},
        {"2x", true, "Invalid attribute name.", false},
        {"a-b", true, "Invalid attribute name.", false},
        {"a b", true, "Invalid attribute name.", false},
        {"", true, "no failure", false},
        {"_a2", true, "no failure", true},
        {"_a2", false, "no failure", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        Bend node(2, TrackedString("bend2"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setParm(node, "enableoutattrib", 0, c.enabled);
        setText(node, "outattrib", c.name);
        EXPECT_EQ(cookFailure(node), c.failure);
        // The input carries just "P", so one attribute means none was made and two means the
        // capture attribute was added.
        const auto attributes = node.outputGeo(0)->attributes(geo::AttributeOwner::Point).live.size();
        EXPECT_EQ(attributes, c.made ? 2u : 1u);
    }
}

// The mask reads "bend_attrib" by default, which this input lacks, and that counts as a mask of 0.
// The capture attribute is still written, and the mask doesn't scale it: point 1 keeps 0.25.
TEST_F(BendTest, AMissingMaskAttributeMovesNothing) {
    setParm(bend, "bend", 0, 90);
    setParm(bend, "maskmode", 0, 1);
    setParm(bend, "enableoutattrib", 0, 1);
    cook();
    expectUnmoved();
    ASSERT_NE(capture(), nullptr);
    EXPECT_FLOAT_EQ(capture()->getAsDouble(1, 0), 0.25);
}

TEST_F(BendTest, AMaskAttributeWeakensTheBend) {
    geo::Attribute* m =
        input().addAttribute(geo::AttributeOwner::Point, "bend_attrib", geo::Storage::Float, 1, 0, nullptr);
    // The other points keep the attribute's default of 0 and must not move.
    m->setFromDouble(2, 0, 0.5);
    setParm(bend, "bend", 0, 90);
    setParm(bend, "maskmode", 0, 1);
    cook();
    const double r = 4 / std::numbers::pi;
    // The mask blends positions, not angles: halfway from (0, 0, 3) to (0, r + 1, r), about (0,
    // 1.137, 2.137).
    sop_test::expectNear(position(out(), 2), {0, (r + 1) / 2, (r + 3) / 2}, 1e-5);
    sop_test::expectNear(position(out(), 1), {0, 0, 0.5}, 0);
}

// Stored values that are not whole numbers: the mask and the bend's scale
// by attribute count as on only at exactly 1, not at every value whose
// integer part is 1. On, the attribute's 0.5 at point 2 weakens its bend.
TEST_F(BendTest, MaskAndScaleModesAreOnOnlyAtExactlyOne) {
    geo::Attribute* m =
        input().addAttribute(geo::AttributeOwner::Point, "bend_attrib", geo::Storage::Float, 1, 0, nullptr);
    m->setFromDouble(2, 0, 0.5);
    setParm(bend, "bend", 0, 90);
    const double r = 4 / std::numbers::pi;
    const math::Vec3<double> full{0, r + 1, r};
    for (const char* mode : {"maskmode", "bendscalemode_angle"}) {
        for (const double value : {1.0, 1.5, 1.75}) {
            // Both modes are turned off first so that each pass tests one alone. The number is put
            // straight into the stored values instead of going through setParm.
            bend.findParm("maskmode")->values[0] = 0;
            bend.findParm("bendscalemode_angle")->values[0] = 0;
            bend.findParm(mode)->values[0] = value;
            cook();
            const math::Vec3<float> p = position(out(), 2);
            const bool bentFully = std::fabs(p.y - full.y) < 1e-5 && std::fabs(p.z - full.z) < 1e-5;
            // Full bend is expected for 1.5 and 1.75, where the mode counts as off; at 1.0 the
            // attribute weakens it.
            EXPECT_EQ(bentFully, value != 1.0) << mode << " " << value;
        }
    }
}

// The rest position decides how far along the bend a point is, and that place's transform is then
// applied to the actual position.
TEST_F(BendTest, RestPositions) {
    const double r = 4 / std::numbers::pi;
    setParm(bend, "bend", 0, 90);
    setParm(bend, "userest", 0, 1);
    // A rest geometry shorter than the input: the point past it rests at the origin.
    sop_test::SourceSop rest(&strings, 10);
    rest.setPoints({{0, 0, 2}});
    ASSERT_TRUE(bend.connect(1, &rest, 0));
    source.setPoints({{0, 0, 0}, {0, 0, 1.5}});
    cook();
    // Point 0 rests at z = 2, where the axis has turned to +Y and sits at (0, r, r). Its actual
    // position is 2 behind that along the axis, so it lands 2 lower in y.
    sop_test::expectNear(position(out(), 0), {0, r - 2, r}, 1e-5, "rest at the end of the region");
    // Point 1 has no counterpart in the rest geometry; resting at the start of the region, it is
    // left where it is.
    sop_test::expectNear(position(out(), 1), {0, 0, 1.5}, 1e-6, "rest at the origin");

    // Without input 1, the "rest" attribute.
    bend.disconnectAll();
    // disconnectAll dropped input 0 as well, so it has to be connected again.
    ASSERT_TRUE(bend.connect(0, &source, 0));
    geo::Attribute* a =
        input().addAttribute(geo::AttributeOwner::Point, "rest", geo::Storage::Double, 3, 0, nullptr);
    // Only point 1 gets a rest position at the region's end; point 0 keeps the default of zero.
    // Being 0.5 behind its rest, point 1 ends at y = r - 0.5.
    a->setFromDouble(1, 2, 2);
    cook();
    sop_test::expectNear(position(out(), 0), {0, 0, 0}, 1e-6, "attribute rest at the origin");
    sop_test::expectNear(position(out(), 1), {0, r - 0.5, r}, 1e-5, "attribute rest at the end");
}

// Positions are stored in pages that geometries can share. A deformation limited to a group must
// copy just the pages it writes, which the test sees by comparing memory addresses.
TEST_F(BendTest, PagesWithoutSelectedPointsStayShared) {
    Points many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back({0, 0, i * 1e-4});
    }
    source.setPoints(many);
    setParm(bend, "bend", 0, 90);
    setParm(bend, "grouptype", 0, 3);
    // Both ends count, so the selection covers the first page of 1024 points exactly. The 10000
    // points fill nine pages and part of a tenth, hence pages 1 to 9 below.
    setText(bend, "group", "0-1023");
    cook();
    const geo::PageAttribute<float>& in = input().positions();
    const geo::PageAttribute<float>& result = const_cast<geo::Detail&>(out()).positions();
    EXPECT_NE(geo::slotMemory(result.slot(0)), geo::slotMemory(in.slot(0)));
    for (int64_t page = 1; page < 10; ++page) {
        EXPECT_EQ(geo::slotMemory(result.slot(page)), geo::slotMemory(in.slot(page))) << page;
    }
    // The last selected point and the first one after it, on either side of the page boundary.
    EXPECT_NE(position(out(), 1023), position(input(), 1023));
    EXPECT_EQ(position(out(), 1024), position(input(), 1024));
}

// The bad pattern is still set when the geometry is taken away, yet the message changes: a missing
// source is reported before the group is read. A failed cook leaves an empty output.
TEST_F(BendTest, Failures) {
    setText(bend, "group", "@x");
    EXPECT_EQ(cookFailure(bend), "Unsupported group pattern: @x");
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(bend), "Not enough sources specified.");
    EXPECT_EQ(out().pointCount(), 0);
    Bend alone(3, TrackedString("bend3"), &strings, 0);
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
}

// The capture region the button fits to the selected points.
struct Region {
    std::array<double, 3> origin, dir, up;
    double control, length;
};

// Needs all five parameters on the node, since each lookup is read without a check.
Region regionOf(const NodeBase& node) {
    const auto v = [&](const char* name, int c) {
        return node.findParm(name)->values[c];
    };
    return {{v("origin", 0), v("origin", 1), v("origin", 2)},
            {v("dir", 0), v("dir", 1), v("dir", 2)},
            {v("up", 0), v("up", 1), v("up", 2)},
            v("upvectorcontrol", 0),
            v("length", 0)};
}

// Origin and length are computed from extents and get gtest's small rounding allowance; the axes
// and the menu entry must match exactly.
void expectRegion(const Region& got, const Region& want) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(got.origin[c], want.origin[c]) << "origin " << c;
        EXPECT_EQ(got.dir[c], want.dir[c]) << "dir " << c;
        EXPECT_EQ(got.up[c], want.up[c]) << "up " << c;
    }
    EXPECT_EQ(got.control, want.control);
    EXPECT_DOUBLE_EQ(got.length, want.length);
}

// Bits 0, 1 and 2 of k choose the high side in x, y and z: k = 5 gives high x, low y, high z.
// Points 0 and 1 thus differ in x alone, which the cases with group "0 1" build on.
Points boxCorners(const std::array<double, 3>& lo, const std::array<double, 3>& hi) {
    Points p;
    for (int k = 0; k < 8; ++k) {
        p.push_back({k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
    }
    return p;
}

// Equal to the parameter defaults, so it stands for a button press that wrote nothing.
const Region kUnchanged = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 3, 1};

// The region runs along the longest side of the selection's bounding box. z wins only if strictly
// longest, and y wins a tie with x. The origin is the box's center, moved to the low end of the
// chosen axis: corners (1, 2, 3) and (3, 4, 4) give (2, 2, 3.5) and length 2. Up is z when the
// axis is y, and y otherwise.
TEST(BendButton, FitsTheCaptureRegionToTheSelectedPoints) {
    const struct {
        const char* what;
        Points points;
        const char* group;
        int groupType;
        Region region;
    } cases[] = {
        {"extents 2, 2, 1 take y",
         boxCorners({1, 2, 3}, {3, 4, 4}),
         "",
         0,
         {{2, 2, 3.5}, {0, 1, 0}, {0, 0, 1}, 2, 2}},
        {"extents 3, 1, 3 take x",
         boxCorners({0, 0, 0}, {3, 1, 3}),
         "",
         0,
         {{0, 0.5, 1.5}, {1, 0, 0}, {0, 1, 0}, 1, 3}},
        {"a cube takes y",
         boxCorners({0, 0, 0}, {1, 1, 1}),
         "",
         0,
         {{0.5, 0, 0.5}, {0, 1, 0}, {0, 0, 1}, 2, 1}},
        {"z strictly longest",
         boxCorners({0, 0, -1}, {1, 1, 3}),
         "",
         0,
         {{0.5, 0.5, -1}, {0, 0, 1}, {0, 1, 0}, 1, 4}},
        {"edges read as points",
         boxCorners({0, 0, 0}, {3, 1, 3}),
         "0 1",
         2,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 3}},
        {"vertices read as points",
         boxCorners({0, 0, 0}, {3, 1, 3}),
         "0 1",
         1,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 3}},
        {"primitives give their points",
         boxCorners({0, 0, 0}, {3, 1, 3}),
         "0",
         4,
         {{0, 0.5, 0}, {1, 0, 0}, {0, 1, 0}, 1, 3}},
        {"an empty selection changes nothing", boxCorners({0, 0, 0}, {3, 1, 3}), "empty", 3, kUnchanged},
        {"a rejected pattern changes nothing", boxCorners({0, 0, 0}, {3, 1, 3}), "@x", 3, kUnchanged},
        {"no points change nothing", {}, "", 0, kUnchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        sop_test::SourceSop source(&strings);
        source.setPoints(c.points);
        // Present in each case so that "empty" names a real group without members, which differs
        // from a pattern that is rejected.
        source.output()->addGroup(geo::AttributeOwner::Point, "empty", false, false);
        Bend bend(1, TrackedString("bend1"), &strings, 0);
        ASSERT_TRUE(bend.connect(0, &source, 0));
        setText(bend, "group", c.group);
        setParm(bend, "grouptype", 0, c.groupType);
        bend.pressButton("setcaptureregion");
        expectRegion(regionOf(bend), c.region);
    }
}

// Three presses that must write nothing: without a connection, with a name one letter short, and
// with a source that has no geometry. None of them changes the region, so the same defaults are
// expected after each.
TEST(BendButton, OtherButtonsAndAnUnconnectedInputChangeNothing) {
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    source.setPoints(boxCorners({0, 0, 0}, {3, 1, 3}));
    Bend bend(1, TrackedString("bend1"), &strings, 0);
    bend.pressButton("setcaptureregion");
    expectRegion(regionOf(bend), kUnchanged);
    ASSERT_TRUE(bend.connect(0, &source, 0));
    bend.pressButton("setcaptureregio");
    expectRegion(regionOf(bend), kUnchanged);
    source.setHasGeometry(false);
    bend.pressButton("setcaptureregion");
    expectRegion(regionOf(bend), kUnchanged);
}

// Same box as the first fitting case, on a node whose "up" parameter has been removed. The button
// must pass over the missing parameter and still write the others.
TEST(BendButton, ANodeWithoutUpGetsItsOtherWrites) {
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    source.setPoints(boxCorners({1, 2, 3}, {3, 4, 4}));
    Bend bend(1, TrackedString("bend1"), &strings, 0);
    ASSERT_TRUE(bend.connect(0, &source, 0));
    params::ParmsList& list = bend.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->name == "up") {
            // Only spare parameters can be removed.
            list.templateAt(i)->spare = true;
            ASSERT_TRUE(list.removeSpare(i));
            // Removing an entry changes the list being walked, so the loop ends here.
            break;
        }
    }
    ASSERT_EQ(bend.findParm("up"), nullptr);
    bend.pressButton("setcaptureregion");
    // regionOf can't be used here because it reads "up".
    const auto v = [&](const char* name, int c) {
        return bend.findParm(name)->values[c];
    };
    // Whole numbers and 3.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(v("origin", 0), 2);
    EXPECT_EQ(v("origin", 1), 2);
    EXPECT_EQ(v("origin", 2), 3.5);
    EXPECT_EQ(v("dir", 1), 1);
    EXPECT_EQ(v("upvectorcontrol", 0), 2);
    EXPECT_EQ(v("length", 0), 2);
}

}  // namespace
}  // namespace zv
