/*
 * Checks the runtime functions that return point numbers: nearest point, nearest points, point
 * cloud search, neighbours and group expansion. The fixture puts small meshes behind numbered host
 * inputs, and its helpers build a rig for one query, which a test runs before reading the result
 * by operand and lane. Most tests walk a table of cases and name the failing row. Across them the
 * same rules recur: ties go to the lower point number, limits are inclusive, and a query that
 * finds nothing gives -1 or an empty but valid array.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "wrangle/geo_read_rig.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::GeoHost;
using testing::GeoRig;
using testing::kFloatT;
using testing::kIntT;
using testing::kStringT;
using testing::kVecT;
using testing::Operand;

constexpr Type kIntArrayT = kIntT | kArrayFlag;
constexpr Type kFloatArrayT = kFloatT | kArrayFlag;
// Larger than the 3e29 at which the far point of the line mesh sits, so that point stays a
// candidate for searches using this value.
constexpr float kNoLimit = 1e30f;
constexpr int32_t kAll = 1 << 30;

using Ints = std::vector<int32_t>;

// Inputs 0 to 3 are set here; the tests use higher numbers such as 7 for an input without
// geometry. Each test gets a fresh fixture, so groups and attributes added in one do not reach
// another.
class PointSearchTest : public ::testing::Test {
protected:
    PointSearchTest() : line(&strings), quad(&strings), triangles(&strings), empty(&strings) {
        // Points along x at 0, 1, 2, 3 and one far away.
        testing::buildMesh(line, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3e29f, 0, 0}}, {});
        testing::buildQuad(quad);
        testing::buildTwoTriangles(triangles);
        host.setInput(0, &line);
        host.setInput(1, &quad);
        host.setInput(2, &triangles);
        host.setInput(3, &empty);
    }

    GeoRig nearPoint(int32_t input, std::vector<float> p, float maxDist) {
        return GeoRig(rt::geoNearPoint, 0,
                      {Operand::result(kIntT), Operand::i(input), Operand::v(kVecT, p), Operand::f(maxDist)},
                      &host);
    }
    GeoRig nearPoints(int32_t input, std::vector<float> p, float maxDist, int32_t maxPoints) {
        return GeoRig(rt::geoNearPoints, 0,
                      {Operand::result(kIntArrayT), Operand::i(input), Operand::v(kVecT, p),
                       Operand::f(maxDist), Operand::i(maxPoints)},
                      &host);
    }
    // Operands 0 result, 9 distances.
    GeoRig pcFind(int32_t input, const char* group, const char* channel, const char* radiusChannel,
                  float scale, std::vector<float> p, float radius, int32_t maxPoints, bool distances = true) {
        // Tests address operands by position: 1 is the input, 2 the group pattern, 3 the position
        // channel, 4 the radius channel, 5 the scale, 6 the position, 7 the radius and 8 the point
        // limit. Without distances, operand 9 is passed as none.
        return GeoRig(rt::geoPcFind, 0,
                      {Operand::result(kIntArrayT), Operand::i(input), Operand::s(group), Operand::s(channel),
                       Operand::s(radiusChannel), Operand::f(scale), Operand::v(kVecT, p), Operand::f(radius),
                       Operand::i(maxPoints), distances ? Operand::result(kFloatArrayT) : Operand::none()},
                      &host);
    }

    // Declared before the details because they take its address on construction; members are built
    // in this order and destroyed in reverse.
    StringsTable strings;
    geo::Detail line;
    geo::Detail quad;
    geo::Detail triangles;
    geo::Detail empty;
    GeoHost host;
};

TEST_F(PointSearchTest, NearPoint) {
    struct Case {
        const char* what;
        int32_t input;
        std::vector<float> p;
        float maxDist;
        int32_t expected;
    };
    // From x = 5 the closest point is 3, at distance 2, so a limit of 2 finds it and 1.999 does
    // not. A negative limit must reject even a point at distance 0; comparing squares alone would
    // turn -1 into 1 and accept it. At x = 0.5 points 0 and 1 are equally far, and 0 wins.
    const Case cases[] = {
        {"no points", 3, {0, 0, 0}, kNoLimit, -1},
        {"no geometry", 7, {0, 0, 0}, kNoLimit, -1},
        {"nearest", 0, {2.2f, 0.1f, 0}, kNoLimit, 2},
        {"exactly at maxdist", 0, {5, 0, 0}, 2, 3},
        {"beyond maxdist", 0, {5, 0, 0}, 1.999f, -1},
        {"negative maxdist", 0, {0, 0, 0}, -1, -1},
        {"tie to the lower number", 0, {0.5f, 0, 0}, kNoLimit, 0},
        {"tie off the axis", 0, {1.5f, 0, 2}, kNoLimit, 1},
        {"NaN position", 0, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, kNoLimit, -1},
    };
    for (const Case& c : cases) {
        GeoRig rig = nearPoint(c.input, c.p, c.maxDist);
        rig.run();
        EXPECT_EQ(rig.integer(0), c.expected) << c.what;
    }
}

TEST_F(PointSearchTest, NearPoints) {
    struct Case {
        const char* what;
        int32_t input;
        std::vector<float> p;
        float maxDist;
        int32_t maxPoints;
        Ints expected;
    };
    // From x = 2.9 the distances to points 3, 2, 1 and 0 are 0.1, 0.9, 1.9 and 2.9, so a limit of
    // 2.5 drops point 0. The count limit applies after ordering, ties included: at x = 1.5 a limit
    // of 1 keeps point 1, not 2. A distance limit of 1e29 counts as unlimited, since it returns
    // the point at 3e29, while 1e28 still cuts it off.
    const Case cases[] = {
        {"nearest first", 0, {2.9f, 0, 0}, 2.5f, kAll, {3, 2, 1}},
        {"ties by number", 0, {1.5f, 0, 0}, kNoLimit, 2, {1, 2}},
        {"maxpoints 1 keeps the lower tie", 0, {1.5f, 0, 0}, kNoLimit, 1, {1}},
        {"maxpoints 0", 0, {0, 0, 0}, kNoLimit, 0, {}},
        {"negative maxpoints", 0, {0, 0, 0}, kNoLimit, -3, {}},
        {"unlimited", 0, {0, 0, 0}, 1e29f, kAll, {0, 1, 2, 3, 4}},
        {"limited", 0, {0, 0, 0}, 1e28f, kAll, {0, 1, 2, 3}},
        {"no points", 3, {0, 0, 0}, kNoLimit, kAll, {}},
        {"quad corners", 1, {0.9f, 0.8f, 0}, kNoLimit, 3, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        GeoRig rig = nearPoints(c.input, c.p, c.maxDist, c.maxPoints);
        rig.run();
        EXPECT_TRUE(rig.validArray(0)) << c.what;
        EXPECT_EQ(rig.ints(0), c.expected) << c.what;
    }
    GeoRig none = nearPoints(7, {0, 0, 0}, kNoLimit, kAll);
    none.run();
    EXPECT_TRUE(none.validArray(0));
    EXPECT_TRUE(none.ints(0).empty());
}

TEST_F(PointSearchTest, PcFindUnusableChannelsAndGroups) {
    line.addGroup(geo::AttributeOwner::Point, "nobody", false, false);
    line.addGroup(geo::AttributeOwner::Point, "ends", false, false)->add(0);
    // The two attributes fail for separate reasons: this one has three components but the wrong
    // storage, and the next has float storage but only two components.
    line.addAttribute(geo::AttributeOwner::Point, "label", geo::Storage::String, 3, 0, nullptr);
    line.addAttribute(geo::AttributeOwner::Point, "flat", geo::Storage::Float, 2, 0, nullptr);
    struct Case {
        const char* what;
        const char* group;
        const char* channel;
        Ints expected;
    };
    // An empty pattern means every point, while a pattern that is invalid or matches nothing
    // selects none. The radius of 10 keeps the far point out of the last row.
    const Case cases[] = {
        {"group selecting nothing", "nobody", "P", {}},
        {"unknown group", "missing", "P", {}},
        {"invalid pattern", "@x", "P", {}},
        {"string channel", "", "label", {}},
        {"two components", "", "flat", {}},
        {"unknown channel", "", "nothing", {}},
        {"group", "ends", "P", {0}},
        {"numbers", "1-2", "P", {1, 2}},
        {"everything", "", "P", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        GeoRig rig = pcFind(0, c.group, c.channel, "", 0, {0, 0, 0}, 10, kAll);
        rig.run();
        EXPECT_TRUE(rig.validArray(0)) << c.what;
        EXPECT_TRUE(rig.validArray(9)) << c.what;
        EXPECT_EQ(rig.ints(0), c.expected) << c.what;
        EXPECT_EQ(rig.floats(9).size(), c.expected.size()) << c.what;
    }
}

TEST_F(PointSearchTest, PcFindDistancesAndLimits) {
    // Points 0 and 1 lie 0.25 and 0.75 away; point 2, at 1.75, is just outside the radius of 1.7.
    // These values are exact in binary, so the floats can be compared directly.
    GeoRig rig = pcFind(0, "", "P", "", 0, {0.25f, 0, 0}, 1.7f, kAll);
    rig.run();
    EXPECT_EQ(rig.ints(0), (Ints{0, 1}));
    EXPECT_EQ(rig.floats(9), (std::vector<float>{0.25f, 0.75f}));

    // Points 2 and 3 are both 0.5 away and come out in number order, here without a distances
    // operand.
    GeoRig two = pcFind(0, "", "P", "", 0, {2.5f, 0, 0}, kNoLimit, 2, false);
    two.run();
    EXPECT_EQ(two.ints(0), (Ints{2, 3}));

    GeoRig zero = pcFind(0, "", "P", "", 0, {0, 0, 0}, kNoLimit, 0);
    zero.run();
    EXPECT_TRUE(zero.ints(0).empty());
    EXPECT_TRUE(zero.validArray(9));

    GeoRig none = pcFind(8, "", "P", "", 0, {0, 0, 0}, kNoLimit, kAll);
    none.run();
    EXPECT_TRUE(none.validArray(0));
    EXPECT_TRUE(none.validArray(9));
    EXPECT_TRUE(none.ints(0).empty());
}

TEST_F(PointSearchTest, PcFindRadiusScalesThePointRadius) {
    geo::Attribute* pscale =
        line.addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Float, 1, 0, nullptr);
    const double radii[] = {0, 0, 0, 3, 0};
    for (int p = 0; p < 5; ++p) {
        pscale->setFromDouble(p, 0, radii[p]);
    }
    struct Case {
        const char* what;
        float scale;
        float radius;
        Ints points;
        std::vector<float> distances;
    };
    // The reported distance is the distance to the point minus scale times its radius, and both
    // the limit and the order use it. For point 3 that is 2.5 - 3 = -0.5 at scale 1, 2.5 - 1.5 = 1
    // at scale 0.5, and 2.5 + 3 = 5.5 at scale -1. A search that stopped at 0.6 from the position
    // would miss it in the first row. In the half scale row, point 2 sits exactly on the limit of
    // 1.5.
    const Case cases[] = {
        // From x = 0.5 point 3 lies 2.5 away; its radius 3 reaches past the position.
        {"scale 1 reaches", 1, 0.6f, {3, 0, 1}, {-0.5f, 0.5f, 0.5f}},
        {"scale 0 ignores the radius", 0, 0.6f, {0, 1}, {0.5f, 0.5f}},
        {"half scale", 0.5f, 1.5f, {0, 1, 3, 2}, {0.5f, 0.5f, 1.0f, 1.5f}},
        {"negative scale grows", -1, 6, {0, 1, 2, 3}, {0.5f, 0.5f, 1.5f, 5.5f}},
    };
    for (const Case& c : cases) {
        GeoRig rig = pcFind(0, "", "P", "pscale", c.scale, {0.5f, 0, 0}, c.radius, kAll);
        rig.run();
        EXPECT_EQ(rig.ints(0), c.points) << c.what;
        EXPECT_EQ(rig.floats(9), c.distances) << c.what;
    }
}

TEST_F(PointSearchTest, PerLaneInputsAndKeys) {
    // Lane 0 searches the line, lanes 1 and 3 the quad, and lane 2 the quad limited to point 1.
    // Lane 3 goes back to the inputs of lane 1 after lane 2 changed the group, so an answer
    // carried over from the previous lane would show.
    GeoRig rig = pcFind(0, "", "P", "", 0, {0.9f, 0.9f, 0}, 1, kAll);
    rig.setInt(1, 1, 1);
    rig.setInt(1, 2, 1);
    rig.setString(2, 2, "1");
    rig.setInt(1, 3, 1);
    rig.run(4);
    EXPECT_EQ(rig.ints(0, 0), (Ints{1}));
    EXPECT_EQ(rig.ints(0, 1), (Ints{2, 1, 3}));
    EXPECT_EQ(rig.ints(0, 2), (Ints{1}));
    EXPECT_EQ(rig.ints(0, 3), (Ints{2, 1, 3}));
}

TEST_F(PointSearchTest, Neighbours) {
    geo::Detail polyline(&strings);
    testing::buildPolyline(polyline);
    // Replaces the line mesh, so input 0 means the polyline in the rows below.
    host.setInput(0, &polyline);
    struct Row {
        const char* what;
        int32_t input;
        int32_t point;
        Ints expected;
    };
    // The order is not by number. It fits a walk over each polygon that takes the closing edge
    // first: corner 0 of the quad gives 3 then 1, and corner 3 gives 0 then 2. A neighbour reached
    // through both triangles is listed once, at its first appearance.
    const Row rows[] = {
        {"open end", 0, 0, {1}},
        {"open middle", 0, 1, {0, 2}},
        {"other open end", 0, 2, {1}},
        {"closed first corner", 1, 0, {3, 1}},
        {"closed inner corner", 1, 1, {0, 2}},
        {"closed last corner", 1, 3, {0, 2}},
        {"shared by two triangles", 2, 0, {2, 1, 3}},
        {"shared, last of a triangle", 2, 2, {0, 1, 3}},
        {"out of range", 2, 4, {}},
        {"negative", 2, -1, {}},
        {"no geometry", 9, 0, {}},
    };
    for (const Row& row : rows) {
        GeoRig list(rt::geoNeighbours, 0,
                    {Operand::result(kIntArrayT), Operand::i(row.input), Operand::i(row.point)}, &host);
        list.run();
        EXPECT_TRUE(list.validArray(0)) << row.what;
        EXPECT_EQ(list.ints(0), row.expected) << row.what;
        // Code 1 returns the number of neighbours instead of the list, and must give 0 where the
        // list is empty.
        GeoRig count(rt::geoNeighbours, 1,
                     {Operand::result(kIntT), Operand::i(row.input), Operand::i(row.point)}, &host);
        count.run();
        EXPECT_EQ(count.integer(0), static_cast<int32_t>(row.expected.size())) << row.what;
    }
}

TEST_F(PointSearchTest, ExpandGroup) {
    triangles.addGroup(geo::AttributeOwner::Point, "top", false, false)->add(3);
    // Point 2 joins after point 3, yet the group must expand to 2, 3: the result follows the
    // numbering, not the order of insertion.
    triangles.groupTables[0].find("top")->add(2);
    struct Case {
        const char* what;
        int32_t code;
        const char* pattern;
        Ints expected;
    };
    // The code picks what is listed: 0 points, 1 primitives, 2 vertices. With code 2 a number
    // names a primitive, so "1" gives the vertices 3, 4 and 5 rather than vertex 1.
    const Case cases[] = {
        {"every point", 0, "*", {0, 1, 2, 3}},
        {"a group", 0, "top", {2, 3}},
        {"numbers", 0, "3 1", {1, 3}},
        {"complement", 0, "!top", {0, 1}},
        {"invalid", 0, "@foo", {}},
        {"unknown group", 0, "nothing", {}},
        {"primitives", 1, "1", {1}},
        {"vertices of a primitive", 2, "1", {3, 4, 5}},
    };
    for (const Case& c : cases) {
        GeoRig rig(rt::geoExpandGroup, c.code,
                   {Operand::result(kIntArrayT), Operand::i(2), Operand::s(c.pattern)}, &host);
        rig.run();
        EXPECT_TRUE(rig.validArray(0)) << c.what;
        EXPECT_EQ(rig.ints(0), c.expected) << c.what;
    }

    // Lanes 0 and 2 keep the group, lane 1 asks for point 0, and lane 3 switches to the quad,
    // which has no such group and so gives an empty array.
    GeoRig lanes(rt::geoExpandGroup, 0, {Operand::result(kIntArrayT), Operand::i(2), Operand::s("top")},
                 &host);
    lanes.setString(2, 1, "0");
    lanes.setInt(1, 3, 1);
    lanes.run(4);
    EXPECT_EQ(lanes.ints(0, 0), (Ints{2, 3}));
    EXPECT_EQ(lanes.ints(0, 1), (Ints{0}));
    EXPECT_EQ(lanes.ints(0, 2), (Ints{2, 3}));
    EXPECT_EQ(lanes.ints(0, 3), (Ints{}));
    // Each lane holds its own array.
    EXPECT_NE(lanes.integer(0, 0), lanes.integer(0, 2));
}

}  // namespace
}  // namespace zv::wrangle
