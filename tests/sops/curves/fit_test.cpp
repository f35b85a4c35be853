/*
 * Drives the Fit node with small hand-built polygons and checks what it writes to its output
 * geometry. The fixture wires a source node into the node under test, so a test fills the source's
 * detail, sets parameters, cooks, and then reads the output. Expected curves are not written out
 * by hand: expectFittedFrom samples the input, calls geo::fit::fitPrimitive directly and compares
 * the result with the cooked primitive. The tests around it pin what the node adds to that call,
 * namely group selection, renumbering of kept points, clamping of settings, and the fate of
 * attributes and groups.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fit/fitted.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/curves/fit.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::primPoints;
using sop_test::setParm;
using sop_test::setText;

// One polygon to build: the point numbers its vertices refer to, in vertex order. Two entries may
// name the same point, which is how a test makes primitives share one.
struct Prim {
    std::vector<int64_t> points;
    bool closed;
};

// Points at x = i, y = i * i / 4 (so no three are collinear), with a float3
// point "Cd" of (i, 2i, 0.5).
void buildPolygons(geo::Detail& d, int64_t pointCount, const std::vector<Prim>& prims) {
    d.clear();
    d.setPointCount(pointCount);
    const double zeros[3] = {};
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, zeros);
    for (int64_t i = 0; i < pointCount; ++i) {
        const double x = static_cast<double>(i);
        d.P()->setFromDouble(i, 0, x);
        // A multiple of a quarter is exact in single precision for the small indices used here, so
        // reading the input back gives these same numbers. Point 3, for example, sits at (3,
        // 2.25).
        d.P()->setFromDouble(i, 1, x * x / 4);
        cd->setFromDouble(i, 0, x);
        cd->setFromDouble(i, 1, 2 * x);
        cd->setFromDouble(i, 2, 0.5);
    }
    // Vertex storage is sized in one call before any primitive is set, so the vertices of the
    // whole list are added up first.
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t i = 0; i < prims.size(); ++i) {
        // At this moment v is the first vertex of primitive i, because the inner loop has moved it
        // past the earlier ones. Sizes 5, 3, 1, 1 give the starts 0, 5, 8, 9.
        d.setPrimitive(static_cast<int64_t>(i), v, static_cast<int32_t>(prims[i].points.size()),
                       prims[i].closed);
        for (const int64_t point : prims[i].points) {
            d.setVertexPoint(v++, point);
        }
    }
}

// The end is exclusive: range(5, 9) is 5, 6, 7, 8, and the result is empty when last is not above
// first.
std::vector<int64_t> range(int64_t first, int64_t last) {
    std::vector<int64_t> r;
    for (int64_t i = first; i < last; ++i) {
        r.push_back(i);
    }
    return r;
}

// The samples of "P" and "Cd" (dimension 6) over the points of prim.
geo::fit::Data samplesOf(const geo::Detail& d, int64_t prim) {
    geo::fit::Data data;
    data.dimension = 6;
    const geo::Attribute* cd = d.findAttribute(AttributeOwner::Point, "Cd");
    // Six doubles go in for a point, position first and then colour. expectFittedFrom relies on
    // this layout when it splits the fitted values again. The colour attribute is used without a
    // null check, so the detail must come from buildPolygons or carry an equal "Cd".
    for (const int64_t p : primPoints(d, prim)) {
        for (int k = 0; k < 3; ++k) {
            data.values.push_back(d.P()->getAsDouble(p, k));
        }
        for (int k = 0; k < 3; ++k) {
            data.values.push_back(cd->getAsDouble(p, k));
        }
        ++data.count;
    }
    return data;
}

std::vector<double> knotsOf(const geo::Detail& d, int64_t prim) {
    std::vector<double> knots;
    // The knots of the primitives lie in one shared array, and a start and a count cut out the
    // part of this one. A count of 0 gives an empty list.
    const int64_t start = d.primKnotStart.get(prim, 0);
    for (int64_t i = 0; i < d.primKnotCount.get(prim, 0); ++i) {
        knots.push_back(d.knots.get(start + i, 0));
    }
    return knots;
}

// Holds the source and the node it feeds. The tests change the input in place through in() and
// read out() after a cook.
class FitTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an
    // unconnected node.
    void SetUp() override { ASSERT_TRUE(fit.connect(0, &source, 0)); }
    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *fit.outputGeo(0); }
    // The fatal assertion only leaves this helper, not the test that called it, so the lines after
    // a failed cook still run.
    void cook() { ASSERT_EQ(cookFailure(fit), "no failure"); }

    // Output primitive prim is the curve that fitPrimitive makes of input
    // primitive source with the node's settings; its control points carry
    // "P" and "Cd" rounded to single precision.
    void expectFittedFrom(int64_t prim, int64_t source, int32_t method, int32_t output, int32_t order,
                          int32_t scheme, int32_t closing) {
        // The parameter source hides the fixture member of that name inside this method. The input
        // detail is still reached, because in() refers to the member.
        const geo::fit::Data data = samplesOf(in(), source);
        geo::fit::Fitted expected;
        // Tolerance and the other trailing arguments are fixed, so this helper suits cooks that
        // leave the matching parameters untouched. The tolerance goes through float first, since
        // 0.01 rounded to single precision is a slightly different number and the comparisons
        // below are exact.
        ASSERT_TRUE(geo::fit::fitPrimitive(data, in().primitiveInfo(source).closed, method, output, order,
                                           scheme, 1, closing, false, static_cast<float>(0.01), 0, expected));
        EXPECT_EQ(out().primitiveKind(prim), static_cast<int32_t>(expected.kind)) << prim;
        EXPECT_EQ(out().primitiveOrder(prim), expected.order) << prim;
        EXPECT_EQ(out().primitiveInfo(prim).closed, expected.closed) << prim;
        EXPECT_EQ(knotsOf(out(), prim), std::vector<double>(expected.knots.begin(), expected.knots.end()));
        const std::vector<int64_t> points = primPoints(out(), prim);
        // Checked fatally before the loop, which indexes the expected values by control point and
        // would run past their end if the counts differed.
        ASSERT_EQ(static_cast<int64_t>(points.size()) * 6, static_cast<int64_t>(expected.values.size()));
        const geo::Attribute* cd = out().findAttribute(AttributeOwner::Point, "Cd");
        ASSERT_NE(cd, nullptr);
        for (size_t c = 0; c < points.size(); ++c) {
            for (int k = 0; k < 3; ++k) {
                // Control point c owns the values from c * 6 on. For c = 2 and k = 1 the position
                // is read at index 13 and the colour at 16. Rounding the expected value to float
                // allows a strict comparison in place of a margin.
                EXPECT_EQ(out().P()->getAsDouble(points[c], k),
                          static_cast<float>(expected.values[c * 6 + k]));
                EXPECT_EQ(cd->getAsDouble(points[c], k), static_cast<float>(expected.values[c * 6 + 3 + k]));
            }
        }
    }

    // Declared before the two nodes because both are given its address. Members are destroyed in
    // reverse order, so it outlives them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Fit fit{1, TrackedString("fit1"), &strings, 0};
};

// Covers two ways of having nothing to fit: a connected source that offers no geometry, and an
// input with no connection. Both are successful cooks with an empty result, not failures.
TEST_F(FitTest, WithoutInputGeometryTheOutputIsEmpty) {
    buildPolygons(in(), 4, {{range(0, 4), false}});
    cook();
    // Makes sure the first cook left something behind. Otherwise the empty output checked below
    // would not show that the second cook cleared it.
    ASSERT_GT(out().primitiveCount(), 0);
    source.setHasGeometry(false);
    cook();
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_EQ(out().primitiveCount(), 0);
    Fit unconnected{2, TrackedString("fit2"), &strings, 0};
    EXPECT_EQ(cookFailure(unconnected), "no failure");
    ASSERT_NE(unconnected.outputGeo(0), nullptr);
    EXPECT_EQ(unconnected.outputGeo(0)->pointCount(), 0);
    // The cook without geometry is counted like the one before it. The unconnected node is
    // separate and adds nothing to this count.
    EXPECT_EQ(fit.cookCount(), 2);
}

// The input has primitives 0 and 1, so "7" names one that does not exist. That selects nothing and
// hands the input through, whereas a pattern the node cannot read makes the cook fail.
TEST_F(FitTest, GroupSelectsThePrimitivesToFit) {
    buildPolygons(in(), 10, {{range(0, 5), false}, {range(5, 10), false}});
    const struct {
        const char* group;
        const char* failure;
        int64_t fitted;
    } cases[] = {
        {"", "no failure", 2},
        {"1", "no failure", 1},
        {"7", "no failure", 0},
        {"@P>0", "Invalid group pattern", 0},
    };
    for (const auto& c : cases) {
        // A new node for each case starts its cook count at zero, which lets the check below
        // expect exactly 1.
        Fit node{3, TrackedString("fit3"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        setText(node, "group", c.group);
        ASSERT_EQ(cookFailure(node), c.failure) << c.group;
        // The failing case has a fitted count of 0 too, so the failure text has to be tested as
        // well before the output is compared with the input.
        if (c.fitted == 0 && std::string(c.failure) == "no failure") {
            sop_test::expectSameGeometry(*node.outputGeo(0), in(), 0);
        }
        // A cook counts before anything can fail.
        EXPECT_EQ(node.cookCount(), 1) << c.group;
        if (std::string(c.failure) != "no failure") {
            continue;
        }
        const geo::Detail& d = *node.outputGeo(0);
        ASSERT_EQ(d.primitiveCount(), 2) << c.group;
        for (int64_t p = 0; p < 2; ++p) {
            // Kept primitives come first and fitted ones last, and kind 0 is a polygon. With one
            // fitted, the bound is 2 - 1 = 1, so primitive 0 must still be a polygon and primitive
            // 1 must not.
            EXPECT_EQ(d.primitiveKind(p) != 0, p >= 2 - c.fitted) << c.group << " " << p;
        }
    }
}

TEST_F(FitTest, PointsOfReplacedPrimitivesAreDroppedUnlessSharedOrFree) {
    // Point 9 is free, point 4 is shared by the fitted polyline and the
    // unselected triangle, primitive 2 has one vertex.
    buildPolygons(in(), 10, {{range(0, 5), false}, {{4, 5, 6}, true}, {{7}, false}, {{8}, false}});
    setText(fit, "group", "0 2");
    cook();
    // Kept: 4, 5, 6, 8, 9; the one-vertex primitive and point 7 vanish.
    ASSERT_EQ(out().primitiveCount(), 3);
    // The kept points close ranks in their old order: 4, 5, 6, 8, 9 become 0 to 4. The triangle
    // therefore reads 0, 1, 2, and the single vertex on point 8 now refers to 3.
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(primPoints(out(), 1), (std::vector<int64_t>{3}));
    // The input has x equal to the point number, so a position reveals which input point ended up
    // here: output point 4 was the free point 9.
    EXPECT_EQ(sop_test::position(out(), 4).x, 9.0f);
    EXPECT_EQ(sop_test::position(out(), 3).x, 8.0f);
    const std::vector<int64_t> curve = primPoints(out(), 2);
    // Control points are new points appended after the five kept ones, and the curve uses them in
    // order up to the last point.
    EXPECT_EQ(curve, range(5, out().pointCount()));
    // Three vertices of the triangle and one of the unselected single-vertex primitive come before
    // those of the curve.
    EXPECT_EQ(out().vertexCount(), 4 + static_cast<int64_t>(curve.size()));
    expectFittedFrom(2, 0, 0, 0, 4, 0, 2);
}

// Each row sets the five parameters it lists, so one node can serve the whole table without a
// setting carrying over from the row before. In none of the rows does the closed two-point input
// come out closed.
TEST_F(FitTest, SettingsReachTheFitting) {
    // An open 12-point polyline (0) and a closed 3-point (1) and 2-point (2)
    // polygon.
    buildPolygons(in(), 17, {{range(0, 12), false}, {range(12, 15), true}, {range(15, 17), true}});
    const struct {
        const char* what;
        // These are the raw parameter values. The order and closing columns further on hold what
        // should arrive in the fitting call, which differs where the node clamps: an order of 0
        // arrives as 2, and 20 as 11.
        double method, type, orderu, scope, closeu;
        // What the cook must pass on.
        int32_t order, closing;
        double smooth, tol;
        bool closed[3];
    } cases[] = {
        {"approximation closes closed inputs of 3 points",
         0,
         0,
         3,
         0,
         0,
         3,
         0,
         0,
         0.01,
         {false, true, false}},
        {"order 0 acts as 2", 1, 0, 0, 0, 2, 2, 2, 0, 0.01, {false, true, false}},
        {"order 1 acts as 2", 1, 0, 1, 0, 2, 2, 2, 0, 0.01, {false, true, false}},
        {"order 20 acts as 11", 1, 0, 20, 0, 0, 11, 0, 0, 0.01, {false, false, false}},
        {"closeu 1 closes open inputs", 1, 0, 3, 0, 1, 3, 1, 0, 0.01, {true, true, false}},
        {"local order 3 gives 4", 1, 0, 3, 1, 2, 3, 2, 0, 0.01, {false, true, false}},
        {"bezier", 1, 1, 4, 0, 2, 4, 2, 0, 0.01, {false, true, false}},
        {"approximated bezier", 0, 1, 4, 0, 2, 4, 2, 0, 0.01, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setParm(fit, "method", 0, c.method);
        setParm(fit, "type", 0, c.type);
        // Past the strict range, as a document or an expression can store it.
        fit.findParm("orderu")->values[0] = c.orderu;
        setParm(fit, "scope", 0, c.scope);
        setParm(fit, "closeu", 0, c.closeu);
        cook();
        ASSERT_EQ(out().primitiveCount(), 3);
        for (int64_t p = 0; p < 3; ++p) {
            // Output p can be matched with input p because the three primitives are all fitted and
            // keep their sequence.
            expectFittedFrom(p, p, static_cast<int32_t>(c.method), static_cast<int32_t>(c.type), c.order,
                             static_cast<int32_t>(c.scope), c.closing);
            EXPECT_EQ(out().primitiveInfo(p).closed, c.closed[p]) << p;
            EXPECT_EQ(out().primitiveKind(p), c.type ? 2 : 1) << p;
        }
        // The comparison above would also pass if node and library agreed on a wrong order, so the
        // raised order is pinned as a number here.
        if (c.scope == 1 && c.method == 1) {
            EXPECT_EQ(out().primitiveOrder(0), 4);
        }
    }
}

// Each case cooks three times: with another value inside the range, with the bound, and with the
// value past it. The last two must give identical curves. The first must differ, which proves that
// the parameter affects this input at all.
TEST_F(FitTest, OutOfRangeSmoothnessAndToleranceActAsTheirBounds) {
    // A wavy polyline that approximation cannot meet exactly.
    buildPolygons(in(), 30, {{range(0, 30), false}});
    for (int64_t i = 0; i < 30; ++i) {
        in().P()->setFromDouble(i, 1, (i % 3) * 0.7);
    }
    // Knots, then every control point's position.
    const auto curve = [&] {
        // Knots and positions go into one list, so a single comparison covers both the
        // parameterisation and the shape.
        std::vector<double> values = knotsOf(out(), 0);
        for (const int64_t p : primPoints(out(), 0)) {
            for (int k = 0; k < 3; ++k) {
                values.push_back(out().P()->getAsDouble(p, k));
            }
        }
        return values;
    };
    const struct {
        const char* name;
        double value, bound, other;
    } cases[] = {{"smooth", -0.5, 0, 1}, {"smooth", 3, 1, 0}, {"tol", -1, 0, 0.5}};
    for (const auto& c : cases) {
        params::Parm* parm = fit.findParm(c.name);
        // Kept so that the parameter can be put back, as "smooth" is tried twice and "tol" must
        // start from an unchanged smoothness.
        const double saved = parm->values[0];
        parm->values[0] = c.other;
        cook();
        const std::vector<double> other = curve();
        parm->values[0] = c.bound;
        cook();
        const std::vector<double> atBound = curve();
        parm->values[0] = c.value;
        cook();
        EXPECT_EQ(curve(), atBound) << c.name << " " << c.value;
        EXPECT_NE(other, atBound) << c.name << " " << c.other;
        parm->values[0] = saved;
    }
}

// Only primitive 0 is fitted, so its points 0 to 4 go and points 5 to 9 move down by five. Items
// set on the fitted side must vanish or fall back to defaults, and those on the kept side must
// follow the renumbering.
TEST_F(FitTest, AttributesAndGroupsFollowTheirRules) {
    buildPolygons(in(), 10, {{range(0, 5), false}, {range(5, 9), true}});
    const double zeros[4] = {};
    const double seven = 7;
    geo::Detail& d = in();
    // The default is 7 and point 1, which belongs to the fitted polyline, gets 3. The curve's
    // points must show 7, so a value mixed from the source points would be noticed.
    d.addAttribute(AttributeOwner::Point, "id", geo::Storage::Int, 1, 0, &seven)->setFromDouble(1, 0, 3);
    d.addAttribute(AttributeOwner::Point, "Pw", geo::Storage::Float, 1, 0, &seven)->setFromDouble(1, 0, 2);
    geo::Attribute* name =
        d.addAttribute(AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
    // A string attribute stores the number that addString returns for a text, not the text itself,
    // hence the numeric setter.
    name->setFromDouble(0, 0, name->addString("fitted"));
    name->setFromDouble(1, 0, name->addString("kept"));
    geo::Attribute* note =
        d.addAttribute(AttributeOwner::Detail, "note", geo::Storage::String, 1, 0, nullptr);
    note->setFromDouble(0, 0, note->addString("hello"));
    // Vertices 0 to 4 belong to primitive 0, so vertex 5 is the first one of the kept polygon and
    // becomes output vertex 0.
    d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, zeros)->setFromDouble(5, 0, 0.25);
    d.addGroup(AttributeOwner::Primitive, "first", false, false)->add(0);
    geo::ElementGroup* both = d.addGroup(AttributeOwner::Primitive, "both", true, false);
    both->add(1);
    both->add(0);
    d.addGroup(AttributeOwner::Point, "pts", false, false)->add(6);
    // Adding the name a second time must not empty the group: point 6 is still expected as output
    // point 1.
    d.addGroup(AttributeOwner::Point, "pts", false, false);
    // One edge is lost and two survive. Edge 1-2 loses its points, 6-7 becomes 1-2, and 9-5
    // becomes 4-0, which is reported with the smaller point first and ahead of 1-2.
    geo::EdgeGroup* edges = d.edgeGroups.create("edges", false);
    edges->add(1, 2);
    edges->add(6, 7);
    edges->add(9, 5);
    // Both points of this edge are kept, so its absence from the output is due to the group's
    // name, not to its content.
    d.edgeGroups.create("1bad", false)->add(6, 7);
    setText(fit, "group", "0");
    cook();

    // Kept points 5..9 become 0..4, then the control points.
    ASSERT_EQ(out().primitiveCount(), 2);
    EXPECT_EQ(out().primitiveKind(0), 0);
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2, 3}));
    expectFittedFrom(1, 0, 0, 0, 4, 0, 2);
    const std::vector<int64_t> curve = primPoints(out(), 1);
    const geo::Attribute* id = out().findAttribute(AttributeOwner::Point, "id");
    const geo::Attribute* pw = out().findAttribute(AttributeOwner::Point, "Pw");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(pw, nullptr);
    for (const int64_t p : curve) {
        EXPECT_EQ(id->getAsDouble(p, 0), 7) << p;
        EXPECT_EQ(pw->getAsDouble(p, 0), 7) << p;
    }
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Primitive, "name", 0), "kept");
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Primitive, "name", 1), "");
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Detail, "note", 0), "hello");
    const geo::Attribute* uv = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->getAsDouble(0, 0), 0.25);
    EXPECT_EQ(uv->getAsDouble(out().primitiveInfo(1).start, 0), 0);

    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "first"), std::vector<int64_t>{});
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "both"), std::vector<int64_t>{0});
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "pts"), std::vector<int64_t>{1});
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "edges"), (Edges{{0, 4}, {1, 2}}));
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "1bad"), std::nullopt);
}

// Looks at the two extremes. If no primitive is fitted, values and group order come through
// unchanged. If both are fitted, the attribute and the group still exist, but hold zeros and no
// members.
TEST_F(FitTest, PrimitiveRulesWhenNothingIsFittedOrNothingKept) {
    buildPolygons(in(), 8, {{range(0, 4), true}, {range(4, 8), false}});
    geo::Attribute* w =
        in().addAttribute(AttributeOwner::Primitive, "w", geo::Storage::Double, 1, 0, nullptr);
    w->setFromDouble(0, 0, 1.5);
    w->setFromDouble(1, 0, 2.5);
    // Members are added against their numeric sequence, so 1, 0 in the output shows that the order
    // was carried over and not rebuilt from the indices.
    geo::ElementGroup* ordered = in().addGroup(AttributeOwner::Primitive, "ordered", true, false);
    ordered->add(1);
    ordered->add(0);
    const struct {
        const char* group;
        bool fitted;
    } cases[] = {{"7", false}, {"", true}};
    for (const auto& c : cases) {
        setText(fit, "group", c.group);
        cook();
        ASSERT_EQ(out().primitiveCount(), 2) << c.group;
        const geo::Attribute* outW = out().findAttribute(AttributeOwner::Primitive, "w");
        ASSERT_NE(outW, nullptr);
        // Group tables are indexed by owner, and 2 is the one for primitives. The group itself is
        // needed here to see its ordered flag and raw order list.
        const geo::ElementGroup* outOrdered = out().groupTables[2].find("ordered");
        ASSERT_NE(outOrdered, nullptr);
        EXPECT_TRUE(outOrdered->ordered);
        if (c.fitted) {
            EXPECT_EQ(outW->getAsDouble(0, 0), 0);
            EXPECT_EQ(outW->getAsDouble(1, 0), 0);
            EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "ordered"), std::vector<int64_t>{});
        } else {
            EXPECT_EQ(outW->getAsDouble(0, 0), 1.5);
            EXPECT_EQ(outW->getAsDouble(1, 0), 2.5);
            std::vector<int64_t> order;
            // The raw order list can hold negative entries, which are not element numbers and are
            // left out of the comparison.
            for (const int64_t e : outOrdered->order) {
                if (e >= 0) {
                    order.push_back(e);
                }
            }
            EXPECT_EQ(order, (std::vector<int64_t>{1, 0}));
        }
    }
}

}  // namespace
}  // namespace zv
