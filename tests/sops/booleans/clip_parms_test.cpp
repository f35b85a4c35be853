/*
 * Checks the clip node's parameters rather than its geometry: when they are disabled or hidden,
 * which values they accept and which message a bad setting gives. Tables drive most of it, with a
 * row holding the settings and the expected outcome. The failure rows pile up several faults at
 * once, so the message tells which check runs first. The later tests show that a failed cook keeps
 * the previous output and that oversized inputs are turned away by their counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "nodes/ch/manager.h"
#include "nodes/params/type_codes.h"
#include "sops/booleans/clip.h"
#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

class ClipParmsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clip.connect(0, &source, 0)); }
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(clip.parms(), name);
    }
    // Evaluates the condition against the node's current values, so a test must write the
    // parameters first. The name has to be one of the node's templates.
    bool disabled(const char* name) const {
        return clip.parms().evalCondition(templateOf(name)->disableWhen);
    }
    bool hidden(const char* name) const { return clip.parms().evalCondition(templateOf(name)->hideWhen); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Clip clip{1, TrackedString("clip1"), &strings, 0};
};

TEST_F(ClipParmsTest, ConditionsFollowKeepFillAndOrientation) {
    // Disabled and hidden are separate outcomes. "dosplit" is hidden unless clipop is 2, and at
    // clipop 2 it is still disabled while dofill is on, so row {2, 1, ...} expects true, false.
    const struct {
        double clipop, dofill, dirtype, usefill, useabove;
        const char* name;
        bool disabled, hidden;
    } cases[] = {
        {0, 0, 0, 1, 0, "dosplit", true, true},
        {2, 0, 0, 1, 0, "dosplit", false, false},
        {2, 1, 0, 1, 0, "dosplit", true, false},
        {1, 0, 0, 1, 0, "dosplit", true, true},
        {0, 0, 0, 1, 0, "usefillpolygons", true, true},
        {0, 0, 0, 1, 0, "fillpolygons", true, true},
        {0, 1, 0, 1, 0, "usefillpolygons", false, false},
        {0, 1, 0, 1, 0, "fillpolygons", false, false},
        {0, 1, 0, 0, 0, "fillpolygons", true, false},
        {0, 0, 1, 1, 0, "origin", true, true},
        {0, 0, 1, 1, 0, "dir", true, true},
        {0, 0, 0, 1, 0, "dir", false, false},
        {0, 0, 0, 1, 1, "aboveprims", true, true},
        {2, 0, 0, 1, 0, "aboveprims", true, false},
        {2, 0, 0, 1, 1, "aboveprims", false, false},
        {2, 0, 0, 1, 0, "useaboveprims", false, false},
        {0, 0, 0, 1, 0, "clipedges", true, false},
    };
    // Each row writes all five controlling parameters, so no row depends on what the one before it
    // left behind.
    for (const auto& c : cases) {
        setParm(clip, "clipop", 0, c.clipop);
        setParm(clip, "dofill", 0, c.dofill);
        setParm(clip, "dirtype", 0, c.dirtype);
        setParm(clip, "usefillpolygons", 0, c.usefill);
        setParm(clip, "useaboveprims", 0, c.useabove);
        EXPECT_EQ(disabled(c.name), c.disabled) << c.name << " clipop " << c.clipop << " dofill " << c.dofill;
        EXPECT_EQ(hidden(c.name), c.hidden) << c.name << " clipop " << c.clipop << " dofill " << c.dofill;
    }
    // The table never touches this toggle, and its last row found "clipedges" disabled, so the
    // change here comes from the toggle alone.
    setParm(clip, "useclipedges", 0, 1);
    EXPECT_FALSE(disabled("clipedges"));
}

TEST_F(ClipParmsTest, DistanceAndToleranceAcceptValuesOutsideTheirRanges) {
    setParm(clip, "dist", 0, -12);
    setParm(clip, "snaptol", 0, 3);
    // Read back exactly as written: neither the write nor the evaluation clamps.
    EXPECT_EQ(clip.findParm("dist")->evalNumeric(0), -12);
    EXPECT_EQ(clip.findParm("snaptol")->evalNumeric(0), 3);
}

// A cube with a 2-component, a string and a vertex attribute.
void cubeWithAttributes(geo::Detail& d) {
    test::addBox(d, {-1, -1, -1}, {1, 1, 1});
    const double zeros[3] = {};
    // Each attribute misses one requirement for placing the plane: "uv" has two components, "name"
    // holds strings and "N" sits on vertices. "rest" meets them, since integer components are
    // accepted.
    d.addAttribute(geo::AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, zeros);
    d.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 3, 0, nullptr);
    d.addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, zeros);
    d.addAttribute(geo::AttributeOwner::Point, "rest", geo::Storage::Int, 3, 0, zeros);
}

TEST_F(ClipParmsTest, FailuresComeInTheirOrderWithTheirTexts) {
    cubeWithAttributes(*source.output());
    ch::Manager manager{ch::Manager::Resolver{}};
    // The order is orientation, direction, attribute, group. The first row breaks all four and
    // must report the orientation; each later stage is reached by mending the ones before it.
    const struct {
        const char* what;
        double dirtype;
        double dirX;
        const char* dirExpression;
        const char* attrib;
        const char* group;
        const char* message;
    } cases[] = {
        {"transform first", 1, 0, nullptr, "uv", "@P>0", "Orient Plane with Transform is not supported yet."},
        {"zero direction", 0, 0, nullptr, "uv", "@P>0", "Invalid clipping plane direction."},
        {"direction from an expression without a value", 0, 1, "0/0", "uv", "",
         "Invalid clipping plane direction."},
        {"two components", 0, 1, nullptr, "uv", "@P>0", "Invalid clip attribute: \"uv\"."},
        {"string", 0, 1, nullptr, "name", "", "Invalid clip attribute: \"name\"."},
        {"vertex attribute", 0, 1, nullptr, "N", "", "Invalid clip attribute: \"N\"."},
        {"empty name", 0, 1, nullptr, "", "", "Invalid clip attribute: \"\"."},
        {"missing", 0, 1, nullptr, "Cd", "", "Invalid clip attribute: \"Cd\"."},
        {"group pattern", 0, 1, nullptr, "rest", "@P>0", "Unsupported group pattern: @P>0"},
        {"integer positions", 0, 1, nullptr, "rest", "", "no failure"},
    };
    for (const auto& c : cases) {
        // A fresh node per row starts with a cook count of zero and without the expression a
        // previous row may have set.
        Clip node(2, TrackedString("clip2"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setParm(node, "dirtype", 0, c.dirtype);
        setParm(node, "dir", 0, c.dirX);
        if (c.dirExpression) {
            // Only the expression's value can make this direction fail.
            setParm(node, "dir", 1, 1);
            TrackedString error;
            ASSERT_TRUE(manager.setExpression(nullptr, node.findParm("dir"), 0, c.dirExpression, &error))
                << error;
        }
        setText(node, "attrib", c.attrib);
        setText(node, "group", c.group);
        EXPECT_EQ(cookFailure(node), c.message) << c.what;
        // A refused cook does not count, so the counter stays at zero except in the row that
        // succeeds. Wrapping the literal in std::string compares the text, not the pointers.
        EXPECT_EQ(node.cookCount(), c.message == std::string("no failure") ? 1 : 0) << c.what;
    }
    // A connected source without geometry gives the same message as no connection at all.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(clip), "Not enough sources specified.");
    Clip unconnected(3, TrackedString("clip3"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

TEST_F(ClipParmsTest, FailedCookLeavesTheEarlierOutput) {
    test::addBox(*source.output(), {-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(cookFailure(clip), "no failure");
    geo::Signature before;
    clip.outputGeo(0)->signature(before);
    setText(clip, "attrib", "nope");
    EXPECT_EQ(cookFailure(clip), "Invalid clip attribute: \"nope\".");
    // Back to a valid attribute, so the zero direction is the only fault in the second failure.
    setText(clip, "attrib", "P");
    setParm(clip, "dir", 0, 0);
    EXPECT_EQ(cookFailure(clip), "Invalid clipping plane direction.");
    geo::Signature after;
    clip.outputGeo(0)->signature(after);
    // Neither failure may have touched the output, down to its signature.
    EXPECT_EQ(after, before);
}

// Inputs past the record bounds are refused before anything that scales with
// them is allocated; one vertex less passes.
void vertices(geo::Detail& d, int64_t n) {
    d.setVertexAndPrimitiveCounts(n, 0);
}
void tooManyVertices(sop_test::LimitInputs& in) {
    // 2^29 - 1 vertices, the smallest count that is refused; mostVertices has one less and passes.
    vertices(in.first, 536870911);
}
void mostVertices(sop_test::LimitInputs& in) {
    vertices(in.first, 536870910);
}
void tooManyPoints(sop_test::LimitInputs& in) {
    // 2^31 - 1, the largest 32-bit signed value. Too many points are reported with the vertex
    // message.
    in.first.setPointCount(2147483647);
}
void tooManyPrimitives(sop_test::LimitInputs& in) {
    in.first.setVertexAndPrimitiveCounts(0, 2147483647);
}

// The zero "dir" would fail by itself with a direction message. Getting the size message instead
// shows that the counts are checked before the plane. The passing row keeps the default direction
// and expects no message.
const sop_test::LimitCase kLimitCases[] = {
    {"vertices", makeClip, {{"dir", 0}}, tooManyVertices, "Too many vertices to clip."},
    {"one vertex less", makeClip, {}, mostVertices, nullptr},
    {"points", makeClip, {{"dir", 0}}, tooManyPoints, "Too many vertices to clip."},
    {"primitives", makeClip, {{"dir", 0}}, tooManyPrimitives, "Too many primitives to clip."},
};

class ClipLimitTest : public testing::TestWithParam<sop_test::LimitCase> {};

TEST_P(ClipLimitTest, RefusesBeforeItAllocates) {
    sop_test::expectLimitOutcome(GetParam());
}

// Makes a separate test of each row, so one refusal that fails does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rows, ClipLimitTest, testing::ValuesIn(kLimitCases));

}  // namespace
}  // namespace zv
