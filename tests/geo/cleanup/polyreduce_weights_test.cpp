/*
 * Checks the functions that fill the optional weights and seam classes of the reduction input.
 * Small meshes with shared points are built and prepared into the fixture's scratch, a weighting
 * function runs on them, and the resulting arrays are compared with worked numbers. Results stay
 * in the scratch between calls, so the table tests rebuild their mesh for a fresh start. Two
 * kernels are also called directly on hand-made arrays: one marks triangles that face a view
 * point, the other numbers the differing corners of a point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/cleanup/polyreduce_kernels.h"
#include "geo/cleanup/polyreduce_test_support.h"
#include "geo/cleanup/polyreduce_weights.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

using test::build;
using Floats = std::vector<float>;

Floats floats(const TrackedVector<float>& v) {
    return Floats(v.begin(), v.end());
}

// Takes the values as one flat list: entry i goes to element i / tuple, component i % tuple. With
// a tuple of 2, entry 5 lands in element 2, component 1.
Attribute* addNumbers(Detail& d, AttributeOwner owner, const char* name, int64_t tuple,
                      const std::vector<double>& values, Storage storage = Storage::Float) {
    Attribute* a = d.addAttribute(owner, name, storage, tuple, 0, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        a->setFromDouble(static_cast<int64_t>(i) / tuple, static_cast<int64_t>(i) % tuple, values[i]);
    }
    return a;
}

class PolyReduceWeightsTest : public testing::Test {
public:
    PolyReduceWeightsTest() : detail(&strings), view(&strings) {}

    // Triangles 0-1-2 and 1-3-2.
    void buildPair() {
        build(detail, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 3, 2}}});
        test::prepare(detail, s);
    }

    // Triangle 0-1-2 faces +z, triangle 0-1-3 faces -z.
    void buildFold() {
        // The shared edge 0-1 is the fold: a view point above the plane sees the first triangle
        // alone, one below it the second.
        build(detail, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{{0, 1, 2}}, {{0, 1, 3}}});
        test::prepare(detail, s);
    }

    void setViewPoints(const test::Points& points) { build(view, points, {}); }

    // Declared before the two details, which are given its address, so it is built first and
    // destroyed last.
    StringsTable strings;
    Detail detail;
    Detail view;
    PolyReduceScratch s;
};

TEST_F(PolyReduceWeightsTest, WeightsStayEmptyWithoutAStep) {
    buildPair();
    addNumbers(detail, AttributeOwner::Point, "flat", 1, {2, 2, 2, 2});
    EXPECT_FALSE(weightByRetention(detail, "missing", 1, s));
    weightBySensitivity(detail, "flat", 1, s);
    // P varies over the points, unlike flat, so a zero range is not what leaves it without
    // weights.
    weightBySensitivity(detail, "P", 1, s);
    weightBySensitivity(detail, "", 1, s);
    classifySeams(detail, "*", s);
    EXPECT_TRUE(s.input.pointWeights.empty());
    EXPECT_TRUE(s.input.triangleWeights.empty());
    EXPECT_TRUE(s.input.cornerSeams.empty());
}

TEST_F(PolyReduceWeightsTest, SoftPointsAndEdgesMultiply) {
    buildPair();
    ElementGroup points(nullptr, {}, AttributeOwner::Point, 4, false, false);
    points.add(0);
    points.add(1);
    weightGroupPoints(points, 2, s);
    EXPECT_EQ(floats(s.input.pointWeights), (Floats{2, 2, 1, 1}));
    EdgeGroup edges(nullptr, {}, false);
    edges.add(1, 2);
    edges.add(2, 3);
    edges.add(0, 3);
    // An edge added and removed again must not count, or point 0 would end at 2 * 3 = 6 instead of
    // 2.
    edges.remove(0, 3);
    // Point 2 is on two edges and counts once; point 1 is also in the group.
    weightEdgePoints(edges, 3, s);
    EXPECT_EQ(floats(s.input.pointWeights), (Floats{2, 6, 3, 3}));
    weightGroupPoints(points, 0, s);
    EXPECT_EQ(floats(s.input.pointWeights), (Floats{0, 0, 3, 3}));
}

// A point gets 1 + weight * value, held at 0.01 or more. Vertex and primitive values are first
// averaged over the point's vertices: in the vertex case point 2 has 3 and 6, so 4.5 + 1 = 5.5.
// With weight 2, the point value -0.5 gives 0 and is lifted to 0.01.
TEST_F(PolyReduceWeightsTest, RetentionByAttribute) {
    const struct {
        const char* what;
        AttributeOwner owner;
        Storage storage;
        std::vector<double> values;
        float weight;
        bool found;
        Floats expected;
    } cases[] = {
        {"point values", AttributeOwner::Point, Storage::Float, {0, 1, 2, -0.5}, 2, true, {1, 3, 5, 0.01f}},
        {"the floor is 0.01", AttributeOwner::Point, Storage::Int, {-10, 0, 0, 0}, 1, true, {0.01f, 1, 1, 1}},
        {"vertex values, mean per point",
         AttributeOwner::Vertex,
         Storage::Float,
         {1, 2, 3, 4, 5, 6},
         1,
         true,
         {2, 4, 5.5f, 6}},
        {"primitive values, mean per vertex",
         AttributeOwner::Primitive,
         Storage::Double,
         {1, 4},
         1,
         true,
         {2, 3.5f, 3.5f, 5}},
        {"strings are skipped", AttributeOwner::Point, Storage::String, {}, 1, false, {}},
    };
    for (const auto& c : cases) {
        // Rebuilding drops the last case's attribute and weights; the string case expects an empty
        // array after earlier cases filled it.
        buildPair();
        if (c.storage == Storage::String) {
            detail.addAttribute(c.owner, "retention", Storage::String, 1, 0, nullptr);
        } else {
            addNumbers(detail, c.owner, "retention", 1, c.values, c.storage);
        }
        EXPECT_EQ(weightByRetention(detail, "retention", c.weight, s), c.found) << c.what;
        EXPECT_EQ(floats(s.input.pointWeights), c.expected) << c.what;
    }
}

TEST_F(PolyReduceWeightsTest, RetentionCountsRepeatedVerticesAndFallsBackFromStrings) {
    // Primitive 1 uses point 2 twice.
    build(detail, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 3, 2, 2}}});
    test::prepare(detail, s);
    // A string attribute of the same name on the points must not hide the numeric one on the
    // primitives.
    detail.addAttribute(AttributeOwner::Point, "keep", Storage::String, 1, 0, nullptr);
    addNumbers(detail, AttributeOwner::Primitive, "keep", 1, {1, 4});
    ASSERT_TRUE(weightByRetention(detail, "keep", 1, s));
    // Point 2: (1 + 4 + 4) / 3 + 1.
    EXPECT_EQ(floats(s.input.pointWeights), (Floats{2, 3.5f, 4, 5}));
}

// A point gets 1 + 10 * weight * d, where d is the largest difference to a point it shares an edge
// with, as a part of the range. In the first case points 0, 1 and 2 see the full range, so 1 + 10
// * 0.5 = 6. In the second, point 3 sees half of it: 1 + 10 * 0.1 * 0.5 = 1.5.
TEST_F(PolyReduceWeightsTest, AttributeSensitivity) {
    const struct {
        const char* what;
        AttributeOwner owner;
        int64_t tuple;
        std::vector<double> values;
        double weight;
        Floats expected;
    } cases[] = {
        {"one point differs", AttributeOwner::Point, 1, {1, 0, 0, 0}, 0.5, {6, 6, 6, 1}},
        {"half the range", AttributeOwner::Point, 1, {0, 1, 0, 0.5}, 0.1, {2, 2, 2, 1.5f}},
        {"two components", AttributeOwner::Point, 2, {0, 0, 0, 0, 0, 0, 3, 4}, 1, {1, 11, 11, 11}},
        {"vertex values", AttributeOwner::Vertex, 1, {0, 0, 0, 0, 2, 0}, 1, {1, 11, 11, 11}},
        {"a range of 0", AttributeOwner::Point, 1, {7, 7, 7, 7}, 1, {}},
    };
    for (const auto& c : cases) {
        buildPair();
        addNumbers(detail, c.owner, "Cd", c.tuple, c.values);
        weightBySensitivity(detail, "Cd", c.weight, s);
        EXPECT_EQ(floats(s.input.pointWeights), c.expected) << c.what;
    }
    buildPair();
    detail.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    weightBySensitivity(detail, "name", 1, s);
    EXPECT_TRUE(s.input.pointWeights.empty());
}

// The triangle lies in the z = 0 plane and faces +z. A falloff lowers the weight with distance
// until it reaches 1: at 2 above the triangle with falloff 8 it is 4 - 3 * 2 / 8 = 3.25. A
// negative falloff turns this off. Facing does not depend on the weight, so falloff 0 still
// reports 1.
TEST_F(PolyReduceWeightsTest, FacingKernel) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        math::Vec3d c;  // third corner after (0, 0, 0) and (3, 0, 0)
        math::Vec3d view;
        double weight;
        double falloff;
        int facing;
        float expected;
    } cases[] = {
        {"facing, no falloff", {0, 3, 0}, {1, 1, 5}, 4, -1, 1, 4},
        {"behind", {0, 3, 0}, {1, 1, -5}, 4, -1, 0, 1},
        {"in the plane", {0, 3, 0}, {7, 1, 0}, 4, -1, 0, 1},
        {"degenerate", {6, 0, 0}, {1, 1, 5}, 4, -1, 0, 1},
        {"falloff 0", {0, 3, 0}, {1, 1, 5}, 4, 0, 1, 1},
        {"within the falloff", {0, 3, 0}, {1, 1, 2}, 4, 8, 1, 3.25f},
        {"beyond the falloff", {0, 3, 0}, {1, 1, 9}, 4, 8, 1, 1},
        {"a weight below 1", {0, 3, 0}, {1, 1, 5}, 0.5, -1, 1, 1},
        {"non-finite view", {0, 3, 0}, {kNaN, 1, 5}, 4, -1, 0, 1},
    };
    for (const auto& c : cases) {
        polyreduce::Input in;
        in.points.assign({{0, 0, 0}, {3, 0, 0}, c.c});
        in.triangles.assign({0, 1, 2});
        in.triangleWeights.assign(1, 1.0f);
        // Neither 0 nor 1, so a flag left unwritten fails the check.
        uint8_t facing = 7;
        markFrontFacing(in, c.view, &facing, c.weight, c.falloff);
        EXPECT_EQ(facing, c.facing) << c.what;
        EXPECT_FLOAT_EQ(in.triangleWeights[0], c.expected) << c.what;
    }
}

// The first two parameters weight the fold points and the seen triangles, the last two are their
// falloffs. Points 0 and 1 lie between a seen and an unseen triangle and are raised; points 2 and
// 3 touch open edges and stay at 1. In the falloff case point 0 is 5 away: 3 - 2 * 5 / 10 = 2.
TEST_F(PolyReduceWeightsTest, ViewRetention) {
    const struct {
        const char* what;
        test::Points views;
        ViewRetention parms;
        Floats triangles;
        Floats points;
    } cases[] = {
        {"front side", {{0.2, 0.2, 5}}, {3, 4, -1, -1}, {4, 1}, {3, 3, 1, 1}},
        {"both sides take the largest, not a sum",
         {{0.2, 0.2, 5}, {0.2, -0.2, -5}},
         {3, 4, -1, -1},
         {4, 4},
         {3, 3, 1, 1}},
        {"silhouette falloff 0", {{0.2, 0.2, 5}}, {3, 4, 0, -1}, {4, 1}, {1, 1, 1, 1}},
        // Points 0 and 1 lie 5 and sqrt(26) from the view point.
        {"silhouette falloff",
         {{0, 0, 5}},
         {3, 1, 10, -1},
         {1, 1},
         {2, float(3 - std::sqrt(26.0) / 5), 1, 1}},
        {"weights below 1 raise nothing", {{0.2, 0.2, 5}}, {0.5, 0.25, -1, -1}, {1, 1}, {1, 1, 1, 1}},
        {"weights of 1 with falloffs raise nothing",
         {{0.2, 0.2, 5}, {0, 0, 0.5}},
         {1, 1, 10, 10},
         {1, 1},
         {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        buildFold();
        setViewPoints(c.views);
        weightByView(view, c.parms, s);
        EXPECT_EQ(floats(s.input.triangleWeights), c.triangles) << c.what;
        ASSERT_EQ(s.input.pointWeights.size(), c.points.size()) << c.what;
        for (size_t p = 0; p < c.points.size(); ++p) {
            EXPECT_FLOAT_EQ(s.input.pointWeights[p], c.points[p]) << c.what << " " << p;
        }
    }
    // Without view points the arrays are not even created, while weights of 1 above leave arrays
    // of ones.
    buildFold();
    setViewPoints({});
    weightByView(view, {3, 4, -1, -1}, s);
    EXPECT_TRUE(s.input.triangleWeights.empty());
    EXPECT_TRUE(s.input.pointWeights.empty());
}

TEST_F(PolyReduceWeightsTest, ViewRetentionStopsBetweenViewPoints) {
    // There are more view points than polls let through, so the stop comes before the run is done
    // in both rounds.
    for (const int64_t polls : {0, 2}) {
        buildFold();
        setViewPoints({{0.2, 0.2, 5}, {0, 0, 5}, {1, 1, 1}});
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            weightByView(view, {3, 4, -1, -1}, s, asked.stop());
        })) << polls;
    }
    // Weights of at most 1 run no view pass: a stop asked at once is not seen.
    buildFold();
    const zv::test::StopAfterPolls asked(0);
    weightByView(view, {1, 0.5, -1, -1}, s, asked.stop());
    EXPECT_EQ(floats(s.input.triangleWeights), (Floats{1, 1}));
    EXPECT_EQ(floats(s.input.pointWeights), (Floats{1, 1, 1, 1}));
}

// Classes are numbered from 0 in the order new values turn up, and 15 is the last number, so
// corners 15 to 19 of the 20 distinct ones share it. NaN does not equal itself, so two such
// corners get different classes.
TEST_F(PolyReduceWeightsTest, SeamClassesOfOnePoint) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<double> uv;  // two components per corner
        std::vector<int> classes;
    } cases[] = {
        {"20 distinct corners",
         [] {
             std::vector<double> v;
             for (int k = 0; k < 20; ++k) {
                 v.insert(v.end(), {double(k), 0});
             }
             return v;
         }(),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15, 15, 15}},
        {"equal values share a class", {0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0, 1}},
        {"NaN components differ", {kNaN, 0, kNaN, 0, 1, 1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const auto n = static_cast<int64_t>(c.uv.size() / 2);
        detail.clear();
        detail.setVertexAndPrimitiveCounts(n, 0);
        const Attribute* uv = addNumbers(detail, AttributeOwner::Vertex, "uv", 2, c.uv, Storage::Double);
        // One point owns the n corners, and corner k maps to vertex k, so no primitives are
        // needed.
        TrackedVector<int32_t> offsets{0, static_cast<int32_t>(n)};
        TrackedVector<int32_t> corners;
        TrackedVector<int32_t> vertices;
        for (int32_t k = 0; k < n; ++k) {
            corners.push_back(k);
            vertices.push_back(k);
        }
        // Starts at -1, which is not an expected class, so a skipped corner shows.
        TrackedVector<int32_t> seams(static_cast<size_t>(n), -1);
        const Attribute* attribs[] = {uv};
        classifyCornerSeams(offsets, corners, vertices, attribs, seams);
        EXPECT_EQ(std::vector<int>(seams.begin(), seams.end()), c.classes) << c.what;
    }
}

TEST_F(PolyReduceWeightsTest, SeamsOfMatchingVertexAttributes) {
    buildPair();
    // Corners 0 1 2 | 3 4 5 on points 0 1 2 | 1 3 2; uv differs at point 2.
    addNumbers(detail, AttributeOwner::Vertex, "uv", 1, {0, 0, 0, 0, 0, 1});
    addNumbers(detail, AttributeOwner::Vertex, "N", 1, {0, 1, 0, 0, 0, 0});
    // Takes the vertex attributes other than N. Point 2 has corners 2 and 5 with uv 0 and 1, so
    // the second gets class 1.
    classifySeams(detail, "* ^N", s);
    EXPECT_EQ(std::vector<int>(s.input.cornerSeams.begin(), s.input.cornerSeams.end()),
              (std::vector<int>{0, 0, 0, 0, 0, 1}));
    // Point p owns the ptCorners entries from offset p up to offset p + 1: point 1 owns entries 1
    // and 2, which are corners 1 and 3.
    EXPECT_EQ(std::vector<int>(s.ptCornerOff.begin(), s.ptCornerOff.end()),
              (std::vector<int>{0, 1, 3, 5, 6}));
    EXPECT_EQ(std::vector<int>(s.ptCorners.begin(), s.ptCorners.end()), (std::vector<int>{0, 1, 3, 2, 5, 4}));
    // Replaces the earlier classes, so corner 5 is 0 again. Corner 1 has the N value 1 but comes
    // first on its point and gets class 0; corner 3 differs and gets 1.
    classifySeams(detail, "N", s);
    EXPECT_EQ(std::vector<int>(s.input.cornerSeams.begin(), s.input.cornerSeams.end()),
              (std::vector<int>{0, 0, 0, 1, 0, 0}));
    test::prepare(detail, s);
    // No vertex attribute has this name, so the newly prepared input stays without classes.
    classifySeams(detail, "Cd", s);
    EXPECT_TRUE(s.input.cornerSeams.empty());
}

}  // namespace
}  // namespace zv::geo::cleanup
