/*
 * Checks the distances and the mask that the DistanceAlongGeometry node writes to points, on a
 * grid small enough to work out by hand. The fixture connects one source to one node; a test edits
 * the source's detail or the parameters, cooks, and reads a whole attribute back as a vector.
 * Expected masks are computed from the node's own remap ramp, so they follow its shape. Parameters
 * persist between the cooks of one test, so later steps build on earlier ones. Metrics 0, 1 and 2
 * measure along edges, over the surface and by the heat method.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/attributes/distance_along_geometry.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

constexpr int kSide = 3;
constexpr int kPoints = kSide * kSide;

TEST(DistanceAlongGeometryParms, RemapStartsAtOneAndFallsToZero) {
    StringsTable strings;
    DistanceAlongGeometry node(1, TrackedString("distancealonggeometry1"), &strings, 0);
    const params::Ramp ramp = params::Ramp::fromParms(node.parms(), "remap");
    ASSERT_EQ(ramp.keys().size(), 2u);
    EXPECT_EQ(ramp.keys()[0].value, 1);
    EXPECT_EQ(ramp.keys()[1].value, 0);
    EXPECT_EQ(ramp.keys()[0].interp, params::kRampMonotoneCubic);
}

// A 3 x 3 grid of points x + 3y at (x, y, 0) under four unit quads.
class DistanceAlongGeometryTest : public testing::Test {
public:
    void SetUp() override {
        geo::Detail& d = *source.output();
        d.setPointCount(kPoints);
        for (int p = 0; p < kPoints; ++p) {
            d.P()->setFromDouble(p, 0, p % kSide);
            d.P()->setFromDouble(p, 1, p / kSide);
        }
        // Quad q owns vertices 4q to 4q + 3. Tests below rely on this numbering when they open a
        // quad or move one of its corners.
        d.setVertexAndPrimitiveCounts(16, 4);
        int q = 0;
        for (int y = 0; y + 1 < kSide; ++y) {
            for (int x = 0; x + 1 < kSide; ++x, ++q) {
                const int p = x + kSide * y;
                // The corners run round the quad: for p = 0 they are 0, 1, 4, 3. In plain row
                // order, 0, 1, 3, 4, the outline would cross itself.
                const int corners[] = {p, p + 1, p + 1 + kSide, p + kSide};
                d.setPrimitive(q, 4 * q, 4, true);
                for (int k = 0; k < 4; ++k) {
                    d.setVertexPoint(4 * q + k, corners[k]);
                }
            }
        }
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v) { setParm(node, name, 0, v); }
    std::vector<double> column(const char* name) const {
        std::vector<double> v;
        for (int p = 0; p < kPoints; ++p) {
            v.push_back(valueOf(out(), AttributeOwner::Point, name, p));
        }
        return v;
    }
    // The output is read after the release, so it must not be among the things released.
    void cook() {
        ASSERT_EQ(cookFailure(node), "no failure");
        node.releaseCookBuffers();
    }
    double ramp(double t) const { return params::Ramp::fromParms(node.parms(), "remap").lookup(t); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    DistanceAlongGeometry node{1, TrackedString("distancealonggeometry1"), &strings, 0};
};

// The sizes are checked first because the loop indexes expected by the length of actual. A
// tolerance of 0 asks for equal values.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "point " << i;
    }
}

TEST_F(DistanceAlongGeometryTest, DefaultsWriteMinusOneWithoutStarts) {
    cook();
    expectNear(column("dist"), std::vector<double>(kPoints, -1), 0);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "mask"), nullptr);
    const geo::Attribute* dist = out().findAttribute(AttributeOwner::Point, "dist");
    EXPECT_EQ(dist->storage, Storage::Float);
    EXPECT_EQ(dist->tupleSize, 1);
    // Blanks and tabs only are no start points either.
    setString(node, "startpts", " \t ");
    cook();
    expectNear(column("dist"), std::vector<double>(kPoints, -1), 0);
}

TEST_F(DistanceAlongGeometryTest, MetricsFromOneCorner) {
    setString(node, "startpts", "0");
    const double r2 = std::sqrt(2.0), r5 = std::sqrt(5.0);
    set("distmetric", 0);
    cook();
    expectNear(column("dist"), {0, 1, 2, 1, 2, 3, 2, 3, 4}, 1e-6);
    set("distmetric", 1);
    cook();
    // Point 8 at (2, 2) is 4 away along edges but 2 * sqrt(2), about 2.83, over the surface; point
    // 5 at (2, 1) is sqrt(5), about 2.24.
    expectNear(column("dist"), {0, 1, 2, 1, r2, r5, 2, r5, 2 * r2}, 1e-6);
    set("distmetric", 2);
    cook();
    const std::vector<double> heat = column("dist");
    EXPECT_EQ(heat[0], 0.0);
    // The heat method approximates the distance, hence the wide tolerance, though the start point
    // itself must read exactly 0.
    expectNear(heat, {0, 1, 2, 1, r2, r5, 2, r5, 2 * r2}, 0.35);
    // Points 1 and 3 mirror each other across the diagonal through the start, so their values must
    // agree closely.
    EXPECT_NEAR(heat[1], heat[3], 1e-5);
}

TEST_F(DistanceAlongGeometryTest, PatternErrorsFailTheCook) {
    setString(node, "startpts", "@x");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @x");
    // With the bad start pattern still set, a failure could come from there and not from group.
    setString(node, "startpts", "0");
    setString(node, "group", "@y");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @y");
    DistanceAlongGeometry unconnected(2, TrackedString("distancealonggeometry2"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

TEST_F(DistanceAlongGeometryTest, HeatMetricNeedsClosedPolygons) {
    geo::Detail& d = *source.output();
    // The quad keeps its vertices 12 to 15 but is now open: the heat metric refuses such input and
    // the surface metric accepts it.
    d.setPrimitive(3, 12, 4, false);
    set("distmetric", 2);
    EXPECT_EQ(cookFailure(node), "Unsupported input type. Input must be a mesh.");
    set("distmetric", 1);
    EXPECT_EQ(cookFailure(node), "no failure");
}

TEST_F(DistanceAlongGeometryTest, InvalidNamesFallBackOrSkipTheMask) {
    setString(node, "startpts", "0");
    set("enableoutmask", 1);
    // The position attribute P, a leading digit, a dash, a space and an empty name are all
    // refused. The distance then goes to __dist, while the mask is not written at all.
    for (const char* name : {"P", "2d", "a-b", "a b", ""}) {
        SCOPED_TRACE(name);
        setString(node, "outattrib", name);
        setString(node, "outmask", name);
        cook();
        EXPECT_NE(out().findAttribute(AttributeOwner::Point, "__dist"), nullptr);
        EXPECT_EQ(out().attributes(AttributeOwner::Point).live.size(), 2u) << "P and __dist only";
    }
}

TEST_F(DistanceAlongGeometryTest, DomainGroupFiltersTheWrittenPoints) {
    setString(node, "startpts", "0");
    setString(node, "group", "0 1 2");
    set("grouptype", 3);
    set("distmetric", 0);
    cook();
    // The search runs over the whole grid; outside points read 0.
    expectNear(column("dist"), {0, 1, 2, 0, 0, 0, 0, 0, 0}, 1e-6);
    // Heat: every point of a polygon touching the group takes part, and
    // every point is written.
    set("distmetric", 2);
    // Point 1 belongs to the quads (0, 1, 4, 3) and (1, 2, 5, 4), so points 0 to 5 take part and
    // points 6 to 8 read 0.
    setString(node, "group", "1");
    cook();
    const std::vector<double> heat = column("dist");
    EXPECT_EQ(heat[0], 0.0);
    for (int p = 1; p < kPoints; ++p) {
        if (p <= 5) {
            EXPECT_GT(heat[p], 0.5) << "point " << p;
        } else {
            EXPECT_EQ(heat[p], 0.0) << "point " << p;
        }
    }
}

TEST_F(DistanceAlongGeometryTest, HeatWithoutStartsWritesOnlyTheMask) {
    set("distmetric", 2);
    set("enableoutmask", 1);
    cook();
    // The default metric writes -1 everywhere when there are no start points, but heat creates no
    // dist at all. The mask is still written, as if the distances were 0.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "dist"), nullptr);
    expectNear(column("mask"), std::vector<double>(kPoints, ramp(0)), 1e-6);
    set("rad", 0);
    cook();
    expectNear(column("mask"), std::vector<double>(kPoints, ramp(1)), 1e-6);
}

TEST_F(DistanceAlongGeometryTest, MaskFollowsTheRampOverTheRadius) {
    setString(node, "startpts", "0");
    set("distmetric", 0);
    set("enableoutmask", 1);
    set("rad", 3);
    cook();
    std::vector<double> expected;
    // The list holds ints but d is a double, so d / 3 is not cut to an integer: distance 2 looks
    // up 0.667, and distance 4 is held at 1.
    for (const double d : {0, 1, 2, 1, 2, 3, 2, 3, 4}) {
        expected.push_back(std::clamp(ramp(std::min(d / 3, 1.0)), 0.0, 1.0));
    }
    expectNear(column("mask"), expected, 1e-6);
    EXPECT_EQ(column("mask")[0], 1);
    EXPECT_EQ(column("mask")[8], 0);
    // A radius of 0 gives the ramp's end value everywhere.
    set("rad", 0);
    cook();
    expectNear(column("mask"), std::vector<double>(kPoints, ramp(1)), 1e-6);
    // The maximum distance as radius.
    set("radiusfrom", 1);
    // rad is still 0 here, so a falling mask shows that the radius now comes from the largest
    // distance, 4, and that rad is ignored.
    cook();
    expected.clear();
    for (const double d : {0, 1, 2, 1, 2, 3, 2, 3, 4}) {
        expected.push_back(ramp(d / 4));
    }
    expectNear(column("mask"), expected, 1e-6);
}

TEST_F(DistanceAlongGeometryTest, UnreachedPointsTakeTheLargestDistanceInTheMask) {
    // Point 8 leaves the last quad: nothing reaches it.
    geo::Detail& d = *source.output();
    // Vertex 14 is the third corner of quad 3 (12 + 2), the one vertex that referred to point 8.
    d.setVertexPoint(14, 7);
    setString(node, "startpts", "0");
    set("distmetric", 0);
    set("enableoutmask", 1);
    set("radiusfrom", 1);
    cook();
    // dist keeps its -1, but the ramp is not looked up with it: the mask takes the largest reached
    // distance, which is ramp(1).
    EXPECT_EQ(column("dist")[8], -1);
    EXPECT_NEAR(column("mask")[8], ramp(1), 1e-6);
    EXPECT_NEAR(column("mask")[0], ramp(0), 1e-6);
}

TEST_F(DistanceAlongGeometryTest, ExistingMaskAttributes) {
    geo::Detail& d = *source.output();
    geo::Attribute* floats = d.addAttribute(AttributeOwner::Point, "mask", Storage::Float, 1, 0, nullptr);
    for (int p = 0; p < kPoints; ++p) {
        floats->setFromDouble(p, 0, 7);
    }
    setString(node, "startpts", "0");
    setString(node, "group", "0 1");
    set("grouptype", 3);
    set("enableoutmask", 1);
    set("enableoutattrib", 0);
    // A float mask is written in place, so points outside the group keep their 7. With dist
    // switched off the distances are still computed for the mask.
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "dist"), nullptr);
    std::vector<double> m = column("mask");
    EXPECT_NEAR(m[0], ramp(0), 1e-6);
    EXPECT_NEAR(m[1], ramp(1), 1e-6);
    for (int p = 2; p < kPoints; ++p) {
        EXPECT_EQ(m[p], 7) << "point " << p;
    }
    // An integer attribute of that name is replaced; outside points get 0.
    d.attributes(AttributeOwner::Point).remove("mask");
    geo::Attribute* ints = d.addAttribute(AttributeOwner::Point, "mask", Storage::Int, 1, 0, nullptr);
    ints->setFromDouble(4, 0, 7);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "mask")->storage, Storage::Float);
    m = column("mask");
    for (int p = 2; p < kPoints; ++p) {
        EXPECT_EQ(m[p], 0) << "point " << p;
    }
}

TEST_F(DistanceAlongGeometryTest, NewAttributesReplaceVertexOnesAndDisabledOutputsPassThrough) {
    geo::Detail& d = *source.output();
    d.addAttribute(AttributeOwner::Vertex, "dist", Storage::Float, 1, 0, nullptr);
    geo::Attribute* ints = d.addAttribute(AttributeOwner::Point, "dist", Storage::Int, 2, 0, nullptr);
    ints->setFromDouble(0, 0, 5);
    setString(node, "startpts", "0");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "dist"), nullptr);
    const geo::Attribute* dist = out().findAttribute(AttributeOwner::Point, "dist");
    EXPECT_EQ(dist->storage, Storage::Float);
    EXPECT_EQ(dist->tupleSize, 1);
    set("enableoutattrib", 0);
    // The cook count tells a cook that passes its input through apart from no cook at all.
    const int32_t before = node.cookCount();
    cook();
    EXPECT_EQ(node.cookCount(), before + 1);
    // The source's own Int dist and its vertex dist show up again, so the earlier cook replaced
    // them in the output only and left the source as it was.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "dist")->storage, Storage::Int);
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "dist"), nullptr);
}

}  // namespace
}  // namespace zv
