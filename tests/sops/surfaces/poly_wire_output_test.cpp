/*
 * Tests what the wire node hands on from its input and what it gives the geometry it builds. In
 * the fixture-based tests, geometry is built in the source's output, parameters are set on the
 * node, it is cooked, and the output detail is read. Input that isn't wired comes first in the
 * output, renumbered, and the wire's rings, bridges and joint hulls follow, so the expected
 * indices are counted from the number of kept elements. The later tests cook larger grids
 * repeatedly, on fresh nodes and with one worker, and require identical results.
 */
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::groupMembers;
using sop_test::primPoints;
using sop_test::setParm;
using sop_test::setText;
using sop_test::tupleOf;

// Holds a source node joined to the node under test, both on one string table. Geometry written
// through input() reaches the node at the next cook(), after which out() shows the result. Tests
// change input() and the parameters before cooking, since out() is not refreshed by itself.
class PolyWireOutputTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test cooks an unconnected
    // node.
    void SetUp() override { ASSERT_TRUE(wire.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *wire.outputGeo(0); }
    // Compares the failure text, so a failing cook prints its reason. The ASSERT returns from this
    // helper alone; the calling test carries on with its checks.
    void cook() { ASSERT_EQ(sop_test::cookFailure(wire), "no failure"); }

    // A closed triangle 0 1 2 (primitive 0, in group "tri") and an open
    // polyline 2 3 (primitive 1); point 4 is used by nothing.
    void triangleAndLine() {
        // The triangle takes vertices 0 to 2 and the line vertices 3 and 4, so point 2 is shared
        // by both primitives through two different vertices.
        sop_test::setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {5, 5, 5}},
                               {{0, 1, 2}, {2, 3}});
        // Both primitives start as open polylines. This rewrites primitive 0 over the same three
        // vertices as closed, which gives the triangle its third edge, 2 to 0.
        input().setPrimitive(0, 0, 3, true);
        input().addGroup(AttributeOwner::Primitive, "tri", false, false)->add(0);
    }

    // Adds a one-component point attribute and fills the leading points; the points must exist
    // already. Values pass through double, so integers beyond 2^53 can't be given exactly this
    // way.
    geo::Attribute* pointAttribute(const char* name, geo::Storage storage, std::vector<double> values) {
        geo::Attribute* a = input().addAttribute(AttributeOwner::Point, name, storage, 1, 0, nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            a->setFromDouble(static_cast<int64_t>(i), 0, values[i]);
        }
        return a;
    }

    // String attributes store an int per element, the index addString returns, so the text is
    // registered first and its index written to the int pages.
    void setString(geo::Attribute& a, int64_t e, const char* text) {
        std::get<geo::PageAttribute<int>>(a.values).set(e, 0, a.addString(text));
    }

    // Reverse of setString on the output: reads the element's int and looks its text up in the
    // shared table. The attribute must exist and be a string, as the pointer is used unchecked.
    std::string stringOf(AttributeOwner owner, const char* name, int64_t e) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        TrackedString text;
        strings.get(std::get<geo::PageAttribute<int>>(a->values).get(e, 0), text);
        return std::string(text);
    }

    // Declared before the two nodes because both take its address; members are destroyed in
    // reverse order, so the table outlives them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyWire wire{1, TrackedString("polywire1"), &strings, 0};
};

TEST_F(PolyWireOutputTest, EmptySelectionReturnsTheInput) {
    triangleAndLine();
    pointAttribute("w", geo::Storage::Float, {1, 2, 3, 4, 5});
    input().addGroup(AttributeOwner::Point, "some", false, false)->add(3);
    // No group has this name, so nothing is selected and the output must match the input in
    // geometry, attributes and groups.
    setText(wire, "group", "nothing");
    cook();
    sop_test::expectSameGeometry(out(), input(), 0);
    for (int64_t p = 0; p < 5; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "w", p),
                  tupleOf(input(), AttributeOwner::Point, "w", p));
    }
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "some"), (std::vector<int64_t>{3}));
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "tri"), (std::vector<int64_t>{0}));
    // With default parameters a cook that builds wire adds a vertex uv, so its absence shows that
    // nothing was added here.
    EXPECT_FALSE(out().findAttribute(AttributeOwner::Vertex, "uv"));
}

// With no primitives there are no edges to wire, and loose points must come through unchanged.
TEST_F(PolyWireOutputTest, PointsOnlyPassThrough) {
    sop_test::setPolylines(input(), {{0, 0, 0}, {1, 2, 3}}, {});
    cook();
    sop_test::expectSameGeometry(out(), input(), 0);
}

TEST_F(PolyWireOutputTest, WiredPolygonsDropTheirOwnPoints) {
    triangleAndLine();
    pointAttribute("big", geo::Storage::Int64, {0, 0, 0, 0, 0});
    // Written through the typed pages because 2^60 + 1 has no exact double; setFromDouble would
    // drop the final 1 and hide a lossy copy.
    auto& big =
        std::get<geo::PageAttribute<long long>>(input().findAttribute(AttributeOwner::Point, "big")->values);
    big.set(3, 0, (1LL << 60) + 1);
    input().addGroup(AttributeOwner::Point, "corner", false, false)->add(1);
    input().addGroup(AttributeOwner::Primitive, "both", false, false)->setRange(0, 2, true);
    // Vertex 3 is the first vertex of the line, which is kept. The group's absence later is
    // therefore not explained by its member being dropped.
    input().addGroup(AttributeOwner::Vertex, "corners", false, false)->add(3);
    input().edgeGroups.create("seam", false)->add(2, 3);
    setText(wire, "group", "tri");
    cook();
    // Vertex and edge groups are not carried.
    EXPECT_EQ(out().groupTables[1].find("corners"), nullptr);
    EXPECT_EQ(out().edgeGroups.find("seam"), nullptr);
    // Kept points 2, 3 (shared with the kept line) and 4 (unused), then the
    // three bend rings of the triangle.
    EXPECT_EQ(out().pointCount(), 3 + 3 * 4);
    // Output points 0, 1 and 2 are input points 2, 3 and 4. Hence y is 1 at output 0, x is 5 at
    // output 2, and the large integer set on input 3 is read at output 1.
    EXPECT_EQ(sop_test::position(out(), 0).y, 1.0f);
    EXPECT_EQ(sop_test::position(out(), 2).x, 5.0f);
    EXPECT_EQ(
        std::get<geo::PageAttribute<long long>>(out().findAttribute(AttributeOwner::Point, "big")->values)
            .get(1, 0),
        (1LL << 60) + 1);
    // The kept line comes first, its points renumbered.
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1}));
    EXPECT_FALSE(out().primitiveInfo(0).closed);
    // One kept line plus four quads for each of the triangle's three edges. A closed polygon has
    // no free ends, so there are no caps.
    EXPECT_EQ(out().primitiveCount(), 1 + 3 * 4);
    EXPECT_EQ(primPoints(out(), 1).size(), 4u);
    // Point 1 belonged to the triangle alone and is gone. In "both" just the line remains, now
    // primitive 0; the quads made from the triangle don't inherit its groups.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "corner"), std::vector<int64_t>{});
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "both"), (std::vector<int64_t>{0}));
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "tri"), std::vector<int64_t>{});
}

TEST_F(PolyWireOutputTest, KeptCurvesKeepTheirKnots) {
    sop_test::setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {0, 5, 0}, {1, 5, 0}},
                           {{0, 1, 2, 3}, {4, 5}});
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    input().setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
    cook();
    // Four curve points stay, and the line's points 4 and 5 give way to two rings of four.
    EXPECT_EQ(out().pointCount(), 4 + 8);
    EXPECT_EQ(out().primitiveKind(0), 1);
    EXPECT_EQ(out().primitiveOrder(0), 4);
    EXPECT_TRUE(sop_test::curvesAreValid(out()));
    for (int64_t prim = 1; prim < out().primitiveCount(); ++prim) {
        EXPECT_EQ(out().primitiveKind(prim), 0);
    }
}

TEST_F(PolyWireOutputTest, SinglePointPolygonVanishes) {
    sop_test::setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {3, 3, 3}}, {{0, 1}, {2}});
    cook();
    EXPECT_EQ(out().pointCount(), 8);
    EXPECT_EQ(out().primitiveCount(), 6);
}

// One uv scenario: whether texturing is on, the component count of the incoming uv, and the tuple
// and type expected afterwards.
struct UvCase {
    const char* name;
    bool texture;
    int64_t inputSize;
    // The kept vertex's uv afterwards.
    std::vector<double> kept;
    int32_t typeInfo;
};

class PolyWireUv : public PolyWireOutputTest, public testing::WithParamInterface<UvCase> {};

TEST_P(PolyWireUv, IsMadeOrKeptOnTheVertices) {
    const UvCase& c = GetParam();
    triangleAndLine();
    // Used as the attribute's default, so each input vertex reads 7 in every component without
    // being set. Three values cover both the two- and three-component cases.
    const double sevens[3] = {7, 7, 7};
    input().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, c.inputSize, 0, sevens);
    setText(wire, "group", "tri");
    setParm(wire, "dotexture", 0, c.texture);
    cook();
    const geo::Attribute* uv = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->typeInfo, c.typeInfo);
    // Vertex 0 is the first vertex of the kept line. A two-component uv is expected back as three
    // zeros, whereas a three-component one keeps its sevens.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "uv", 0), c.kept);
    // The last vertex belongs to the wire, since wire primitives follow the kept ones. This local
    // hides the fixture's node of the same name; out() still reads the node.
    const std::vector<double> wire = tupleOf(out(), AttributeOwner::Vertex, "uv", out().vertexCount() - 1);
    if (c.texture) {
        ASSERT_EQ(wire.size(), 3u);
        EXPECT_EQ(wire[2], 0);
    } else {
        // With texturing off the wire's vertices get the attribute's default, which is also what
        // the kept vertices hold.
        EXPECT_EQ(wire, c.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyWireUv,
                         testing::Values(UvCase{"TwoComponents", true, 2, {0, 0, 0}, 13},
                                         UvCase{"ThreeComponents", true, 3, {7, 7, 7}, 13},
                                         UvCase{"TextureOff", false, 3, {7, 7, 7}, 0}),
                         [](const auto& info) { return info.param.name; });

// Wire points copy from the input point they sit on, while wire primitives get defaults instead of
// their source polygon's values.
TEST_F(PolyWireOutputTest, WireElementsTakeSourcesOrDefaults) {
    triangleAndLine();
    geo::Attribute* name =
        input().addAttribute(AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < 5; ++p) {
        setString(*name, p, ("p" + std::to_string(p)).c_str());
    }
    geo::Attribute* primName =
        input().addAttribute(AttributeOwner::Primitive, "pname", geo::Storage::String, 1, 0, nullptr);
    setString(*primName, 0, "tri");
    setString(*primName, 1, "line");
    const double three = 3;
    // The triangle's id is 9 and the line keeps the default 3. The wire expecting 3 below shows
    // that the 9 is not inherited.
    input()
        .addAttribute(AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, &three)
        ->setFromDouble(0, 0, 9);
    const double detail = 42;
    input().addAttribute(AttributeOwner::Detail, "total", geo::Storage::Double, 1, 0, &detail);
    setText(wire, "group", "tri");
    setParm(wire, "segs", 0, 2);
    cook();
    EXPECT_EQ(stringOf(AttributeOwner::Point, "name", 0), "p2");
    // The first wire point sits on input point 0.
    EXPECT_EQ(stringOf(AttributeOwner::Point, "name", 3), "p0");
    EXPECT_EQ(stringOf(AttributeOwner::Primitive, "pname", 0), "line");
    EXPECT_EQ(stringOf(AttributeOwner::Primitive, "pname", 1), "");
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "id", 0), std::vector<double>{3});
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "id", 1), std::vector<double>{3});
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Detail, "total", 0), std::vector<double>{42});
}

// Points 0 and 1 are wired away. Of the picked order 4, 0, 2, the 0 drops out, 4 becomes 2 and 2
// becomes 0, giving 2, 0.
TEST_F(PolyWireOutputTest, OrderedGroupsKeepTheirOrder) {
    sop_test::setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {0, 6, 0}, {0, 7, 0}}, {{0, 1}});
    geo::ElementGroup* g = input().addGroup(AttributeOwner::Point, "picked", true, false);
    for (const int64_t p : {4, 0, 2}) {
        g->add(p);
    }
    cook();
    const geo::ElementGroup* o = out().groupTables[0].find("picked");
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ordered);
    std::vector<int64_t> order;
    for (const int64_t e : o->order) {
        // Negative entries in the order list name no element, so they are skipped and the relative
        // order of the members is compared.
        if (e >= 0) {
            order.push_back(e);
        }
    }
    // Kept points 2, 3, 4 become 0, 1, 2.
    EXPECT_EQ(order, (std::vector<int64_t>{2, 0}));
}

// Everything the output holds that a second cook could differ in.
void expectSameOutput(const geo::Detail& a, const geo::Detail& b) {
    sop_test::expectSameGeometry(a, b, 0);
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive}) {
        // Equal counts plus finding each attribute of b by name in a rule out extras on either
        // side. Values are compared exactly, with no tolerance.
        ASSERT_EQ(a.attributes(owner).live.size(), b.attributes(owner).live.size());
        const int64_t n = owner == AttributeOwner::Point
                              ? a.pointCount()
                              : (owner == AttributeOwner::Vertex ? a.vertexCount() : a.primitiveCount());
        for (const auto& attribute : b.attributes(owner).live) {
            TrackedString name;
            ASSERT_TRUE(b.strings()->get(attribute->nameId, name));
            for (int64_t e = 0; e < n; ++e) {
                ASSERT_EQ(tupleOf(a, owner, name.c_str(), e), tupleOf(b, owner, name.c_str(), e))
                    << name << " " << e;
            }
        }
    }
}

// A grid of polylines with enough edges for several tube and joint
// batches on any number of workers.
void grid(geo::Detail& d, int n) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> lines;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0.1 * ((i * 7 + j * 3) % 5)});
        }
    }
    for (int i = 0; i < n; ++i) {
        std::vector<int64_t> row;
        std::vector<int64_t> column;
        for (int j = 0; j < n; ++j) {
            row.push_back(i * n + j);
            column.push_back(j * n + i);
        }
        lines.push_back(row);
        lines.push_back(column);
    }
    sop_test::setPolylines(d, points, lines);
    const double one = 1;
    geo::Attribute* w = d.addAttribute(AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, &one);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        w->setFromDouble(p, 0, static_cast<double>(p % 11));
    }
}

// The first cook, with more segments and divisions, leaves larger buffers behind. The smaller cook
// after it must match a node that never held them, as must a plain repeat and a cook after the
// buffers are released. The fresh node runs on defaults, which equal segs 1 and div 4.
TEST_F(PolyWireOutputTest, RepeatsGiveTheSameOutput) {
    grid(input(), 12);
    setParm(wire, "segs", 0, 3);
    setParm(wire, "div", 0, 6);
    cook();
    setParm(wire, "segs", 0, 1);
    setParm(wire, "div", 0, 4);
    cook();
    PolyWire fresh(2, TrackedString("fresh"), &strings, 0);
    ASSERT_TRUE(fresh.connect(0, &source, 0));
    ASSERT_EQ(sop_test::cookFailure(fresh), "no failure");
    expectSameOutput(out(), *fresh.outputGeo(0));
    cook();
    expectSameOutput(out(), *fresh.outputGeo(0));
    wire.releaseCookBuffers();
    cook();
    expectSameOutput(out(), *fresh.outputGeo(0));
}

TEST_F(PolyWireOutputTest, OneWorkerGivesTheSameOutputAsAll) {
    grid(input(), 50);
    setParm(wire, "div", 0, 3);
    cook();
    PolyWire serial(2, TrackedString("serial"), &strings, 0);
    ASSERT_TRUE(serial.connect(0, &source, 0));
    setParm(serial, "div", 0, 3);
    {
        // The limit holds while this object lives, so the block confines it to the serial cook;
        // the other node has already cooked without it.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        ASSERT_EQ(sop_test::cookFailure(serial), "no failure");
    }
    expectSameOutput(*serial.outputGeo(0), out());
}

// Each box edge is shared by two faces yet must be wired once: 12 tubes, not 24. Three edges meet
// at each corner, so no end is free and no caps appear.
TEST_F(PolyWireOutputTest, BoxWiresEveryEdgeWithAJointAtEveryCorner) {
    test::addBox(input(), {-1, -1, -1}, {1, 1, 1});
    cook();
    // 12 edges of two rings of 4, then 8 hulls.
    EXPECT_EQ(out().pointCount(), 12 * 8);
    int64_t triangles = 0;
    // The 48 tube quads come first; everything after them must be a hull triangle.
    for (int64_t prim = 12 * 4; prim < out().primitiveCount(); ++prim) {
        triangles += primPoints(out(), prim).size() == 3;
    }
    EXPECT_EQ(triangles, out().primitiveCount() - 12 * 4);
    EXPECT_GT(triangles, 0);
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
}

}  // namespace
}  // namespace zv
