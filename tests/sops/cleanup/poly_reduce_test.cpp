/*
 * Tests a PolyReduce node through its parameters and its three inputs: geometry, rest geometry and
 * viewpoints. Most tests fill the source with a quad grid, cook once for a baseline, change one
 * thing and cook again, then require the result to be equal or different. cookInto keeps those
 * baselines as copies. The rest cover error and warning texts, size limits, points that must keep
 * their place and parameters driven by expressions. The fixture connects input 0; the other two
 * are connected by the tests that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/polyreduce_test_support.h"
#include "nodes/ch/manager.h"
#include "nodes/params/parm.h"
#include "sops/cleanup/poly_reduce.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;

namespace reduce_test = geo::cleanup::test;

// Same points, positions and primitives.
bool sameGeometry(const geo::Detail& a, const geo::Detail& b) {
    // Equal counts are settled first because the loops below index b up to the counts of a.
    // Positions are compared exactly and in order; attributes other than position play no part.
    if (a.pointCount() != b.pointCount() || a.primitiveCount() != b.primitiveCount()) {
        return false;
    }
    for (int64_t p = 0; p < a.pointCount(); ++p) {
        if (sop_test::position(a, p) != sop_test::position(b, p)) {
            return false;
        }
    }
    for (int64_t q = 0; q < a.primitiveCount(); ++q) {
        if (sop_test::primPoints(a, q) != sop_test::primPoints(b, q)) {
            return false;
        }
    }
    return true;
}
using geo::AttributeOwner;

constexpr const char* kRestWarning = "Rest geometry has a different number of points; it is ignored.";

// The string table comes first because the sources and the node are constructed with its address
// and must be gone before it.
class PolyReduceTest : public testing::Test {
public:
    PolyReduceTest()
        : source(&strings, 9),
          rest(&strings, 10),
          view(&strings, 12),
          node(11, TrackedString("polyreduce1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void setText(const char* name, const char* text) {
        node.findParm(name)->setString(0, TrackedString(text));
    }
    // The message of a failed cook.
    std::string failure() { return cookFailure(node); }
    void setInstances(int count) {
        // setInstanceCount takes a parameter's index, so "controlattribs" is searched by name. An
        // instance adds parameters whose names end in its number, such as "attribname1".
        int32_t i = 0;
        while (i < node.parms().count() && node.parms().parmAt(i)->name != "controlattribs") {
            ++i;
        }
        ASSERT_TRUE(node.parms().setInstanceCount(i, count));
    }
    // A copy of the output of one cook.
    void cookInto(geo::Detail& d) {
        ASSERT_NO_THROW(node.cook());
        // The copy is needed because the next cook replaces what out() refers to.
        d = out();
    }

    StringsTable strings;
    sop_test::SourceSop source;
    sop_test::SourceSop rest;
    sop_test::SourceSop view;
    PolyReduce node;
};

TEST_F(PolyReduceTest, SensitivityInstancesStartEnabledWithWeightOne) {
    setInstances(1);
    ASSERT_NE(node.findParm("attribenabled1"), nullptr);
    EXPECT_EQ(node.findParm("attribenabled1")->evalNumeric(0), 1);
    EXPECT_EQ(node.findParm("attribweight1")->evalNumeric(0), 1);
}

TEST_F(PolyReduceTest, FailuresAndWarnings) {
    reduce_test::quadGrid(input(), 2, 2);
    // One bad pattern is set at a time and cleared before the next; otherwise the message could
    // come from an earlier parameter.
    setText("group", "@P>0");
    EXPECT_EQ(failure(), "Unsupported group pattern: @P>0");
    setText("group", "");
    setText("hardfeaturepoints", "@P>0");
    EXPECT_EQ(failure(), "Unsupported group pattern: @P>0");
    setText("hardfeaturepoints", "");
    setText("softfeaturepoints", "@P>1");
    EXPECT_EQ(failure(), "Unsupported group pattern: @P>1");
    setText("softfeaturepoints", "");

    ASSERT_TRUE(node.connect(1, &rest, 0));
    // Four points against the input's nine: the cook succeeds, ignores the rest geometry and
    // leaves a single warning.
    reduce_test::quadGrid(*rest.output(), 1, 1);
    ASSERT_NO_THROW(node.cook());
    ASSERT_EQ(node.messages().size(), 1u);
    EXPECT_EQ(node.messages()[0].kind, kMessageWarning);
    EXPECT_EQ(std::string(node.messages()[0].text), kRestWarning);

    source.setHasGeometry(false);
    EXPECT_EQ(failure(), "Not enough sources specified.");
    // A node with nothing connected reports the same text as one whose source has no geometry.
    PolyReduce unconnected(13, TrackedString("polyreduce2"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

// Inputs over the limits fail before any of their elements is read or sized,
// and the output keeps the last cook's geometry.
TEST_F(PolyReduceTest, TooMuchGeometry) {
    reduce_test::quadGrid(input(), 2, 2);
    ASSERT_NO_THROW(node.cook());
    // Each row exceeds one limit on its own: 2^30 points without primitives, or 2^29 vertices in a
    // single primitive on four points.
    const struct {
        const char* name;
        int64_t points;
        int64_t vertices;
    } cases[] = {
        {"points", int64_t{1073741824}, 0},
        {"vertices", 4, int64_t{536870912}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input().clear();
        input().setPointCount(c.points);
        input().setVertexAndPrimitiveCounts(c.vertices, c.vertices > 0 ? 1 : 0);
        if (c.vertices > 0) {
            input().setPrimitive(0, 0, static_cast<int32_t>(c.vertices), true);
        }
        EXPECT_EQ(failure(), "Too much geometry.");
        // Nine points and four quads are the 2 x 2 grid of the first cook, so the failed cook has
        // not touched the output.
        EXPECT_EQ(out().pointCount(), 9);
        EXPECT_EQ(out().primitiveCount(), 4);
    }
}

TEST_F(PolyReduceTest, DefaultsGiveTheInputBackIntact) {
    reduce_test::quadGrid(input(), 4, 3);
    ASSERT_NO_THROW(node.cook());
    sop_test::expectSameGeometry(out(), input(), 0);
    EXPECT_TRUE(node.messages().empty());
}

TEST_F(PolyReduceTest, RepeatedCooksEqualAFirstCook) {
    reduce_test::quadGrid(input(), 8, 8);
    set("percentage", 30);
    geo::Detail first(&strings);
    cookInto(first);
    // Without a real reduction the comparisons below would merely compare copies of the input.
    EXPECT_LT(first.primitiveCount(), input().primitiveCount());
    geo::Detail second(&strings);
    cookInto(second);
    sop_test::expectSameGeometry(second, first, 0);
    // Covers both paths: the second cook ran with whatever buffers the first had left, the next
    // one has to build them anew and must agree.
    node.releaseCookBuffers();
    geo::Detail afterRelease(&strings);
    cookInto(afterRelease);
    sop_test::expectSameGeometry(afterRelease, first, 0);

    // Weights of an earlier cook do not carry over once their parameters are off.
    setText("softfeaturepoints", "0-20");
    set("softfeaturepointweight", 1000);
    set("vattribseamweight", 5);
    // A single differing value at vertex 3 gives the input a uv attribute that is not constant. It
    // stays on the input afterwards, so the last cook has to match with the attribute still
    // present.
    input()
        .addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 1, 0, nullptr)
        ->setFromDouble(3, 0, 1);
    // This result is not compared; the cook is there to leave weights behind that the next one
    // must not pick up.
    geo::Detail weighted(&strings);
    cookInto(weighted);
    setText("softfeaturepoints", "");
    set("vattribseamweight", 1);
    setText("seamattribs", "");
    geo::Detail plain(&strings);
    cookInto(plain);
    sop_test::expectSameGeometry(plain, first, 0);
}

TEST_F(PolyReduceTest, TargetByExpressionIsClamped) {
    reduce_test::quadGrid(input(), 8, 8);
    set("percentage", 50);
    set("finalcount", 20);
    ch::Manager manager{ch::Manager::Resolver{}};
    params::Parm* target = node.findParm("target");
    // Fractions are cut, not rounded, and the result is held to 0..3: 2.9 gives 2, -2 gives 0 and
    // 7 gives 3. For each row a second node gets the whole number directly, and both outputs must
    // match.
    const struct {
        const char* expression;
        int32_t mode;
    } cases[] = {{"2.9", 2}, {"-2", 0}, {"7", 3}};
    for (const auto& c : cases) {
        PolyReduce direct(14, TrackedString("direct"), &strings, 0);
        ASSERT_TRUE(direct.connect(0, &source, 0));
        sop_test::setParm(direct, "percentage", 0, 50);
        sop_test::setParm(direct, "finalcount", 0, 20);
        sop_test::setParm(direct, "target", 0, c.mode);
        ASSERT_NO_THROW(direct.cook());
        TrackedString error;
        ASSERT_TRUE(manager.setExpression(nullptr, target, 0, c.expression, &error)) << error;
        ASSERT_NO_THROW(node.cook());
        sop_test::expectSameGeometry(out(), *direct.outputGeo(0), 0);
    }
    // The last row ran in mode 3, where "finalcount" is a number of points.
    EXPECT_EQ(out().pointCount(), 20);
}

TEST_F(PolyReduceTest, PassThroughAndLockedPointsKeepTheirPlace) {
    // A 6 x 6 grid, then an open polygon and a closed two-gon on its last row.
    reduce_test::quadGrid(input(), 6, 6);
    const int64_t prims = input().primitiveCount();
    reduce_test::Points points;
    for (int64_t p = 0; p < input().pointCount(); ++p) {
        const math::Vec3<float> v = sop_test::position(input(), p);
        points.push_back({v.x, v.y, v.z});
    }
    // build takes the points and primitives together, so the 36 quads are read back first and the
    // two extra primitives appended to them.
    std::vector<reduce_test::Prim> all;
    for (int64_t q = 0; q < prims; ++q) {
        all.push_back({sop_test::primPoints(input(), q)});
    }
    all.push_back({{42, 43, 44}, false});
    all.push_back({{45, 46}});
    reduce_test::build(input(), points, all);
    set("percentage", 10);
    // A row has seven points, so 3 and 10 are neighbours in adjacent rows and the text names one
    // grid edge.
    setText("hardfeatureedges", "p3-10");
    ASSERT_NO_THROW(node.cook());
    ASSERT_GE(out().primitiveCount(), 2);
    EXPECT_LT(out().primitiveCount(), prims);
    // Copied primitives come first, on points with their exact positions.
    const struct {
        int64_t prim;
        std::vector<int64_t> points;
        bool closed;
    } copied[] = {{0, {42, 43, 44}, false}, {1, {45, 46}, true}};
    for (const auto& c : copied) {
        EXPECT_EQ(out().primitiveInfo(c.prim).closed, c.closed);
        // Points may be renumbered by the reduction, so the copies are matched by position instead
        // of by point number.
        const std::vector<int64_t> got = sop_test::primPoints(out(), c.prim);
        ASSERT_EQ(got.size(), c.points.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(sop_test::position(out(), got[k]), sop_test::position(input(), c.points[k])) << k;
        }
    }
    // Both ends of the hard edge keep their place.
    for (const int64_t p : {3, 10}) {
        bool found = false;
        for (int64_t q = 0; q < out().pointCount(); ++q) {
            found = found || sop_test::position(out(), q) == sop_test::position(input(), p);
        }
        EXPECT_TRUE(found) << p;
    }
}

TEST_F(PolyReduceTest, HardPointTexts) {
    reduce_test::quadGrid(input(), 6, 6);
    set("percentage", 10);
    // An empty text means no hard points, but a single blank acts like "*" and holds all 49
    // points, as "0-48" does, so nothing can be removed. Holding point 0 alone still lets the grid
    // shrink.
    const struct {
        const char* text;
        bool reduced;
    } cases[] = {{"", true}, {" ", false}, {"*", false}, {"0-48", false}, {"0", true}};
    for (const auto& c : cases) {
        setText("hardfeaturepoints", c.text);
        ASSERT_NO_THROW(node.cook()) << c.text;
        // The quotes make the blank text visible in a failure message.
        EXPECT_EQ(out().pointCount() < input().pointCount(), c.reduced) << '"' << c.text << '"';
    }
}

TEST_F(PolyReduceTest, RestGeometryChangesWhatIsMeasured) {
    // A grid folded along x = 3 in the rest geometry: the fold keeps its points.
    reduce_test::quadGrid(input(), 6, 1);
    set("target", 2);
    set("finalcount", 2);
    // The baseline without rest geometry: the strip is flat, so nothing marks the points at x = 3
    // as special.
    geo::Detail flat(&strings);
    cookInto(flat);
    ASSERT_TRUE(node.connect(1, &rest, 0));
    geo::Detail& folded = *rest.output();
    reduce_test::quadGrid(folded, 6, 1);
    for (int64_t p = 0; p < folded.pointCount(); ++p) {
        const double x = folded.P()->getAsDouble(p, 0);
        // Lifts the part beyond x = 3 with a slope of 2: x = 4 goes to z = 2 and x = 6 to z = 6.
        folded.P()->setFromDouble(p, 2, x > 3 ? (x - 3) * 2 : 0);
    }
    ASSERT_NO_THROW(node.cook());
    EXPECT_TRUE(node.messages().empty());
    bool foldKept = false;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const math::Vec3<float> v = sop_test::position(out(), p);
        // Output positions follow input 0, which is flat.
        EXPECT_NEAR(v.z, 0.0f, 1e-6) << p;
        // Exact comparison works here because a point that is kept has not moved.
        foldKept = foldKept || v.x == 3.0f;
    }
    EXPECT_TRUE(foldKept);
    EXPECT_FALSE(sameGeometry(out(), flat));

    // Another point count: the warning, and input 0's own positions measured.
    reduce_test::quadGrid(folded, 5, 1);
    ASSERT_NO_THROW(node.cook());
    ASSERT_EQ(node.messages().size(), 1u);
    EXPECT_EQ(std::string(node.messages()[0].text), kRestWarning);
    EXPECT_TRUE(sameGeometry(out(), flat));
}

TEST_F(PolyReduceTest, SensitivityInstancesAreRead) {
    // A bowl, so that every collapse has a cost for the weights to scale.
    reduce_test::quadGrid(input(), 8, 8);
    for (int64_t p = 0; p < input().pointCount(); ++p) {
        const double x = input().P()->getAsDouble(p, 0) - 4;
        const double y = input().P()->getAsDouble(p, 1) - 4;
        // The lowest point is the grid's centre (4, 4); the corners rise to 0.1 * (16 + 16) = 3.2.
        input().P()->setFromDouble(p, 2, 0.1 * (x * x + y * y));
    }
    geo::Attribute* cd =
        input().addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < input().pointCount(); ++p) {
        // Rows have nine points, so columns 0 to 3 get 0 and columns 4 to 8 get 1, a step that
        // runs across the whole grid.
        cd->setFromDouble(p, 0, p % 9 < 4 ? 0 : 1);
    }
    set("percentage", 30);
    geo::Detail plain(&strings);
    cookInto(plain);
    setInstances(1);
    setText("attribname1", "Cd");
    geo::Detail sensitive(&strings);
    cookInto(sensitive);
    // Rules out an empty output, which would also count as different from the baseline.
    EXPECT_GT(sensitive.pointCount(), 0);
    EXPECT_FALSE(sameGeometry(sensitive, plain));
    // The attribute name stays set, so the switch alone has to bring back the baseline.
    sop_test::setParm(node, "attribenabled1", 0, 0);
    geo::Detail disabled(&strings);
    cookInto(disabled);
    sop_test::expectSameGeometry(disabled, plain, 0);
}

TEST_F(PolyReduceTest, ViewInputWithoutPointsChangesNothing) {
    reduce_test::quadGrid(input(), 8, 8);
    set("percentage", 30);
    geo::Detail plain(&strings);
    cookInto(plain);
    ASSERT_TRUE(node.connect(2, &view, 0));
    // The input is connected and has geometry, but no points: a different case from an open input,
    // with the same result required.
    reduce_test::build(*view.output(), {}, {});
    geo::Detail withView(&strings);
    cookInto(withView);
    sop_test::expectSameGeometry(withView, plain, 0);
}

}  // namespace
}  // namespace zv
