/*
 * Tests how PolyWire treats its parameters, inputs and failures rather than the shape it makes.
 * The fixture feeds one node a three-point polyline; tests set parameters, cook, and compare the
 * output with that of a second node on the same source, or the failure message with the expected
 * one. The limit rows instead give expectLimitOutcome a factory, the writes, an input builder and
 * the expected message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/ch/manager.h"
#include "nodes/params/type_codes.h"
#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// The members stand in order of dependence: source and wire are given the address of strings, and
// wire is connected to source, so strings is built first and destroyed last.
class PolyWireNodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wire.connect(0, &source, 0));
        // Filling the source after connecting it works because its cook does nothing and leaves
        // the output as the test set it.
        sop_test::setPolylines(*source.output(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
    }
    const geo::Detail& out() const { return *wire.outputGeo(0); }
    // Returns the words by value, so a signature taken now can be held against the output after
    // later cooks.
    geo::Signature signature() const {
        geo::Signature words;
        out().signature(words);
        return words;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyWire wire{1, TrackedString("polywire1"), &strings, 0};
};

// Values below the lower end are raised to it: 2 divisions become 3, and a maxscale of 0.5 becomes
// 1. The radius and div rows with 25 and 40 show that larger values are kept as set.
TEST_F(PolyWireNodeTest, StrictEndsClampStoredValues) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"div", 2, 3},        {"segs", 0, 1},     {"maxvalence", -5, 0},
        {"maxscale", 0.5, 1}, {"radius", 25, 25}, {"div", 40, 40},
    };
    for (const auto& c : cases) {
        setParm(wire, c.name, 0, c.set);
        EXPECT_EQ(wire.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " set to " << c.set;
    }
}

TEST_F(PolyWireNodeTest, LabelsBeyondTheInputFallBackToTheDefault) {
    // The index counts from 0 and the label from 1.
    EXPECT_EQ(wire.inputLabel(1), "Input 2");
    EXPECT_EQ(wire.inputLabel(3), "Input 4");
}

TEST_F(PolyWireNodeTest, SegmentScalesChangeNothing) {
    ASSERT_EQ(cookFailure(wire), "no failure");
    PolyWire other(2, TrackedString("polywire2"), &strings, 0);
    ASSERT_TRUE(other.connect(0, &source, 0));
    setParm(other, "usesegscale", 0, 0);
    setParm(other, "segscale", 0, 3);
    setParm(other, "segscale", 1, 7);
    ASSERT_EQ(cookFailure(other), "no failure");
    // A tolerance of 0 demands equal positions, not close ones.
    sop_test::expectSameGeometry(*other.outputGeo(0), out(), 0);
}

TEST_F(PolyWireNodeTest, ReleaseBeforeAndBetweenCooksKeepsTheResult) {
    // Released before the first cook as well, when the node has not yet filled its buffers.
    wire.releaseCookBuffers();
    ASSERT_EQ(cookFailure(wire), "no failure");
    // A copy is needed: out() refers to the node's own output, and comparing that with itself
    // after the second cook would prove nothing.
    geo::Detail first(&strings);
    first = out();
    wire.releaseCookBuffers();
    ASSERT_EQ(cookFailure(wire), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
}

// Override attributes and parameter values outside their menus, each
// compared with the output of plain settings.
struct SettingCase {
    // what becomes the test name, so it may not hold spaces. A text starting with '=' is an
    // expression in writes but not in same. An empty same stands for a node left at its defaults.
    const char* what;
    std::vector<sop_test::ParmWrite> writes;
    std::vector<sop_test::ParmWrite> same;
};

class PolyWireSettings : public PolyWireNodeTest, public testing::WithParamInterface<SettingCase> {};

TEST_P(PolyWireSettings, ReadAsTheSameOutput) {
    const SettingCase& c = GetParam();
    geo::Detail& in = *source.output();
    geo::Attribute* name =
        in.addAttribute(geo::AttributeOwner::Point, "label", geo::Storage::String, 1, 0, nullptr);
    // String attributes hold ids in int pages, so the text is added first and its id stored, here
    // for point 0.
    std::get<geo::PageAttribute<int>>(name->values).set(0, 0, name->addString("a"));
    // One default per component, giving up2 two components where a direction has three.
    const double twos[2] = {2, 2};
    geo::Attribute* flat =
        in.addAttribute(geo::AttributeOwner::Point, "up2", geo::Storage::Float, 2, 0, twos);
    (void)flat;
    geo::Attribute* scale =
        in.addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Float, 1, 0, nullptr);
    // With a scale of 2 on the three points, a setting that wrongly turns scaling on or off shows
    // in the output.
    for (int64_t p = 0; p < 3; ++p) {
        scale->setFromDouble(p, 0, 2);
    }
    PolyWire a(2, TrackedString("a"), &strings, 0);
    PolyWire b(3, TrackedString("b"), &strings, 0);
    ASSERT_TRUE(a.connect(0, &source, 0));
    ASSERT_TRUE(b.connect(0, &source, 0));
    ch::Manager manager{ch::Manager::Resolver{}};
    for (const sop_test::ParmWrite& w : c.writes) {
        // An expression carries values that a plain write would clamp: a maxscale of 0.5 would be
        // stored as 1. The text after the '=' is the expression, in this table a bare number.
        if (w.text && w.text[0] == '=') {
            TrackedString error;
            ASSERT_TRUE(manager.setExpression(nullptr, a.findParm(w.name), w.component, w.text + 1, &error))
                << error;
            continue;
        }
        sop_test::writeParm(a, w);
    }
    for (const sop_test::ParmWrite& w : c.same) {
        sop_test::writeParm(b, w);
    }
    ASSERT_EQ(cookFailure(a), "no failure");
    ASSERT_EQ(cookFailure(b), "no failure");
    sop_test::expectSameGeometry(*a.outputGeo(0), *b.outputGeo(0), 0);
}

// Up modes 7 and -1 must act like 0. A usescaleattrib of 1.9 must act like 1, so the pscale of 2
// gives the output of radius 0.2, while 2 must act like the default. A scale attribute that is
// missing or holds strings, or an up attribute with two components, must leave the default output.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolyWireSettings,
    testing::Values(
        SettingCase{"MaxScaleBelowOne", {{"maxscale", 0, 0, "=0.5"}, {"jointcorrect", 1}}, {{"maxscale", 1}}},
        SettingCase{
            "UpModeAboveTwo", {{"upenable", 0, 0, "=7"}, {"upattrib", 0, 0, "up2"}}, {{"upenable", 0}}},
        SettingCase{"UpModeNegative", {{"upenable", 0, 0, "=-1"}, {"upvector", 1, 0}}, {{"upenable", 0}}},
        SettingCase{"MenuTruncates", {{"usescaleattrib", 0, 0, "=1.9"}}, {{"radius", 0.2}}},
        SettingCase{"MenuTwoIsConstant", {{"usescaleattrib", 0, 0, "=2"}}, {}},
        SettingCase{"StringScale", {{"usescaleattrib", 1}, {"scaleattrib", 0, 0, "label"}}, {}},
        SettingCase{"MissingScale", {{"usescaleattrib", 1}, {"scaleattrib", 0, 0, "nothing"}}, {}},
        SettingCase{"TwoComponentUp", {{"upenable", 2}, {"upattrib", 0, 0, "up2"}}, {}},
        SettingCase{"TextureOffIgnoresTheVAttribute",
                    {{"dotexture", 0}, {"usetextvattrib", 1}, {"textvattrib", 0, 0, "pscale"}},
                    {{"dotexture", 0}}}),
    [](const auto& info) { return info.param.what; });

TEST_F(PolyWireNodeTest, FailuresKeepThePreviousOutput) {
    ASSERT_EQ(cookFailure(wire), "no failure");
    // Taken from a good cook, to be compared after two failed ones.
    const geo::Signature before = signature();
    setText(wire, "group", "@P>0");
    EXPECT_EQ(cookFailure(wire), "Unsupported group pattern: @P>0");
    // Cleared so that the next failure can come from segs alone.
    setText(wire, "group", "");
    // Still fits a 32-bit int, so the refusal has to come from the element count worked out from
    // it.
    setParm(wire, "segs", 0, 2000000000);
    EXPECT_EQ(cookFailure(wire), "Too many elements.");
    EXPECT_EQ(signature(), before);

    // A connected source without geometry must fail with the same message as no connection.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(wire), "Not enough sources specified.");
    PolyWire unconnected(3, TrackedString("polywire3"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

void onePolyline(sop_test::LimitInputs& inputs) {
    sop_test::setPolylines(inputs.first, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
}

void hugeDivisionsAttribute(sop_test::LimitInputs& inputs) {
    onePolyline(inputs);
    // Passed as the attribute's default, so the points read 1e12. That is beyond a 32-bit int, and
    // converting it before checking the range would be undefined.
    const double huge = 1e12;
    inputs.first.addAttribute(geo::AttributeOwner::Point, "div", geo::Storage::Double, 1, 0, &huge);
}

void tooManyPoints(sop_test::LimitInputs& inputs) {
    // 2^30, or 1073741824, points and no primitives, so the point count alone has to trigger the
    // refusal.
    inputs.first.setPointCount(int64_t{1} << 30);
}

class PolyWireLimits : public testing::TestWithParam<sop_test::LimitCase> {};

TEST_P(PolyWireLimits, RefuseBeforeAllocating) {
    sop_test::expectLimitOutcome(GetParam());
}

// The modest row, 1000 segments by 10 divisions, names no message: it guards against limits so
// tight that they refuse ordinary sizes.
INSTANTIATE_TEST_SUITE_P(
    Rows, PolyWireLimits,
    testing::Values(
        sop_test::LimitCase{
            "segments", makePolyWire, {{"segs", 2000000000}}, onePolyline, "Too many elements."},
        sop_test::LimitCase{
            "divisions", makePolyWire, {{"div", 2000000000}}, onePolyline, "Too many elements."},
        sop_test::LimitCase{"divisions attribute",
                            makePolyWire,
                            {{"usedivattrib", 1}},
                            hugeDivisionsAttribute,
                            "Too many elements."},
        sop_test::LimitCase{"points", makePolyWire, {}, tooManyPoints, "Too many points."},
        sop_test::LimitCase{"modest", makePolyWire, {{"segs", 1000}, {"div", 10}}, onePolyline, nullptr}),
    [](const testing::TestParamInfo<sop_test::LimitCase>& info) {
        // GoogleTest accepts letters, digits and underscores here, so "divisions attribute"
        // becomes "divisions_attribute".
        std::string name = info.param.what;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

}  // namespace
}  // namespace zv
