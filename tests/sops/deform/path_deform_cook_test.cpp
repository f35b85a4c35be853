/*
 * Cooks the path deformer on a box and a straight ten-unit polyline and checks where the points
 * land, which attributes they carry and how the alignment button fills its parameters. The fixture
 * owns the box, the spine and a connected deformer; a test sets parameters, cooks through
 * `cookFailure`, and only then reads `out()` or `bounds()`. Tests that compare several settings
 * build a fresh deformer per case on the same inputs. The other checks rewrite an input's geometry
 * in place, or cook the same node with one thread and with many.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "sops/deform/path_deform.h"
#include "sops/generators/box.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

// Starts inverted, so the first point replaces both corners. The high corner uses minus `max()`
// because `min()` of a float is the smallest positive value, which would hide negative
// coordinates. With no points the corners stay inverted and no expected box can match.
struct Bounds {
    math::Vec3f lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    math::Vec3f hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                   -std::numeric_limits<float>::max()};
};

// The default box on input 0 and a polyline from (0,0,0) to (10,0,0) on input 1.
class PathDeformCookTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests read the box's point count and add attributes to its output directly, so its
        // geometry has to exist before their bodies run.
        box.cook();
        // The spine's geometry is written straight into its output: one open polygon over points 0
        // and 1, ten units long, so a tenth of the curve is one unit.
        curve_test::build(*spine.output(), {{0, 0, 0}, {10, 0, 0}}, {{0, false, {0, 1}}});
        // A fatal failure inside `SetUp` makes gtest skip the test body, so no test runs on a
        // half-connected node.
        ASSERT_TRUE(node.connect(0, &box, 0));
        ASSERT_TRUE(node.connect(1, &spine, 0));
    }
    // Dereferences the output without a check, so call it after a cook.
    const geo::Detail& out() const { return *node.outputGeo(0); }
    Bounds bounds() const {
        Bounds b;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            const math::Vec3f v = position(out(), p);
            b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
            b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
        }
        return b;
    }
    void expectBounds(const math::Vec3d& lo, const math::Vec3d& hi, double tolerance, const char* what) {
        const Bounds b = bounds();
        sop_test::expectNear(b.lo, lo, tolerance, what);
        sop_test::expectNear(b.hi, hi, tolerance, what);
    }

    // Declared first and so destroyed last: the nodes below are built with a pointer to this
    // table. The deformer comes last, so it goes away before the two inputs connected to it.
    StringsTable strings;
    Box box{7, TrackedString("box1"), &strings, 0};
    sop_test::SourceSop spine{&strings, 8};
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
};

// The unit-long box covers x 0 to 1 of a curve of length 10, so its curve positions run from 0 to
// 1/10. The cross-section keeps its half size of 0.5.
TEST_F(PathDeformCookTest, DefaultsLayTheBoxOnTheCurvesFirstTenth) {
    setParm(node, "outputupos", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().pointCount(), box.outputGeo(0)->pointCount());
    expectBounds({0, -0.5, -0.5}, {1, 0.5, 0.5}, 1e-6, "defaults");
    const geo::Attribute* upos = out().findAttribute(geo::AttributeOwner::Point, "curvepos");
    ASSERT_NE(upos, nullptr);
    // The two start at opposite ends of the curve's 0 to 1 range, so the values found pull them
    // apart.
    double lo = 1;
    double hi = 0;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        lo = std::min(lo, upos->getAsDouble(p, 0));
        hi = std::max(hi, upos->getAsDouble(p, 0));
    }
    EXPECT_NEAR(lo, 0, 1e-7);
    EXPECT_NEAR(hi, 0.1, 1e-7);
}

TEST_F(PathDeformCookTest, MappingsStretchAndKeepRigidPiecesWhole) {
    // With `curve_endunit` 0 the box spans the whole curve, ten times its length. Preserving
    // volume then shrinks both cross axes by 1/sqrt(10), so 0.5 becomes 0.1581139 and 10 *
    // 0.3162278 * 0.3162278 is 1 again. The rigid case keeps the unit size and centres it on the
    // curve's middle, 5 - 0.5 to 5 + 0.5.
    const struct {
        const char* label;
        std::vector<std::pair<const char*, double>> values;
        math::Vec3d lo;
        math::Vec3d hi;
    } cases[] = {
        {"fraction of the curve", {{"curve_endunit", 0}}, {0, -0.5, -0.5}, {10, 0.5, 0.5}},
        {"preserved volume",
         {{"curve_endunit", 0}, {"preservevolume", 1}},
         {0, -0.1581139, -0.1581139},
         {10, 0.1581139, 0.1581139}},
        {"rigid", {{"curve_endunit", 0}, {"rigid_enable", 1}}, {4.5, -0.5, -0.5}, {5.5, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        // A new node per case keeps the parameters of one case from leaking into the next.
        PathDeform fresh{2, TrackedString("pathdeform2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(0, &box, 0));
        ASSERT_TRUE(fresh.connect(1, &spine, 0));
        for (const auto& [name, value] : c.values) {
            setParm(fresh, name, 0, value);
        }
        ASSERT_EQ(cookFailure(fresh), "no failure") << c.label;
        const geo::Detail& d = *fresh.outputGeo(0);
        // Gathered by hand because `bounds()` reads the fixture's own node, not `fresh`.
        Bounds b;
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            const math::Vec3f v = position(d, p);
            b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
            b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
        }
        sop_test::expectNear(b.lo, c.lo, 1e-5, c.label);
        sop_test::expectNear(b.hi, c.hi, 1e-5, c.label);
    }
}

TEST_F(PathDeformCookTest, TwoSpinesGiveTwoNumberedCopies) {
    // Replaces the single spine with two parallel ones, the second 5 higher in y.
    curve_test::build(*spine.output(), {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}},
                      {{0, false, {0, 1}}, {0, false, {2, 3}}});
    setParm(node, "outputcurvenum", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    const int64_t n = box.outputGeo(0)->pointCount();
    ASSERT_EQ(out().pointCount(), 2 * n);
    const geo::Attribute* num = out().findAttribute(geo::AttributeOwner::Point, "curvenum");
    ASSERT_NE(num, nullptr);
    // The copies follow each other in curve order: points 0 to n-1 belong to curve 0 and n to 2n-1
    // to curve 1. Point n+3 is therefore compared with point 3, raised by 5.
    for (int64_t p = 0; p < 2 * n; ++p) {
        EXPECT_EQ(num->getAsDouble(p, 0), p < n ? 0 : 1) << p;
        EXPECT_NEAR(position(out(), p).y, p < n ? position(out(), p % n).y : position(out(), p % n).y + 5,
                    1e-5);
    }
}

// No cook happens and input 0 stays unconnected: the button needs only the curve on input 1.
// Reversing swaps the end that supplies the origin and flips the axis, while the up vector stays
// on y.
TEST_F(PathDeformCookTest, ButtonAlignsTheGeometryToTheFirstCurve) {
    const struct {
        const char* label;
        bool reverse;
        std::vector<double> axis;
        std::vector<double> origin;
    } cases[] = {
        {"start of the curve", false, {1, 0, 0}, {0, 0, 0}},
        {"reversed: the curve's last point", true, {-1, 0, 0}, {10, 0, 0}},
    };
    for (const auto& c : cases) {
        PathDeform fresh{2, TrackedString("pathdeform2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(1, &spine, 0));
        setParm(fresh, "curve_reverse", 0, c.reverse ? 1 : 0);
        fresh.pressButton("initgeoalignfromcurve");
        EXPECT_EQ(fresh.findParm("geo_controlaxis")->values[0], 3) << c.label;
        EXPECT_EQ(fresh.findParm("geo_controlup")->values[0], 3) << c.label;
        EXPECT_EQ(fresh.findParm("geo_origin")->values[0], 1) << c.label;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(fresh.findParm("geo_axisvector")->values[k], c.axis[k], 1e-6) << c.label << k;
            EXPECT_NEAR(fresh.findParm("geo_upvector")->values[k], k == 1 ? 1 : 0, 1e-6) << c.label << k;
            EXPECT_EQ(fresh.findParm("geo_originpos")->values[k], c.origin[k]) << c.label << k;
        }
    }
}

TEST_F(PathDeformCookTest, OneThreadAndAllGiveTheSameOutput) {
    setParm(node, "curve_endunit", 0, 0);
    setParm(node, "rotate_enable", 0, 1);
    setParm(node, "rotate_angle", 0, 45);
    // The limit holds only while the `global_control` object lives. It is released when the lambda
    // returns, so the second cook is free to use more threads.
    const auto cook = [&](bool oneThread) {
        std::unique_ptr<tbb::global_control> limit;
        if (oneThread) {
            limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        }
        // `ASSERT_EQ` would not compile here, as it needs a function returning void.
        EXPECT_EQ(cookFailure(node), "no failure");
        std::vector<float> p(static_cast<size_t>(3 * out().pointCount()));
        std::get<geo::PageAttribute<float>>(out().P()->values)
            .copyVec3Range(0, out().pointCount(), p.data(), 3);
        return p;
    };
    const std::vector<float> serial = cook(true);
    const std::vector<float> parallel = cook(false);
    ASSERT_EQ(serial.size(), parallel.size());
    // Compares bits, not values within a tolerance, so even a different rounding or a zero of the
    // other sign fails. The sizes are asserted first because the byte count comes from `serial`
    // alone.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
}

TEST_F(PathDeformCookTest, ClippingKeepsWideIntegersOnKeptPoints) {
    geo::Detail& d = *box.output();
    geo::Attribute* id = d.addAttribute(geo::AttributeOwner::Point, "id", geo::Storage::Int64, 1, 0, nullptr);
    // 2^53 + 1 is the first positive integer a double cannot hold; a trip through double would
    // give 2^53, which lies below `big`. The values are therefore written and read through the
    // `long long` pages, not through `setFromDouble` and `getAsDouble`.
    const int64_t big = (int64_t{1} << 53) + 1;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        std::get<geo::PageAttribute<long long>>(id->values).set(p, 0, big + p);
    }
    // The negative offset slides part of the box back past the curve's start, and the start
    // behaviour set next leaves nothing below x 0, up to rounding.
    setParm(node, "curve_posoffset", 0, -0.05);
    setParm(node, "startbehavior", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().pointCount(), 40);
    EXPECT_EQ(out().primitiveCount(), 33);
    EXPECT_GE(bounds().lo.x, -1e-6);
    const auto& ids = std::get<geo::PageAttribute<long long>>(
        out().findAttribute(geo::AttributeOwner::Point, "id")->values);
    int kept = 0;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const long long v = ids.get(p, 0);
        if (v >= big && v < big + d.pointCount()) {
            ++kept;
        }
    }
    EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace zv
