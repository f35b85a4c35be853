/*
 * Checks how InputGeo turns separately set parts, counts, vertex lists, curve data, attributes and
 * groups into a finished Detail. The fixture wraps the setters so that a test describes its input
 * in a few calls, then builds and inspects the result. The part info comes first, because setting
 * it starts the input over and drops counts given before. One test walks through the messages for
 * incomplete or inconsistent input; the others look at meshes, linear, NURBS and Bezier curves,
 * edge groups and repeated builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/detail.h"
#include "geo/curve/basis_of.h"
#include "input_geo_test_support.h"

namespace zv::geo::input_test {
namespace {

class InputGeoBuild : public InputGeoTest {
public:
    // Builds into a fresh pointer; "ok" or the message.
    std::string build() {
        // Dropping the old result first means that a test never reads the detail of an earlier
        // build after a failed one.
        built.reset();
        return outcome(input.build(built, error));
    }

    void setPart(input::InputPartInfo info) { ASSERT_TRUE(input.setPartInfo(info, error)); }
    void setCounts(std::vector<int32_t> counts) {
        ASSERT_TRUE(input.setPrimitiveCounts(counts.data(), 0, static_cast<int32_t>(counts.size()), error));
    }
    void setList(std::vector<int32_t> points) {
        ASSERT_TRUE(input.setVertexList(points.data(), 0, static_cast<int32_t>(points.size()), error));
    }
    void setCurves(input::InputCurveInfo info) { ASSERT_TRUE(input.setCurveInfo(info, error)); }
    // One curve of n vertices on n points without a vertex list.
    void oneCurve(int32_t n, input::InputCurveInfo info) {
        // Part type 1 is curves, followed by the primitive, vertex and point counts. Having as
        // many points as vertices is what allows the vertex list to be left out.
        setPart(part(1, 1, n, n));
        info.curveCount = 1;
        setCurves(info);
        setCounts({n});
    }

    std::vector<int64_t> points(int64_t p) const {
        std::vector<int64_t> out;
        const PrimitiveInfo info = built->primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            out.push_back(built->vertexPoint.get(v, 0));
        }
        return out;
    }
    std::vector<double> knotsOf(int64_t p) const {
        std::vector<double> out;
        // The knots of all primitives lie in one array, and each primitive has a start and a count
        // in it.
        const int64_t start = built->primKnotStart.get(p, 0);
        for (int64_t k = 0; k < built->primKnotCount.get(p, 0); ++k) {
            out.push_back(built->knots.get(start + k, 0));
        }
        return out;
    }

    std::shared_ptr<Detail> built;
};

TEST_F(InputGeoBuild, MessagesInCheckOrder) {
    struct Case {
        const char* what;
        std::function<void(InputGeoBuild&)> setup;
        std::string expected;
    };
    // Each case meets the checks that come before its own, so a setup has to get everything
    // earlier right. Moving a check in the build can therefore change which message a case gets.
    const std::vector<Case> cases = {
        {"no part", [](InputGeoBuild&) {}, "No geometry: call zvSetPartInfo first."},
        {"curves without info", [](InputGeoBuild& t) { t.setPart(part(1, 1, 2, 2)); },
         "Curve info is not set (zvSetCurveInfo)."},
        {"face count unset", [](InputGeoBuild& t) { t.setPart(part(0, 2, 3, 3)); },
         "The vertex count of primitive 0 is not set (zvSetFaceCounts)."},
        {"curve count unset",
         [](InputGeoBuild& t) {
             t.setPart(part(1, 2, 4, 4));
             t.setCurves(curves(0, 2, 0));
             const int32_t two = 2;
             TrackedString e;
             // Fills the count of curve 0 alone, so the message has to name primitive 1.
             ASSERT_TRUE(t.input.setPrimitiveCounts(&two, 0, 1, e));
         },
         "The vertex count of primitive 1 is not set (zvSetCurveCounts)."},
        {"sum",
         [](InputGeoBuild& t) {
             t.setPart(part(0, 1, 4, 4));
             t.setCounts({3});
         },
         "The primitive counts add up to 3 vertices, the part has 4."},
        {"no faces but vertices", [](InputGeoBuild& t) { t.setPart(part(0, 0, 3, 3)); },
         "The primitive counts add up to 0 vertices, the part has 3."},
        {"mesh without a list",
         [](InputGeoBuild& t) {
             t.setPart(part(0, 1, 3, 3));
             t.setCounts({3});
         },
         "The point of vertex 0 is not set (zvSetVertexList)."},
        {"curves with part of a list",
         [](InputGeoBuild& t) {
             t.setPart(part(1, 2, 6, 6));
             t.setCurves(curves(0, 2, 0));
             t.setCounts({3, 3});
             // Sets just vertex 2. A partly given list is not treated as absent: the default of
             // one point per vertex no longer applies, and vertex 0 is reported.
             const int32_t p = 4;
             TrackedString e;
             ASSERT_TRUE(t.input.setVertexList(&p, 2, 1, e));
         },
         "The point of vertex 0 is not set (zvSetVertexList)."},
        {"curves without a list need points",
         [](InputGeoBuild& t) {
             // Six vertices but five points, so vertex 5 would have no point of its own.
             t.setPart(part(1, 2, 6, 5));
             t.setCurves(curves(0, 2, 0));
             t.setCounts({3, 3});
         },
         "Without a vertex list a curve part needs a point per vertex."},
        {"no order",
         [](InputGeoBuild& t) {
             t.setPart(part(1, 2, 8, 8));
             t.setCurves(curves(1, 2, 0));
             t.setCounts({4, 4});
             // The curve info gives order 0, meaning none, and this sets an order for curve 0
             // only, which leaves curve 1 without one.
             const int32_t four = 4;
             TrackedString e;
             ASSERT_TRUE(t.input.setCurveOrders(&four, 0, 1, e));
         },
         "Curve 1 has no order (zvSetCurveInfo / zvSetCurveOrders)."},
        {"knots not set",
         [](InputGeoBuild& t) {
             t.oneCurve(4, curves(1, 1, 3, false, false, 1));
             // Four CVs of order 3 need 4 + 3 = 7 knots, and three are given.
             const float knots[3] = {0, 0, 0};
             TrackedString e;
             ASSERT_TRUE(t.input.setCurveKnots(knots, 0, 3, e));
         },
         "The knots of curve 0 are not set (zvSetCurveKnots)."},
        {"knots never sized", [](InputGeoBuild& t) { t.oneCurve(4, curves(1, 1, 3, false, false, 1)); },
         "The knots of curve 0 are not set (zvSetCurveKnots)."},
        {"Bezier of 5", [](InputGeoBuild& t) { t.oneCurve(5, curves(2, 1, 4)); },
         "Bezier curve 0 of order 4 has 5 CVs: an open one needs k * (order - 1) + 1, a closed one k * "
         "(order - "
         "1)."},
        {"NURBS too short", [](InputGeoBuild& t) { t.oneCurve(2, curves(1, 1, 4)); },
         "NURBS curve 0 of order 4 has 2 CVs, it needs at least 4."},
        {"decreasing knots",
         [](InputGeoBuild& t) {
             t.oneCurve(3, curves(1, 1, 2, false, false, 1));
             // The count is right, 3 + 2 = 5, so the drop from 2 to 1 is what fails.
             const float knots[5] = {0, 0, 2, 1, 3};
             TrackedString e;
             ASSERT_TRUE(t.input.setCurveKnots(knots, 0, 5, e));
         },
         "Invalid knots of curve 0 (they must not decrease)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh input keeps the settings of one case from satisfying a check in the next.
        input = InputGeo(&strings);
        c.setup(*this);
        EXPECT_EQ(build(), c.expected);
        EXPECT_EQ(built, nullptr);
    }
}

TEST_F(InputGeoBuild, MeshWithAttributesAndGroups) {
    setPart(part(0, 2, 7, 5));
    setCounts({4, 3});
    // The two counts cut this list into 0, 1, 2, 3 and 1, 4, 2.
    setList({0, 1, 2, 3, 1, 4, 2});
    const float p[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
    // The range is in points, not floats: 5 points of 3 components use all 15 values.
    ASSERT_TRUE(input.setNumericData<float>("P", attr(kPoint, kFloat, 3), p, 0, 5, error));
    ASSERT_TRUE(input.addAttribute("id", attr(kPrim, kInt, 1), error));
    const int ids[2] = {7, 8};
    ASSERT_TRUE(input.setNumericData<int>("id", attr(kPrim, kInt, 1), ids, 0, 2, error));
    ASSERT_TRUE(input.addGroup(1, "second", error));
    // One flag per primitive, not a list of members: primitive 0 is out and primitive 1 is in.
    const int32_t member[2] = {0, 1};
    ASSERT_TRUE(input.setGroupMembership(1, "second", member, 0, 2, error));
    ASSERT_EQ(build(), "ok");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->pointCount(), 5);
    EXPECT_EQ(built->vertexCount(), 7);
    ASSERT_EQ(built->primitiveCount(), 2);
    EXPECT_EQ(points(1), std::vector<int64_t>({1, 4, 2}));
    EXPECT_TRUE(built->primitiveInfo(0).closed);
    EXPECT_FALSE(built->hasCurveData());
    EXPECT_EQ(built->findAttribute(AttributeOwner::Primitive, "id")->getAsDouble(1, 0), 8.0);
    EXPECT_EQ(built->P()->getAsDouble(4, 0), 2.0);
    // Group type 1 of the input ends up in table 2 of the detail; the two numberings differ.
    const ElementGroup* g = built->groupTables[2].find("second");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(!g->contains(0) && g->contains(1));
}

TEST_F(InputGeoBuild, PointsOnlyMesh) {
    // With no primitives and no vertices, neither counts nor a vertex list are needed.
    setPart(part(0, 0, 0, 3));
    ASSERT_EQ(build(), "ok");
    EXPECT_EQ(built->pointCount(), 3);
    EXPECT_EQ(built->primitiveCount(), 0);
}

TEST_F(InputGeoBuild, LinearCurvesWithoutAListUseAPointPerVertex) {
    setPart(part(1, 2, 6, 6));
    setCurves(curves(0, 2, 0));
    setCounts({3, 3});
    ASSERT_EQ(build(), "ok");
    EXPECT_EQ(points(0), std::vector<int64_t>({0, 1, 2}));
    EXPECT_EQ(points(1), std::vector<int64_t>({3, 4, 5}));
    EXPECT_FALSE(built->primitiveInfo(0).closed);
}

TEST_F(InputGeoBuild, WrappedCurvesRepeatTheirFirstPoint) {
    struct Case {
        const char* what;
        input::InputCurveInfo info;
        int32_t n;
        std::vector<int64_t> expected;
        bool closed;
    };
    // An open periodic curve gets an extra vertex on its first point, while a closed one already
    // joins its ends and gets none. For the Bezier of order 4, the 6 CVs become 7 = 2 * 3 + 1, the
    // number that two open segments need.
    const Case cases[] = {
        {"open periodic linear", curves(0, 1, 0, false, true), 4, {0, 1, 2, 3, 0}, false},
        {"closed periodic linear", curves(0, 1, 0, true, true), 4, {0, 1, 2, 3}, true},
        {"open periodic Bezier", curves(2, 1, 4, false, true), 6, {0, 1, 2, 3, 4, 5, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oneCurve(c.n, c.info);
        ASSERT_EQ(build(), "ok");
        EXPECT_EQ(points(0), c.expected);
        EXPECT_EQ(built->primitiveInfo(0).closed, c.closed);
        // The extra vertex reuses the first point, so no point is added.
        EXPECT_EQ(built->pointCount(), c.n);
    }
    // Reads the result of the last case, so the Bezier has to stay last in the table. Its two
    // segments give the knots 0, 1, 2.
    EXPECT_EQ(knotsOf(0), std::vector<double>({0, 1, 2}));
    curve::Basis basis;
    EXPECT_TRUE(curve::basisOf(*built, 0, basis));
}

TEST_F(InputGeoBuild, NurbsKnots) {
    struct Case {
        const char* what;
        input::InputCurveInfo info;
        std::vector<float> given;
        std::vector<double> expected;
    };
    const std::vector<float> stored = {0, 0, 0, 0.5f, 1, 1, 1};
    // The given knots are read for an open curve with hasKnots equal to 1 and for no other case
    // here. An open curve of 4 CVs and order 3 has 7 knots; the closed one has 9, so the 7 stored
    // ones could not fill it.
    const Case cases[] = {
        {"closed takes defaults", curves(1, 1, 3, true, false, 1), stored, {0, 0, 1, 2, 3, 4, 5, 6, 6}},
        {"hasKnots 1 reads them", curves(1, 1, 3, false, false, 1), stored, {0, 0, 0, 0.5, 1, 1, 1}},
        {"hasKnots 0 takes defaults", curves(1, 1, 3, false, false, 0), stored, {0, 0, 1, 2, 3, 4, 4}},
        {"hasKnots 2 takes defaults", curves(1, 1, 3, false, false, 2), stored, {0, 0, 1, 2, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oneCurve(4, c.info);
        ASSERT_TRUE(input.setCurveKnots(c.given.data(), 0, static_cast<int32_t>(c.given.size()), error))
            << error;
        ASSERT_EQ(build(), "ok");
        EXPECT_EQ(built->primitiveKind(0), 1);
        EXPECT_EQ(built->primitiveOrder(0), 3);
        EXPECT_EQ(knotsOf(0), c.expected);
        EXPECT_EQ(built->primitiveInfo(0).closed, c.info.isClosed != 0);
    }
}

TEST_F(InputGeoBuild, PerCurveOrdersWinOverTheCurveInfo) {
    setPart(part(1, 2, 8, 8));
    // Order 2 for both curves; curve 1 is then set to 4, which gives it 4 + 4 = 8 knots, while
    // curve 0 keeps 2.
    setCurves(curves(1, 2, 2));
    setCounts({4, 4});
    const int32_t four = 4;
    ASSERT_TRUE(input.setCurveOrders(&four, 1, 1, error));
    ASSERT_EQ(build(), "ok");
    EXPECT_EQ(built->primitiveOrder(0), 2);
    EXPECT_EQ(built->primitiveOrder(1), 4);
    EXPECT_EQ(knotsOf(1).size(), 8u);
}

TEST_F(InputGeoBuild, BezierVertexCounts) {
    struct Case {
        int32_t n;
        bool closed;
        int64_t segments;
    };
    // Order 4 means 3 new CVs per segment. An open curve needs one more to end on, so 7 = 2 * 3 +
    // 1 gives two segments, while a closed one ends on its first CV, so 6 gives two.
    const Case cases[] = {{4, false, 1}, {7, false, 2}, {10, false, 3},
                          {3, true, 1},  {6, true, 2},  {9, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << (c.closed ? " closed" : " open"));
        oneCurve(c.n, curves(2, 1, 4, c.closed));
        ASSERT_EQ(build(), "ok");
        EXPECT_EQ(built->primitiveKind(0), 2);
        // One knot per segment boundary, counting up from 0.
        EXPECT_EQ(static_cast<int64_t>(knotsOf(0).size()), c.segments + 1);
        EXPECT_EQ(knotsOf(0).back(), static_cast<double>(c.segments));
    }
}

TEST_F(InputGeoBuild, EdgeGroupsSkipUnsetAndDegeneratePairs) {
    setPart(part(0, 0, 0, 4));
    ASSERT_TRUE(input.addGroup(2, "ring", error));
    ASSERT_TRUE(input.addGroup(2, "empty", error));
    const int32_t first[2] = {0, 1};
    // Written from pair 2 on, which leaves pair 1 unset. Pair 2 joins point 2 to itself and is
    // dropped, and pair 3 is found as 1-3 whichever end came first. Of four pairs, two edges
    // remain.
    const int32_t later[4] = {2, 2, 3, 1};
    ASSERT_TRUE(input.setGroupMembership(2, "ring", first, 0, 1, error));
    ASSERT_TRUE(input.setGroupMembership(2, "ring", later, 2, 2, error));
    ASSERT_EQ(build(), "ok");
    const EdgeGroup* ring = built->edgeGroups.find("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->count(), 2);
    EXPECT_TRUE(ring->contains(0, 1));
    EXPECT_TRUE(ring->contains(1, 3));
    // A group that never received members is still created, with no edges.
    ASSERT_NE(built->edgeGroups.find("empty"), nullptr);
    EXPECT_EQ(built->edgeGroups.find("empty")->count(), 0);
}

TEST_F(InputGeoBuild, FarEdgeIsBuiltFromItsOnePage) {
    setPart(part(0, 0, 0, 4));
    ASSERT_TRUE(input.addGroup(2, "far", error));
    const int32_t edge[2] = {3, 0};
    // The edge is pair 1,000,000,000. A dense array up to there would take 8 GB, so the test
    // counts on storage that holds just the pages written.
    ASSERT_TRUE(input.setGroupMembership(2, "far", edge, 1000000000, 1, error));
    ASSERT_EQ(build(), "ok");
    const EdgeGroup* far = built->edgeGroups.find("far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->count(), 1);
    EXPECT_TRUE(far->contains(0, 3));
}

TEST_F(InputGeoBuild, TwoBuildsAreEqualAndAFailedOneKeepsThePointer) {
    setPart(part(0, 1, 3, 3));
    setCounts({3});
    setList({0, 1, 2});
    ASSERT_EQ(build(), "ok");
    // Holding on to the first detail keeps its memory in use, so the second build cannot land on
    // the same address and the pointer check means something.
    const std::shared_ptr<Detail> first = built;
    ASSERT_EQ(build(), "ok");
    ASSERT_NE(built, first);
    Signature a;
    Signature b;
    first->signature(a);
    built->signature(b);
    EXPECT_EQ(a, b);

    const std::shared_ptr<Detail> kept = built;
    // Setting the same part again discards the counts and the list, which makes the next build
    // fail.
    setPart(part(0, 1, 3, 3));
    // Calls the input directly because the fixture's build() resets the pointer first, which would
    // hide whether a failed build leaves it alone.
    EXPECT_EQ(outcome(input.build(built, error)),
              "The vertex count of primitive 0 is not set (zvSetFaceCounts).");
    EXPECT_EQ(built, kept);
}

}  // namespace
}  // namespace zv::geo::input_test
