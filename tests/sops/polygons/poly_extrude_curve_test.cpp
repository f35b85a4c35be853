/*
 * Pins how open polylines are extruded: the tests build small inputs, set parameters, cook, and
 * compare exact point, vertex and primitive numbers. Source points keep their numbers, the front
 * points follow, running from a curve's last point to its first, and the ring points of the
 * divisions come last. Source primitives that remain come before the side quads. Since the
 * expected lists hold these numbers, a change of output order fails a test even where the shape is
 * the same.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/poly_extrude_fixture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Ids = std::vector<int64_t>;

// Tests that loop over cases reuse one node and one input, so a case has to set every parameter in
// which it differs from the case before.
class PolyExtrudeCurveTest : public polyextrude_test::PolyExtrudeFixture {
public:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        set("dist", 1);
    }

    // A curve through points 0, 1, 2 along X (selected) and a triangle on
    // points 2, 3, 4.
    void setCurveAndTriangle() {
        setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}},
                     {{0, 1, 2}, {2, 3, 4}});
        // Closes primitive 1, whose 3 vertices start at vertex 3, right behind those of the curve;
        // otherwise it would stay an open polyline.
        input().setPrimitive(1, 3, 3, true);
        setText(node, "group", "0");
    }
    std::vector<Ids> prims() const {
        std::vector<Ids> all;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            all.push_back(primPoints(out(), p));
        }
        return all;
    }
    // The value of the integer attribute "id" of each output element.
    Ids ids(geo::AttributeOwner owner, int64_t count) const {
        Ids values;
        for (int64_t i = 0; i < count; ++i) {
            values.push_back(static_cast<int64_t>(tupleOf(out(), owner, "id", i).at(0)));
        }
        return values;
    }
    // Gives each element its own number as "id", so an output element's id tells which source
    // element it was copied from.
    void numberElements(geo::AttributeOwner owner, int64_t count) {
        geo::Attribute* a = input().addAttribute(owner, "id", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t i = 0; i < count; ++i) {
            a->setFromDouble(i, 0, static_cast<double>(i));
        }
    }
};

// Two divisions give 5 source points, 3 fronts and 3 ring points, 11 in all. The vertices are 3 +
// 3 for the source primitives and 4 for each of the 4 side quads, 22 in all.
TEST_F(PolyExtrudeCurveTest, WorkedLayout) {
    setCurveAndTriangle();
    numberElements(geo::AttributeOwner::Primitive, 2);
    set("divs", 2);
    set("outputback", 1);
    cook();
    EXPECT_EQ(out().pointCount(), 11);
    EXPECT_EQ(out().vertexCount(), 22);
    EXPECT_EQ(out().primitiveCount(), 6);
    // The first two quads join source and ring, the last two ring and front. In {2, 1, 9, 8}, 9 is
    // the ring point of point 1 and 8 that of point 2.
    EXPECT_EQ(prims(), (std::vector<Ids>{
                           {0, 1, 2}, {2, 3, 4}, {2, 1, 9, 8}, {1, 0, 10, 9}, {8, 9, 6, 5}, {9, 10, 7, 6}}));
    EXPECT_FALSE(out().primitiveInfo(0).closed);
    EXPECT_TRUE(out().primitiveInfo(1).closed);
    EXPECT_TRUE(out().primitiveInfo(2).closed);
    EXPECT_EQ(ids(geo::AttributeOwner::Primitive, 6), (Ids{0, 1, 0, 0, 0, 0}));
    // Fronts from points 2, 1, 0, offset +Y; the ring halfway.
    expectNear(position(out(), 5), {2, 1, 0}, 1e-6, "front of point 2");
    expectNear(position(out(), 7), {0, 1, 0}, 1e-6, "front of point 0");
    expectNear(position(out(), 8), {2, 0.5, 0}, 1e-6, "ring of point 2");
    expectNear(position(out(), 10), {0, 0.5, 0}, 1e-6, "ring of point 0");
    expectNear(position(out(), 3), {3, 0, 0}, 0, "source point");
}

// Points 2 and 3 are the fronts of points 1 and 0. A front corner copies the vertex of the source
// point it belongs to, so the corners 1, 0, 3, 2 carry the ids 1, 0, 0, 1.
TEST_F(PolyExtrudeCurveTest, TwoVertexCurveCornersCopyTheirColumnsVertex) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    numberElements(geo::AttributeOwner::Vertex, 2);
    numberElements(geo::AttributeOwner::Point, 2);
    cook();
    EXPECT_EQ(prims(), (std::vector<Ids>{{1, 0, 3, 2}}));
    EXPECT_EQ(ids(geo::AttributeOwner::Vertex, 4), (Ids{1, 0, 0, 1}));
    EXPECT_EQ(ids(geo::AttributeOwner::Point, 4), (Ids{0, 1, 1, 0}));
}

// Without the back the curve is dropped and the triangle becomes primitive 0, but the source
// points all stay. The front toggle alone still adds 3 points, 5 + 3 = 8, though no primitive uses
// them.
TEST_F(PolyExtrudeCurveTest, OutputTogglesShapeTheLayout) {
    struct Case {
        const char* what;
        bool front, back, side;
        int64_t points;
        std::vector<Ids> prims;
    };
    const Case cases[] = {
        {"sides only", true, false, true, 8, {{2, 3, 4}, {2, 1, 6, 5}, {1, 0, 7, 6}}},
        {"back kept in place", true, true, true, 8, {{0, 1, 2}, {2, 3, 4}, {2, 1, 6, 5}, {1, 0, 7, 6}}},
        {"front without sides", true, false, false, 8, {{2, 3, 4}}},
        {"all off", false, false, false, 5, {{2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCurveAndTriangle();
        set("outputfront", c.front);
        set("outputback", c.back);
        set("outputside", c.side);
        cook();
        EXPECT_EQ(out().pointCount(), c.points);
        EXPECT_EQ(prims(), c.prims);
        // With 5 points there is no front, and point 5 would be past the end.
        if (c.points > 5) {
            expectNear(position(out(), 5), {2, 1, 0}, 1e-6, "front placed");
        }
    }
}

// Point 1 is an end of both selected curves and gets a front from each: {0, 1} gives 5 and 6 from
// points 1 and 0, {1, 2} gives 7 and 8 from points 2 and 1. That makes 5 + 4 = 9 points.
TEST_F(PolyExtrudeCurveTest, SeveralCurvesSharingAnEndRenumberDensely) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {5, 5, 5}, {6, 5, 5}}, {{3, 4}, {0, 1}, {1, 2}});
    setText(node, "group", "1 2");
    cook();
    EXPECT_EQ(out().pointCount(), 9);
    EXPECT_EQ(prims(), (std::vector<Ids>{{3, 4}, {1, 0, 6, 5}, {2, 1, 8, 7}}));
}

// The two divisions add ring points and side quads, which must not join the transferred groups.
TEST_F(PolyExtrudeCurveTest, ElementGroupsReachSourceAndFrontElementsOnly) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {9, 9, 9}, {0, 0, 0}, {3, 0, 0}},
                 {{0, 1, 2, 5}, {3, 4}});
    setText(node, "group", "0");
    set("divs", 2);
    geo::ElementGroup* ordered = input().addGroup(geo::AttributeOwner::Point, "picked", true, false);
    ordered->add(5);
    ordered->add(2);
    input().addGroup(geo::AttributeOwner::Primitive, "curve", false, false)->add(0);
    input().addGroup(geo::AttributeOwner::Vertex, "corners", false, false)->setRange(0, 6, true);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back on" : "back off");
        set("outputback", back);
        cook();
        // Fronts 6..9 from points 5, 2, 1, 0.
        const geo::ElementGroup* picked = out().groupTables[0].find("picked");
        ASSERT_NE(picked, nullptr);
        std::vector<int64_t> order;
        for (const int64_t p : picked->order) {
            if (p >= 0) {
                order.push_back(p);
            }
        }
        // Each source member is followed directly by its own front: 5 by 6, then 2 by 7.
        EXPECT_EQ(order, (Ids{5, 6, 2, 7}));
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, "curve"), back ? Ids{0} : Ids{});
        // The back keeps the selected curve's 4 vertices beside the other curve's 2; without it
        // those 2 are renumbered from 0.
        const int64_t keptVertices = back ? 6 : 2;
        Ids corners;
        for (int64_t v = 0; v < keptVertices; ++v) {
            corners.push_back(v);
        }
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Vertex, "corners"), corners);
    }
}

// Edge 1-2 lies on a curve and is copied to the fronts of its points, {5, 6}. Edge 0-3 runs
// between the curves, so it stays on the source but gets no copy.
TEST_F(PolyExtrudeCurveTest, EdgeGroupsAndTheirFrontCopies) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 5}, {1, 0, 5}}, {{0, 1, 2}, {3, 4}});
    geo::EdgeGroup* seg = input().edgeGroups.create("seg", false);
    seg->add(2, 1);
    seg->add(0, 3);
    input().edgeGroups.create("9bad", false)->add(0, 1);
    struct Case {
        const char* what;
        bool copy, front, side;
        std::vector<std::pair<int64_t, int64_t>> edges;
    };
    // Fronts: 5, 6, 7 from points 2, 1, 0, then 8, 9 from 4, 3.
    const Case cases[] = {
        {"copies on", true, true, true, {{0, 3}, {1, 2}, {5, 6}}},
        {"copies off", false, true, true, {{0, 3}, {1, 2}}},
        {"no fronts", true, false, false, {{0, 3}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("copyedgegroups", c.copy);
        set("outputfront", c.front);
        set("outputside", c.side);
        cook();
        EXPECT_EQ(edgeGroupEdges(out(), "seg"), c.edges);
        EXPECT_EQ(edgeGroupEdges(out(), "9bad"), std::nullopt);
    }
}

// The failed cook must leave the earlier result in place, so the single side quad is still there
// afterwards.
TEST_F(PolyExtrudeCurveTest, InvalidPointNormalLeavesTheOutput) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    cook();
    input().addAttribute(geo::AttributeOwner::Point, "flat", geo::Storage::Float, 2, 0, nullptr);
    set("extrusionmode", 1);
    set("ptnormalsrc", 2);
    setText(node, "ptnormalattrib", "flat");
    // Calls cookFailure directly, because the fixture's cook() would fail the test on any error.
    EXPECT_EQ(cookFailure(node), "Invalid point normal attribute \"flat\".");
    EXPECT_EQ(out().primitiveCount(), 1);
    set("ptnormalsrc", 1);
    // The input has no N, so normals are computed instead: point 2, the front of point 1, lands at
    // (1, 0, 0) + (0, 1, 0).
    cook();
    expectNear(position(out(), 2), {1, 1, 0}, 1e-6, "existing without N precomputes");
}

// For a curve the fronts, backs and seams are edge groups and the sides a primitive group. An
// empty list means a group without members, nullopt that there is no such group.
TEST_F(PolyExtrudeCurveTest, NamedOutputGroups) {
    struct Case {
        const char* what;
        bool front, side;
        const char* sideName;
        std::vector<std::pair<int64_t, int64_t>> frontEdges;
        std::optional<Ids> sides;
    };
    // A curve 0, 1, 2 and a kept triangle; fronts 5, 6, 7 from 2, 1, 0.
    const Case cases[] = {
        {"all on", true, true, "extrudeSide", {{5, 6}, {6, 7}}, Ids{1, 2}},
        {"sides off", true, false, "extrudeSide", {{5, 6}, {6, 7}}, Ids{}},
        {"no front points", false, false, "extrudeSide", {}, Ids{}},
        {"invalid side name", true, true, "9side", {{5, 6}, {6, 7}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCurveAndTriangle();
        // This group holds the triangle, which becomes output primitive 0. As 0 is in none of the
        // expected lists, the named output must replace the transferred members, not add to them.
        input().addGroup(geo::AttributeOwner::Primitive, "extrudeSide", false, false)->add(1);
        for (const char* toggle : {"outputfrontgrp", "outputbackgrp", "outputsidegrp", "outputfrontseamgrp",
                                   "outputbackseamgrp"}) {
            set(toggle, 1);
        }
        setText(node, "sidegrp", c.sideName);
        set("outputfront", c.front);
        set("outputside", c.side);
        cook();
        const std::vector<std::pair<int64_t, int64_t>> back = {{0, 1}, {1, 2}};
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeFront"), c.frontEdges);
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeFrontSeam"), c.frontEdges);
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeBack"), back);
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeBackSeam"), back);
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, c.sideName), c.sides);
    }
}

// The names are crossed, front called thickenBack and back thickenFront, and must be used as
// given. Fronts 2 and 3 come from points 1 and 0, so the front edge is {2, 3} with or without the
// back.
TEST_F(PolyExtrudeCurveTest, ThickeningNamesGiveGroupsOfThoseNames) {
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    setText(node, "frontgrp", "_thi_thickenBack");
    setText(node, "backgrp", "_thi_thickenFront");
    setText(node, "frontseamgrp", "_thi_thickenBackSeam");
    set("outputfrontgrp", 1);
    set("outputbackgrp", 1);
    set("outputfrontseamgrp", 1);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back on" : "back off");
        set("outputback", back);
        cook();
        using Edges = std::vector<std::pair<int64_t, int64_t>>;
        EXPECT_EQ(edgeGroupEdges(out(), "_thi_thickenBack"), (Edges{{2, 3}}));
        EXPECT_EQ(edgeGroupEdges(out(), "_thi_thickenFront"), (Edges{{0, 1}}));
        EXPECT_EQ(edgeGroupEdges(out(), "_thi_thickenBackSeam"), (Edges{{2, 3}}));
        EXPECT_EQ(out().primitiveCount(), back ? 2 : 1);
    }
}

}  // namespace
}  // namespace zv::sop_test
