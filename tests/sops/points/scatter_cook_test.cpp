/*
 * Tests the scatter node by cooking small geometry built in place and comparing point counts,
 * positions, attributes and failure messages with values that can be worked out by hand. A test
 * fills in(), changes parameters with set and text, calls cook, and then reads out() or values, so
 * a read placed before the cook would see the previous result. Parameters and input stay in place
 * between the cooks of one test, which lets later steps build on earlier ones. Some tests also
 * look into the scratch that the node keeps between cooks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "scatter_fixture.h"

namespace zv::scatter_test {
namespace {

using sop_test::cookFailure;
using sop_test::position;

// Several settings are wrong at once, and repairing them one by one shows which check comes first.
// The steps must keep their order, since a message depends on what the earlier steps left behind.
TEST_F(ScatterTest, FailuresInTheOrderOfChecking) {
    addGrid(in(), 2, 2);
    EXPECT_EQ(cook().pointCount(), 1000);
    const int32_t cooks = node.cookCount();
    const math::Vec3f first = position(out(), 0);

    set("generateby", 2);
    set("usedensitytexture", 1);
    // The bad group is already set here, yet the texture message comes, so that check runs before
    // the group pattern is judged.
    text("group", "@bad");
    EXPECT_EQ(cookFailure(node), "Density textures are not supported.");
    set("usedensitytexture", 0);
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @bad");
    text("group", "");
    text("uvattrib", "st");
    EXPECT_EQ(cookFailure(node),
              "Couldn't find texture attribute (st) for mapping from texture space to geometry.");
    // The attribute now exists but has a single component, too few for a texture position, so the
    // message stays the same.
    in().addAttribute(geo::AttributeOwner::Vertex, "st", geo::Storage::Float, 1, 0, nullptr);
    EXPECT_EQ(cookFailure(node),
              "Couldn't find texture attribute (st) for mapping from texture space to geometry.");

    set("generateby", 0);
    set("useareaattrib", 1);
    in().addAttribute(geo::AttributeOwner::Primitive, "area", geo::Storage::String, 1, 0, nullptr);
    EXPECT_EQ(cookFailure(node),
              "Invalid primitive area attribute specified.  It must be a numeric primitive attribute.");
    set("generateby", 1);
    // The string area attribute is still there and still switched on, but counting per primitive
    // does not stop at it.
    EXPECT_EQ(cookFailure(node),
              "Invalid point count per primitive attribute specified.  It must be a numeric "
              "primitive attribute.");
    geo::Attribute* count =
        in().addAttribute(geo::AttributeOwner::Primitive, "count", geo::Storage::Double, 1, 0, nullptr);
    // Four quads ask for 1e9 points apiece, 4e9 in total, which is beyond a signed 32-bit index
    // (2147483647). The emergency limit is switched off below because it could cut the total
    // before the failure is reached.
    for (int64_t p = 0; p < 4; ++p) {
        count->setFromDouble(p, 0, 1e9);
    }
    set("useemergencylimit", 0);
    EXPECT_EQ(cookFailure(node), "Too many points to scatter.");

    // A failed cook neither raises the cook count nor touches the last good output.
    EXPECT_EQ(node.cookCount(), cooks);
    ASSERT_EQ(out().pointCount(), 1000);
    EXPECT_EQ(position(out(), 0), first);

    node.disconnectAll();
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    ASSERT_TRUE(node.connect(0, &source, 0));
    // A connected source without geometry gives the same failure as no connection.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(ScatterTest, PointTotals) {
    addGrid(in(), 3, 3);
    struct Case {
        const char* what;
        double npts, limit;
        bool useLimit;
        int64_t points;
    };
    // The limit caps the total only while it is on: 2000 against 500 gives 500, but 3000 against
    // the same 500 stays 3000 with the limit off.
    const Case cases[] = {
        {"defaults", 1000, 1000000, true, 1000},
        {"no points asked", 0, 1000000, true, 0},
        {"limit below the total", 2000, 500, true, 500},
        {"limit off", 3000, 500, false, 3000},
    };
    set("relaxpoints", 0);
    for (const Case& c : cases) {
        set("npts", c.npts);
        set("emergencylimit", c.limit);
        set("useemergencylimit", c.useLimit);
        EXPECT_EQ(cook().pointCount(), c.points) << c.what;
        EXPECT_EQ(out().primitiveCount(), 0) << c.what;
        EXPECT_EQ(out().vertexCount(), 0) << c.what;
    }
    // The range list closes with an entry past the nine quads, whose first is the point total. The
    // 3000 comes from the last case, so adding or reordering cases changes it.
    const geo::scatter::PointRange last = node.scratch().ranges.back();
    EXPECT_EQ(last.slot, 9);
    EXPECT_EQ(last.first, 3000);
}

TEST_F(ScatterTest, NothingSelectedGivesAnEmptyPointSetWithItsAttributes) {
    addGrid(in(), 1, 1);
    // Primitive 1 has a single vertex, so it offers neither area nor length to scatter on although
    // the group names it.
    addPolygon(in(), {{{0, 0, 5}}});
    text("group", "1");
    set("useoutputidattrib", 1);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 0);
    EXPECT_NE(d.findAttribute(geo::AttributeOwner::Point, "id"), nullptr);
    // Without points only the closing entry is left, at slot 0 and point 0.
    EXPECT_EQ(node.scratch().ranges.size(), 1u);
    EXPECT_EQ(node.scratch().ranges[0].slot, 0);
    EXPECT_EQ(node.scratch().ranges[0].first, 0);
}

TEST_F(ScatterTest, PoissonCountsFollowAreaAndPointsLieOnTheSurface) {
    addGrid(in(), 10, 10);
    set("forcetotal", 0);
    set("densityscale", 20);
    set("useprimnumattrib", 1);
    set("useprimuvwattrib", 1);
    text("group", "50-99");
    const geo::Detail& d = cook();
    // Fifty unit quads at density 20 expect 1000 points. The standard deviation of a Poisson total
    // of that size is about 32, so 120 allows nearly four deviations.
    EXPECT_NEAR(static_cast<double>(d.pointCount()), 1000.0, 120.0);
    const std::vector<double> prims = values("sourceprim");
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const math::Vec3f at = position(d, p);
        ASSERT_GE(at.y, 5.0f);
        ASSERT_EQ(at.z, 0.0f);
        const auto prim = static_cast<int>(prims[static_cast<size_t>(p)]);
        ASSERT_GE(prim, 50);
        // The coordinates name the point on the quad it came from.
        const double u = values("sourceprimuv", 0)[static_cast<size_t>(p)];
        const double v = values("sourceprimuv", 1)[static_cast<size_t>(p)];
        // The primitive number splits into column and row by integer arithmetic: primitive 57 with
        // u 0.25 and v 0.5 must lie at x 7.25, y 5.5.
        EXPECT_NEAR(at.x, prim % 10 + u, 1e-5);
        EXPECT_NEAR(at.y, prim / 10 + v, 1e-5);
        // Stops after point 21, because every pass fetches both coordinate columns anew.
        if (p > 20) {
            break;
        }
    }
}

TEST_F(ScatterTest, IdFollowsTheShuffledOrder) {
    addGrid(in(), 2, 2);
    set("useoutputidattrib", 1);
    set("relaxpoints", 0);
    set("npts", 50);
    // The comma operator makes the cook finish before values reads its output.
    const std::vector<double> ids = (cook(), values("id"));
    for (size_t i = 0; i < ids.size(); ++i) {
        // Ids equal the final point index even with the shuffle on, so they number the shuffled
        // points rather than the order of creation.
        EXPECT_EQ(ids[i], static_cast<double>(i));
    }
    set("useprimnumattrib", 1);
    const std::vector<double> shuffled = (cook(), values("sourceprim"));
    set("randomizeorder", 0);
    const std::vector<double> ordered = (cook(), values("sourceprim"));
    // Without the shuffle the points come out primitive by primitive in rising order; the next
    // check makes sure the earlier list really was mixed.
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
    EXPECT_FALSE(std::is_sorted(shuffled.begin(), shuffled.end()));
}

TEST_F(ScatterTest, OutputAttributeNames) {
    addGrid(in(), 1, 1);
    set("npts", 10);
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = {{"P", false}, {"", false}, {"1a", false}, {"a-b", false}, {"ok_1", true}};
    set("useoutputidattrib", 1);
    for (const Case& c : cases) {
        text("outputidattrib", c.name);
        const geo::Detail& d = cook();
        // One attribute means P alone, two mean P plus the id. A refused name just leaves its
        // attribute out.
        const size_t expected = c.written ? 2u : 1u;
        EXPECT_EQ(d.attributes(geo::AttributeOwner::Point).live.size(), expected) << c.name;
    }
    // Of two entries with one name the earlier is written.
    set("useprimnumattrib", 1);
    text("primnumattrib", "ok_1");
    const geo::Detail& d = cook();
    EXPECT_EQ(d.attributes(geo::AttributeOwner::Point).live.size(), 2u);
    const std::vector<double> v = values("ok_1");
    // Point 3 tells the two candidates apart: its id would be 3, while the only quad gives
    // primitive number 0.
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, "ok_1")->storage, geo::Storage::Int);
}

TEST_F(ScatterTest, RadiusOnCurvesAndSurfaces) {
    addGrid(in(), 1, 1);
    // The false leaves the polygon open, so primitive 1 is a curve of length 4 beside the unit
    // quad.
    addPolygon(in(), {{{0, 0, 3}, {4, 0, 3}}}, false);
    set("forcetotal", 0);
    set("densityscale", 2);
    set("relaxpoints", 0);
    set("randomizeorder", 0);
    set("useoutputradiusattrib", 1);
    set("useoutputdensityattrib", 1);
    set("useprimnumattrib", 1);
    set("maxradius", 100);
    cook();
    const std::vector<double> radius = values("pscale");
    const std::vector<double> prim = values("sourceprim");
    ASSERT_FALSE(radius.empty());
    for (size_t i = 0; i < radius.size(); ++i) {
        // At density 2 the curve radius is 0.5 / 2 = 0.25, half the mean spacing, and the surface
        // radius is sqrt(1 / 6.928), about 0.380. A maxradius of 100 is far above both and clamps
        // neither.
        const double expected = prim[i] == 1 ? 0.5 / 2 : std::sqrt(1 / (2 * 3.4641016151377544));
        EXPECT_NEAR(radius[i], expected, 1e-6);
        EXPECT_EQ(values("density")[i], 2.0);
    }
    set("maxradius", 0.1);
    cook();
    // Both radii from above exceed 0.1, so curve and surface points alike are cut to it.
    for (double r : values("pscale")) {
        EXPECT_FLOAT_EQ(static_cast<float>(r), 0.1f);
    }
    // Curves alone: the curve radius for every point.
    in().clear();
    addPolygon(in(), {{{0, 0, 3}, {4, 0, 3}}}, false);
    set("maxradius", 100);
    cook();
    ASSERT_FALSE(values("pscale").empty());
    for (double r : values("pscale")) {
        EXPECT_NEAR(r, 0.5 / 2, 1e-6);
    }
    // Count per primitive on a zero-area primitive: infinite density, radius 0.
    in().clear();
    addPolygon(in(), {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
    geo::Attribute* count =
        in().addAttribute(geo::AttributeOwner::Primitive, "count", geo::Storage::Int, 1, 0, nullptr);
    count->setFromDouble(0, 0, 3);
    set("generateby", 1);
    cook();
    // The three collinear points enclose no area; the radius must be 0 and not the maxradius of
    // 100.
    EXPECT_EQ(values("pscale"), std::vector<double>(3, 0.0));
}

TEST_F(ScatterTest, NurbsCurvesAreSampledPerKnotSpan) {
    geo::Detail& d = in();
    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 1);
    for (int k = 0; k < 3; ++k) {
        d.P()->setFromDouble(k, 0, k);
        d.setVertexPoint(k, k);
    }
    // Order 2 with three control points needs five knots. The values 0, 1 and 2 bound two
    // non-empty spans, and the 65 points expected below fit 32 steps on each plus the end point.
    const double knots[] = {0, 0, 1, 2, 2};
    d.setCurvePrimitive(0, 1, 0, 3, false, 2, knots, 5);
    set("useprimuvwattrib", 1);
    cook();
    ASSERT_TRUE(node.hasScratch());
    EXPECT_EQ(node.scratch().curveDetail->pointCount(), 65);
    EXPECT_EQ(out().pointCount(), 1000);
    for (double v : values("sourceprimuv", 1)) {
        ASSERT_EQ(v, 0.0);
    }
    for (int64_t p = 0; p < 1000; ++p) {
        const math::Vec3f at = position(out(), p);
        ASSERT_GE(at.x, 0.0f);
        ASSERT_LE(at.x, 2.0f);
        ASSERT_EQ(at.y, 0.0f);
    }
    // A polygon cook afterwards reads its own input, not the stale curves.
    d.clear();
    addGrid(d, 1, 1);
    d.P()->setFromDouble(0, 2, 0);
    cook();
    for (int64_t p = 0; p < 1000; ++p) {
        ASSERT_GE(position(out(), p).y, 0.0f);
    }
    // The mean separates the quad from a stale curve: points left on y = 0 would pass the loop
    // above but average 0 instead of 0.5.
    double ySum = 0;
    for (int64_t p = 0; p < 1000; ++p) {
        ySum += position(out(), p).y;
    }
    EXPECT_NEAR(ySum / 1000, 0.5, 0.05);
}

TEST_F(ScatterTest, TextureSpaceMeasuresInTheTextureAndPlacesOnTheSurface) {
    // A 2 x 2 square mapped onto the unit square of "uv".
    addPolygon(in(), {{{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}});
    geo::Attribute* uv =
        in().addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    const double coords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        uv->setFromDouble(k, 0, coords[k][0]);
        uv->setFromDouble(k, 1, coords[k][1]);
    }
    set("generateby", 2);
    set("densityscale", 400);
    set("relaxpoints", 0);
    set("useoutputdensityattrib", 1);
    set("useprimuvwattrib", 1);
    const geo::Detail& d = cook();
    // The count follows the area of 1 in the texture; the surface area of 4 would give about 1600.
    EXPECT_NEAR(static_cast<double>(d.pointCount()), 400.0, 80.0);
    const std::vector<double> u = values("sourceprimuv", 0);
    const std::vector<double> v = values("sourceprimuv", 1);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        EXPECT_NEAR(position(d, p).x, 2 * u[static_cast<size_t>(p)], 1e-5);
        EXPECT_NEAR(position(d, p).y, 2 * v[static_cast<size_t>(p)], 1e-5);
    }
    // Seen on the surface, density 400 in the texture spreads over four times the area, which
    // leaves 100.
    EXPECT_EQ(values("density"), std::vector<double>(u.size(), 100.0));
    set("radiusintexturespace", 1);
    cook();
    // Now the density is given per texture area. Comparing with u.size() also requires that the
    // option leaves the point count alone.
    EXPECT_EQ(values("density"), std::vector<double>(u.size(), 400.0));
}

TEST_F(ScatterTest, PrimitiveSeedsOverrideThePrimitiveNumber) {
    addGrid(in(), 1, 2);
    geo::Attribute* seed =
        in().addAttribute(geo::AttributeOwner::Primitive, "primid", geo::Storage::Float, 1, 0, nullptr);
    // Equal seeds make both quads draw the same count and the same coordinates. With the shuffle
    // off, the first half of the output belongs to primitive 0 and the second to primitive 1, so
    // the halves can be compared.
    seed->setFromDouble(0, 0, 5);
    seed->setFromDouble(1, 0, 5);
    set("forcetotal", 0);
    set("densityscale", 50);
    set("relaxpoints", 0);
    set("randomizeorder", 0);
    set("useprimuvwattrib", 1);
    set("overrideprimseed", 1);
    const int64_t n = cook().pointCount();
    ASSERT_GT(n, 0);
    ASSERT_EQ(n % 2, 0);
    const std::vector<double> u = values("sourceprimuv");
    EXPECT_EQ(std::vector<double>(u.begin(), u.begin() + n / 2),
              std::vector<double>(u.begin() + n / 2, u.end()));
    set("overrideprimseed", 0);
    const std::vector<double> own = (cook(), values("sourceprimuv"));
    EXPECT_NE(own, u);
}

TEST_F(ScatterTest, ReleasingBuffersChangesNothingAndReturnsTheMemory) {
    addGrid(in(), 4, 4);
    set("useprimuvwattrib", 1);
    const std::vector<double> first = (cook(), values("sourceprimuv"));
    const std::vector<double> again = (cook(), values("sourceprimuv"));
    EXPECT_EQ(first, again);
    node.releaseCookBuffers();
    EXPECT_FALSE(node.hasScratch());
    // The baseline is taken while no scratch exists, so the next cook must raise it and the second
    // release must bring it back down.
    const uint64_t before = MemoryTracker::liveBytes();
    EXPECT_EQ((cook(), values("sourceprimuv")), first);
    EXPECT_GT(MemoryTracker::liveBytes(), before);
    node.releaseCookBuffers();
    EXPECT_LE(MemoryTracker::liveBytes(), before);
}

}  // namespace
}  // namespace zv::scatter_test
