/*
 * Cooks resample nodes on curves built by hand and checks the points, primitives, groups and
 * attributes that come out against worked values. Tests rebuild the output of a shared source
 * node, set parameters, cook the connected node and read its output. Parameters stay set on the
 * fixture's node from one cook to the next, and several tests build on that, while tables whose
 * cases need the default parameters use a fresh node per case. Larger inputs are also cooked on a
 * single thread, and that result may not differ at all from the first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "nodes/params/parm.h"
#include "sops/curves/resample.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::cookFailure;
using PointList = std::vector<math::Vec3d>;

// One placement check. Parameters left out of parms keep the node's defaults, among them a length
// of 0.1 with even segments, and expected also fixes the number and order of the output points.
struct PlacementCase {
    const char* what;
    PointList points;
    std::vector<Prim> prims;
    std::vector<std::pair<const char*, double>> parms;
    PointList expected;
};

const Prim kLine{0, false, {0, 1}};

PointList onX(std::initializer_list<double> xs) {
    PointList out;
    for (const double x : xs) {
        out.push_back({x, 0, 0});
    }
    return out;
}

const PointList kTen = onX({0, 10});
const PointList kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Length 3 on a line of 10 steps to 9 and drops the rest, unless last adds the end point; even
// segments round 10 / 3 up to 4 and take 2.5 each. Per edge, length 0.4 gives the edges of 1 and
// 0.5 three and two segments. With method 2 the length counts along y, so a rise of 3 is cut at y
// = 1 and 2. With neither limit on, points fall at the control points' parameters: at u = 1/3 the
// cubic has y = 6u(1 - u) = 4/3.
const std::vector<PlacementCase> kPlacementCases = {
    {"length 3, last vertex kept",
     kTen,
     {kLine},
     {{"length", 3}, {"allequal", 0}, {"last", 1}},
     onX({0, 3, 6, 9, 10})},
    {"length 3 without last vertex", kTen, {kLine}, {{"length", 3}, {"allequal", 0}}, onX({0, 3, 6, 9})},
    {"length 3 even segments", kTen, {kLine}, {{"length", 3}}, onX({0, 2.5, 5, 7.5, 10})},
    {"length 3 on 9 ends at the end",
     onX({0, 9}),
     {kLine},
     {{"length", 3}, {"allequal", 0}},
     onX({0, 3, 6, 9})},
    {"closed square", kSquare, {{0, true, {0, 1, 2, 3}}}, {{"length", 1}, {"allequal", 0}}, kSquare},
    {"zero length open, last kept", onX({2, 2}), {kLine}, {{"allequal", 0}, {"last", 1}}, onX({2, 2})},
    {"zero length open, even", onX({2, 2}), {kLine}, {}, onX({2, 2})},
    {"zero length closed, even", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, true, {0, 1, 2}}}, {}, {{1, 1, 1}}},
    {"zero length closed", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, true, {0, 1, 2}}}, {{"allequal", 0}}, {}},
    {"segments only, open",
     kTen,
     {kLine},
     {{"dolength", 0}, {"dosegs", 1}, {"segs", 4}},
     onX({0, 2.5, 5, 7.5, 10})},
    {"segments only, closed",
     kSquare,
     {{0, true, {0, 1, 2, 3}}},
     {{"dolength", 0}, {"dosegs", 1}, {"segs", 4}},
     kSquare},
    {"capped, last kept",
     kTen,
     {kLine},
     {{"length", 1}, {"dosegs", 1}, {"segs", 3}, {"allequal", 0}, {"last", 1}},
     onX({0, 1, 2, 10})},
    {"capped",
     kTen,
     {kLine},
     {{"length", 1}, {"dosegs", 1}, {"segs", 3}, {"allequal", 0}},
     onX({0, 1, 2, 3})},
    {"random shift",
     onX({0, 3}),
     {kLine},
     {{"length", 1}, {"allequal", 0}, {"randomshift", 1}},
     onX({0.21670061349868774, 1.21670061349868774, 2.21670061349868774})},
    {"per edge",
     onX({0, 1, 1.5}),
     {{0, false, {0, 1, 2}}},
     {{"length", 0.4}, {"edge", 1}},
     onX({0, 1.0 / 3, 2.0 / 3, 1, 1.25, 1.5})},
    {"per edge capped",
     onX({0, 1, 1.5}),
     {{0, false, {0, 1, 2}}},
     {{"length", 0.4}, {"edge", 1}, {"dosegs", 1}, {"segs", 2}},
     onX({0, 0.5, 1, 1.25, 1.5})},
    {"method y along the arc",
     {{0, 0, 0}, {1, 1.5, 0}, {0, 3, 0}},
     {{0, false, {0, 1, 2}}},
     {{"length", 1}, {"method", 2}},
     {{0, 0, 0}, {2.0 / 3, 1, 0}, {2.0 / 3, 2, 0}, {0, 3, 0}}},
    {"method y along the chord",
     {{0, 0, 0}, {1, 1.5, 0}, {0, 3, 0}},
     {{0, false, {0, 1, 2}}},
     {{"length", 1}, {"method", 2}, {"measure", 1}},
     {{0, 0, 0}, {2.0 / 3, 1, 0}, {2.0 / 3, 2, 0}, {0, 3, 0}}},
    {"control points of a curve and of the same Bezier curve",
     {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}},
     {{1, false, {0, 1, 2, 3}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}, {2, false, {0, 1, 2, 3}, 4, {0, 1}}},
     {{"dolength", 0}},
     {{0, 0, 0},
      {1, 4.0 / 3, 0},
      {2, 4.0 / 3, 0},
      {3, 0, 0},
      {0, 0, 0},
      {1, 4.0 / 3, 0},
      {2, 4.0 / 3, 0},
      {3, 0, 0}}},
    {"vertices of a straight polygon",
     onX({0, 1, 5}),
     {{0, false, {0, 1, 2}}},
     {{"dolength", 0}},
     onX({0, 1, 5})},
};

class ResampleTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    // ASSERT returns from this helper only, so after a failed cook the calling test goes on and
    // its own checks run against whatever output there is.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    // Clears the shared input first, so attributes and groups have to be added after this call,
    // and a pointer to one from before it must not be used.
    void build(const PointList& points, const std::vector<Prim>& prims) {
        input().clear();
        curve_test::build(input(), points, prims);
    }
    void expectPoints(const PointList& expected, double tolerance = 1e-5) {
        ASSERT_EQ(out().pointCount(), static_cast<int64_t>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            sop_test::expectNear(sop_test::position(out(), static_cast<int64_t>(i)), expected[i], tolerance,
                                 ("point " + std::to_string(i)).c_str());
        }
    }

    // Both nodes are given the address of strings, so it is declared first: it is built before
    // them and destroyed after them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Resample node{1, TrackedString("resample1"), &strings, 0};
};

TEST_F(ResampleTest, PlacesPointsByEachMode) {
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.what);
        // A new node per case starts from the defaults, so no parameter of an earlier case leaks
        // in. The source is shared and rebuilt after the connection is made.
        Resample fresh{2, TrackedString("resample2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        build(c.points, c.prims);
        for (const auto& [name, value] : c.parms) {
            sop_test::setParm(fresh, name, 0, value);
        }
        ASSERT_EQ(cookFailure(fresh), "no failure");
        const geo::Detail& d = *fresh.outputGeo(0);
        ASSERT_EQ(d.pointCount(), static_cast<int64_t>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            sop_test::expectNear(sop_test::position(d, static_cast<int64_t>(i)), c.expected[i], 1e-5,
                                 ("point " + std::to_string(i)).c_str());
        }
        // Each input curve leaves one primitive, even the closed one of zero length that ends up
        // with no points. Points and vertices match in number because a closed result does not
        // repeat its first point, and NURBS and Bezier input (kinds 1 and 2) comes out as kind 0.
        ASSERT_EQ(d.primitiveCount(), static_cast<int64_t>(c.prims.size()));
        EXPECT_EQ(d.vertexCount(), static_cast<int64_t>(c.expected.size()));
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            EXPECT_EQ(d.primitiveKind(p), 0);
        }
    }
}

TEST_F(ResampleTest, OverrideAttributesReplaceTheParameters) {
    build(kTen, {kLine});
    geo::Attribute* len = input().addAttribute(geo::AttributeOwner::Primitive, "segment_length",
                                               geo::Storage::Float, 1, 0, nullptr);
    // A segment_length of 0 switches the length limit off, so with last set just the two ends
    // remain.
    len->setFromDouble(0, 0, 0.0);
    set("allequal", 0);
    set("last", 1);
    cook();
    expectPoints(onX({0, 10}));
    set("dosegs", 1);
    set("segs", 3);
    // The step is 10 / 4 = 2.5 for a limit of three segments, and the third segment runs from 5 to
    // the kept end at 10.
    cook();
    expectPoints(onX({0, 2.5, 5, 10}));
    len->setFromDouble(0, 0, 4.0);
    set("dosegs", 0);
    geo::Attribute* count = input().addAttribute(geo::AttributeOwner::Primitive, "num_segments",
                                                 geo::Storage::Int, 1, 0, nullptr);
    // A length of 4 alone would give 0, 4, 8 and 10. The count of 1 from num_segments overrides
    // that although dosegs is off.
    count->setFromDouble(0, 0, 1.0);
    cook();
    expectPoints(onX({0, 10}));
    set("useattribs", 0);
    // With overrides off, the default length of 0.1 applies again: 100 segments on 10 units, so
    // 101 points.
    cook();
    EXPECT_EQ(out().pointCount(), 101);
}

TEST_F(ResampleTest, StringOverridesAreIgnored) {
    build(kTen, {kLine});
    input().addAttribute(geo::AttributeOwner::Primitive, "segment_length", geo::Storage::String, 1, 0,
                         nullptr);
    set("length", 5);
    // The string attribute gives no number to use, so the parameter decides: length 5 halves the
    // line.
    cook();
    expectPoints(onX({0, 5, 10}));
}

TEST_F(ResampleTest, PrimitiveOrderAndKeptPoints) {
    build(onX({0, 1, 2, 3, 4, 9}), {{0, false, {0, 1}}, {0, false, {1, 2}}, {0, false, {3, 4}}});
    // Selects the first and last line and leaves the middle one to pass through. Points 0, 3 and 4
    // belong to resampled lines alone and are not carried over; the new points follow the kept
    // ones.
    sop_test::setText(node, "group", "0 2");
    set("length", 0.5);
    cook();
    // Point 1 is shared with the passed-through line, 2 and the lone 5 are kept.
    ASSERT_EQ(out().pointCount(), 3 + 3 + 3);
    expectPoints({{1, 0, 0},
                  {2, 0, 0},
                  {9, 0, 0},
                  {0, 0, 0},
                  {0.5, 0, 0},
                  {1, 0, 0},
                  {3, 0, 0},
                  {3.5, 0, 0},
                  {4, 0, 0}});
    ASSERT_EQ(out().primitiveCount(), 3);
    // The passed-through line comes first, then the resampled ones. The position x = 1 exists
    // twice, as the kept point 0 and as the new end point 5.
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(sop_test::primPoints(out(), 1), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(sop_test::primPoints(out(), 2), (std::vector<int64_t>{6, 7, 8}));
    set("maintainprimorder", 1);
    // Keeping the order renumbers the primitives only; the points stay where they were.
    cook();
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(sop_test::primPoints(out(), 1), (std::vector<int64_t>{0, 1}));
    set("onlypoints", 1);
    // The resampled lines now leave their points but no primitive.
    cook();
    ASSERT_EQ(out().primitiveCount(), 1);
    EXPECT_EQ(out().pointCount(), 9);
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{0, 1}));
}

TEST_F(ResampleTest, PassedThroughCurvesKeepTheirKindOrderAndKnots) {
    const PointList points = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    const Prim bezier{2, false, {0, 1, 2, 3}, 4, {0, 1}};
    const Prim nurbs{1, false, {3, 2, 1}, 3, {0, 0, 0, 2, 2, 2}};
    build(points, {bezier, {0, false, {4, 5}}, nurbs});
    sop_test::setText(node, "group", "1");
    set("length", 0.5);
    for (const bool maintain : {false, true}) {
        SCOPED_TRACE(maintain ? "primitive order kept" : "resampled last");
        set("maintainprimorder", maintain ? 1 : 0);
        cook();
        ASSERT_EQ(out().primitiveCount(), 3);
        // Only the middle line is resampled, into three vertices. Without maintainprimorder it
        // moves behind the curves, so the NURBS curve's vertices start at 4 and the line's at 7;
        // with it, the two starts swap.
        const int64_t line = maintain ? 1 : 2;
        const int64_t second = maintain ? 2 : 1;
        const std::vector<std::pair<int64_t, const Prim*>> curves = {{0, &bezier}, {second, &nurbs}};
        for (const auto& [p, c] : curves) {
            EXPECT_EQ(out().primitiveKind(p), c->kind) << "primitive " << p;
            EXPECT_EQ(out().primitiveOrder(p), c->order) << "primitive " << p;
            EXPECT_EQ(out().primitiveInfo(p).vertexCount, static_cast<int32_t>(c->points.size()));
            std::vector<double> knots;
            // The knots of all curves lie in one array, so a curve's knots are read from its own
            // start; a wrong start after reordering would show here.
            for (int64_t k = 0; k < out().primKnotCount.get(p, 0); ++k) {
                knots.push_back(out().knots.get(out().primKnotStart.get(p, 0) + k, 0));
            }
            EXPECT_EQ(knots, c->knots) << "primitive " << p;
        }
        EXPECT_EQ(out().primitiveKind(line), 0);
        EXPECT_EQ(out().primitiveInfo(line).vertexCount, 3);
        EXPECT_EQ(out().primitiveInfo(line).start, maintain ? 4 : 7);
        EXPECT_EQ(out().primitiveInfo(second).start, maintain ? 7 : 4);
    }
}

TEST_F(ResampleTest, EveryPrimitiveSelectedDropsLoosePointsAndEdgeGroups) {
    build(onX({0, 1, 7}), {kLine});
    geo::EdgeGroup* edges = input().edgeGroups.create("e", false);
    edges->add(0, 1);
    set("length", 0.5);
    cook();
    // The three points are 0, 0.5 and 1. A fourth would mean that the unused point at 7 had been
    // kept, as it is under a partial selection.
    EXPECT_EQ(out().pointCount(), 3);
    EXPECT_FALSE(sop_test::edgeGroupEdges(out(), "e").has_value());
}

TEST_F(ResampleTest, AttributesBlendOrCopyFromTheirSources) {
    build(onX({0, 1}), {kLine});
    geo::Attribute* f =
        input().addAttribute(geo::AttributeOwner::Point, "f", geo::Storage::Float, 1, 0, nullptr);
    f->setFromDouble(0, 0, 2.0);
    f->setFromDouble(1, 0, 4.0);
    geo::Attribute* i =
        input().addAttribute(geo::AttributeOwner::Point, "i", geo::Storage::Int, 1, 0, nullptr);
    i->setFromDouble(0, 0, 5.0);
    i->setFromDouble(1, 0, 7.0);
    set("length", 0.5);
    cook();
    ASSERT_EQ(out().pointCount(), 3);
    EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "f", 1), std::vector<double>{3.0});
    const double mid = sop_test::tupleOf(out(), geo::AttributeOwner::Point, "i", 1)[0];
    // An integer is copied from one end, not averaged to 6, and the test leaves open which end
    // wins the tie.
    EXPECT_TRUE(mid == 5.0 || mid == 7.0) << mid;
}

// Each attribute or group alone, with nothing else reading the sources.
TEST_F(ResampleTest, ALoneAttributeOrGroupOfEitherOwnerTakesItsSources) {
    const struct {
        const char* what;
        geo::AttributeOwner owner;
        bool group;
    } cases[] = {{"point attribute", geo::AttributeOwner::Point, false},
                 {"vertex attribute", geo::AttributeOwner::Vertex, false},
                 {"point group", geo::AttributeOwner::Point, true},
                 {"vertex group", geo::AttributeOwner::Vertex, true}};
    set("length", 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(onX({0, 1}), {kLine});
        if (c.group) {
            input().addGroup(c.owner, "g", false, false)->add(1);
        } else {
            geo::Attribute* f = input().addAttribute(c.owner, "f", geo::Storage::Float, 1, 0, nullptr);
            f->setFromDouble(0, 0, 2.0);
            f->setFromDouble(1, 0, 4.0);
        }
        cook();
        expectPoints(onX({0, 0.5, 1}));
        if (c.group) {
            // Source element 1 is the end at x = 1. The midpoint takes half its weight from it,
            // which is enough for membership.
            EXPECT_EQ(sop_test::groupMembers(out(), c.owner, "g"), (std::vector<int64_t>{1, 2}));
        } else {
            EXPECT_EQ(sop_test::tupleOf(out(), c.owner, "f", 1), std::vector<double>{3.0});
            EXPECT_EQ(sop_test::tupleOf(out(), c.owner, "f", 2), std::vector<double>{4.0});
        }
    }
}

TEST_F(ResampleTest, PartialSelectionCarriesGroupsAndWeights) {
    build(onX({0, 1, 5, 6}), {{0, false, {0, 1}}, {0, false, {2, 3}}});
    geo::EdgeGroup* edges = input().edgeGroups.create("e", false);
    edges->add(0, 1);
    edges->add(2, 3);
    geo::ElementGroup* points = input().addGroup(geo::AttributeOwner::Point, "near", true, false);
    points->add(1);
    points->add(3);
    // Pw is added but not filled, so the midpoint's weight is expected to be 0. Its position still
    // has to be 0.5, which a division by that weight could not give.
    input().addAttribute(geo::AttributeOwner::Point, "Pw", geo::Storage::Float, 1, 0, nullptr);
    sop_test::setText(node, "group", "0");
    set("length", 0.5);
    cook();
    // Kept 5 and 6 as points 0 and 1, then 0, 0.5 and 1.
    expectPoints(onX({5, 6, 0, 0.5, 1}));
    // The edge between the untouched points 2 and 3 survives under their new numbers 0 and 1; the
    // edge of the resampled line is gone.
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "e"), (std::vector<std::pair<int64_t, int64_t>>{{0, 1}}));
    const geo::ElementGroup* near = out().groupTables[0].find("near");
    ASSERT_NE(near, nullptr);
    // The group was ordered at the source but comes out unordered. Point 3 became 1, and point 1
    // passes its membership to the midpoint 3 and the end 4.
    EXPECT_FALSE(near->ordered);
    EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "near"),
              (std::vector<int64_t>{1, 3, 4}));
    EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "Pw", 3), std::vector<double>{0.0});
}

TEST_F(ResampleTest, OptionalAttributes) {
    build(onX({0, 2}), {kLine});
    input().addAttribute(geo::AttributeOwner::Point, "curvenum", geo::Storage::Float, 1, 0, nullptr);
    set("length", 1);
    set("doptdistattr", 1);
    set("docurveuattr", 1);
    set("docurvenumattr", 1);
    set("dotangentattr", 1);
    // A name that begins with a digit is skipped without failing the cook.
    sop_test::setText(node, "tangentattr", "1bad");
    cook();
    // A point gets half the length of the segments that meet at it: 1 / 2 at the end, (1 + 1) / 2
    // in the middle.
    EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "ptdist", 0), std::vector<double>{0.5});
    EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "ptdist", 1), std::vector<double>{1.0});
    EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "curveu", 1), std::vector<double>{0.5});
    const geo::Attribute* num = out().findAttribute(geo::AttributeOwner::Point, "curvenum");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->storage, geo::Storage::Int);
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Point, "1bad"), nullptr);
    // Naming P as the target puts the unit tangents in place of the positions, so all three points
    // land on (1, 0, 0).
    sop_test::setText(node, "tangentattr", "P");
    cook();
    expectPoints({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
}

TEST_F(ResampleTest, HugeCountsFailAndKeepTheInput) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> parms;
    };
    // Each case asks for too much in its own way. A length of 1e-30 on two units needs about 2e30
    // segments. Two billion segments fit in a signed 32-bit number, but the two curves together
    // ask for four billion. The last raises the level of detail at which a subdivision curve is
    // measured.
    const std::vector<Case> cases = {
        {"tiny length", {{"length", 1e-30}}},
        {"many segments over two curves", {{"dolength", 0}, {"dosegs", 1}, {"segs", 2000000000}}},
        {"fine subdivision measure", {{"lod", 1e9}, {"treatpolysas", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resample fresh{2, TrackedString("resample2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        build(onX({0, 1, 2}), {{0, false, {0, 1, 2}}, {0, false, {0, 1, 2}}});
        for (const auto& [name, value] : c.parms) {
            sop_test::setParm(fresh, name, 0, value);
        }
        EXPECT_EQ(cookFailure(fresh), "Too many elements.");
        // The failed cook leaves the input's three points and two primitives in the output, not a
        // partial result.
        EXPECT_EQ(fresh.outputGeo(0)->pointCount(), 3);
        EXPECT_EQ(fresh.outputGeo(0)->primitiveCount(), 2);
    }
}

TEST_F(ResampleTest, NothingConnectedFails) {
    Resample lone{3, TrackedString("resample3"), &strings, 0};
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

TEST_F(ResampleTest, SameOutputOnOneThreadAndAfterReleasingBuffers) {
    PointList points;
    std::vector<Prim> prims;
    // The middle point moves out with i, so lengths and point counts differ between curves, and
    // every third curve is closed.
    for (int64_t i = 0; i < 300; ++i) {
        points.push_back({0, static_cast<double>(i), 0});
        points.push_back({1.0 + 0.01 * static_cast<double>(i), static_cast<double>(i), 0.5});
        points.push_back({2, static_cast<double>(i), 0});
        prims.push_back({0, i % 3 == 0, {3 * i, 3 * i + 1, 3 * i + 2}});
    }
    build(points, prims);
    set("treatpolysas", 2);
    set("length", 0.05);
    cook();
    geo::Detail all(&strings);
    all = out();
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        // Dropping the buffers makes the second cook start without them, so the exact comparison
        // covers both the thread count and the reuse of buffers.
        node.releaseCookBuffers();
        cook();
    }
    sop_test::expectSameGeometry(out(), all, 0.0);
}

// A polygon long enough to be read and measured in parallel.
TEST_F(ResampleTest, LongPolygonsOnEveryThreadCountAndAfterASourceChange) {
    // Edges of 0.25 make the polygon 10000 long with 40001 points, so a length of 1 puts 10001
    // points on every fourth vertex.
    const auto line = [&](double y) {
        PointList points;
        Prim prim{0, false, {}};
        for (int64_t i = 0; i <= 40000; ++i) {
            points.push_back({0.25 * static_cast<double>(i), y, 0});
            prim.points.push_back(i);
        }
        build(points, {prim});
    };
    const auto steps = [](double y) {
        PointList expected;
        for (int64_t k = 0; k <= 10000; ++k) {
            expected.push_back({static_cast<double>(k), y, 0});
        }
        return expected;
    };
    line(0.0);
    set("length", 1);
    set("allequal", 0);
    cook();
    expectPoints(steps(0.0), 2e-3);
    // The counts and x stay the same and only y changes, so positions left over from the previous
    // cook would show up as y = 0.
    line(3.0);
    cook();
    expectPoints(steps(3.0), 2e-3);
    set("treatpolysas", 2);
    cook();
    geo::Detail all(&strings);
    all = out();
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        node.releaseCookBuffers();
        cook();
    }
    sop_test::expectSameGeometry(out(), all, 0.0);
    // An interpolating curve through evenly spaced points on a line stays on that line, so the
    // expected points do not change.
    expectPoints(steps(3.0), 2e-3);
}

TEST_F(ResampleTest, OrderedPrimitiveGroupsFollowTheSourceOrder) {
    struct Case {
        bool maintainOrder;
        std::vector<int64_t> order;
    };
    // Lines 0 and 2 pass through; line 1 is resampled and moves last unless
    // the order is kept.
    for (const Case& c : {Case{false, {1, 0, 2}}, Case{true, {2, 0, 1}}}) {
        build(onX({0, 1, 2, 3, 4, 5}), {{0, false, {0, 1}}, {0, false, {2, 3}}, {0, false, {4, 5}}});
        geo::ElementGroup* g = input().addGroup(geo::AttributeOwner::Primitive, "g", true, false);
        g->add(2);
        g->add(0);
        g->add(1);
        sop_test::setText(node, "group", "1");
        set("maintainprimorder", c.maintainOrder ? 1 : 0);
        cook();
        const geo::ElementGroup* made =
            out().groupTables[static_cast<std::size_t>(geo::AttributeOwner::Primitive)].find("g");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->ordered);
        EXPECT_EQ(std::vector<int64_t>(made->order.begin(), made->order.end()), c.order)
            << "maintainprimorder " << c.maintainOrder;
    }
}

// Looks up the text behind a string attribute, which stores an id into the string table for each
// point. The marker text tells a missing attribute, or one of another type, from an empty string.
std::string pointText(const geo::Detail& d, const char* name, int64_t point) {
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
    std::string text = "<none>";
    if (a && a->storage == geo::Storage::String) {
        text.clear();
        d.strings()->get(static_cast<int32_t>(a->getAsDouble(point, 0)), text);
    }
    return text;
}

TEST_F(ResampleTest, StringsComeFromTheDominantSource) {
    struct Case {
        const char* what;
        int32_t treatPolysAs;
        double length;
        std::vector<std::string> texts;
    };
    // Length 0.5 puts two points exactly halfway between vertices, which tests the tie. Length 1/3
    // cuts the line of 2 into six segments, and no point falls halfway.
    const std::vector<Case> cases = {
        // Straight: the heavier end, the later one at the midpoint.
        {"straight", 0, 0.5, {"a", "b", "b", "c", "c"}},
        // Spline polygons: the nearest vertex.
        {"subdivision", 1, 1.0 / 3, {"a", "a", "b", "b", "b", "c", "c"}},
    };
    for (const Case& c : cases) {
        build(onX({0, 1, 2}), {{0, false, {0, 1, 2}}});
        geo::Attribute* a =
            input().addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
        // The ids are written straight into the integer pages; std::get throws if a string
        // attribute is not stored that way.
        auto& ids = std::get<geo::PageAttribute<int>>(a->values);
        const char* texts[] = {"a", "b", "c"};
        for (int p = 0; p < 3; ++p) {
            ids.set(p, 0, a->addString(texts[p]));
        }
        set("treatpolysas", c.treatPolysAs);
        set("length", c.length);
        cook();
        ASSERT_EQ(out().pointCount(), static_cast<int64_t>(c.texts.size())) << c.what;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(pointText(out(), "name", static_cast<int64_t>(i)), c.texts[i])
                << c.what << " point " << i;
        }
    }
}

TEST_F(ResampleTest, CurvesGiveRationalWeightsAndCurveUFromTheirKnots) {
    struct Case {
        const char* what;
        Prim prim;
        std::vector<double> weights;
        std::vector<double> pw;
        std::vector<double> curveU;
    };
    // A control point's u is the average of its inner knots, scaled to the range 0 to 1: for the
    // quadratic's middle point (0 + 1) / 2 = 0.5, for the linear curve the single knot 1 out of 3.
    const std::vector<Case> cases = {
        // (1 - u)^2 + 2u(1 - u) 3 + u^2 at the control points' u of 0, 0.5, 1.
        {"rational quadratic",
         {1, false, {0, 1, 2}, 3, {0, 0, 0, 1, 1, 1}},
         {1, 3, 1},
         {1, 2, 1},
         {0, 0.5, 1}},
        // Knots 0, 1, 3: the middle control point sits a third of the way.
        {"uneven linear knots",
         {1, false, {0, 1, 2}, 2, {0, 0, 1, 3, 3}},
         {1, 1, 1},
         {1, 1, 1},
         {0, 1.0 / 3, 1}},
    };
    for (const Case& c : cases) {
        build({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {c.prim});
        geo::Attribute* pw =
            input().addAttribute(geo::AttributeOwner::Point, "Pw", geo::Storage::Float, 1, 0, nullptr);
        for (int p = 0; p < 3; ++p) {
            pw->setFromDouble(p, 0, c.weights[static_cast<std::size_t>(p)]);
        }
        set("dolength", 0);
        set("docurveuattr", 1);
        cook();
        ASSERT_EQ(out().pointCount(), 3) << c.what;
        for (int64_t i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            EXPECT_NEAR(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "Pw", i)[0], c.pw[k], 1e-6)
                << c.what << " point " << i;
            EXPECT_NEAR(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "curveu", i)[0], c.curveU[k],
                        1e-6)
                << c.what << " point " << i;
        }
    }
    // The rational middle point is the weighted mean (0.25 P0 + 1.5 P1 + 0.25 P2) / 2.
    build({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {cases[0].prim});
    // The rebuild dropped Pw, so it has to be added again; dolength and docurveuattr are still as
    // the loop left them.
    geo::Attribute* pw =
        input().addAttribute(geo::AttributeOwner::Point, "Pw", geo::Storage::Float, 1, 0, nullptr);
    for (int p = 0; p < 3; ++p) {
        pw->setFromDouble(p, 0, cases[0].weights[static_cast<std::size_t>(p)]);
    }
    cook();
    sop_test::expectNear(sop_test::position(out(), 1), {1, 1.5, 0}, 1e-6, "rational middle");
}

TEST_F(ResampleTest, TangentsAndDistancesAtCurveEnds) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* what;
        PointList points;
        Prim prim;
        std::vector<std::array<double, 3>> tangents;
        std::vector<double> distances;
    };
    // A tangent points from the previous point to the next: at the square's first corner that is
    // (1, 0) - (0, 1) = (1, -1), scaled to (h, -h), because a closed curve wraps round. The ends
    // of an open line have one neighbour, hence half the distance there. The closed curve of zero
    // length shrinks to one point, whose tangent has to be zero and not the result of dividing by
    // a zero length.
    const std::vector<Case> cases = {
        {"open line", onX({0, 2}), kLine, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0.5, 1, 0.5}},
        {"closed square wraps",
         kSquare,
         {0, true, {0, 1, 2, 3}},
         {{h, -h, 0}, {h, h, 0}, {-h, h, 0}, {-h, -h, 0}},
         {1, 1, 1, 1}},
        {"one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, true, {0, 1, 2}}, {{0, 0, 0}}, {0}},
    };
    for (const Case& c : cases) {
        build(c.points, {c.prim});
        set("length", 1);
        set("doptdistattr", 1);
        set("dotangentattr", 1);
        cook();
        ASSERT_EQ(out().pointCount(), static_cast<int64_t>(c.distances.size())) << c.what;
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            const auto p = static_cast<int64_t>(i);
            const std::vector<double> t = sop_test::tupleOf(out(), geo::AttributeOwner::Point, "tangentu", p);
            ASSERT_EQ(t.size(), 3u) << c.what;
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(t[k], c.tangents[i][k], 1e-6) << c.what << " point " << i << " component " << k;
            }
            EXPECT_NEAR(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "ptdist", p)[0], c.distances[i],
                        1e-6)
                << c.what << " point " << i;
        }
    }
}

}  // namespace
}  // namespace zv
