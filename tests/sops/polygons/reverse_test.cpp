/*
 * Drives the Reverse node over small hand-built shapes and compares which input vertex ends up in
 * which output slot. The fixture wires a source to the node; a test writes geometry straight into
 * the source through in(), sets parameters, cooks and reads out(). The vertices carry their own
 * numbers in an attribute, so the output itself tells where a slot's contents came from.
 * Parameters stay set on the node between the cooks of one test, while googletest builds a new
 * fixture for the next test. The last test runs the node inside an InternalNode and checks that no
 * tracked memory stays behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "nodes/params/parm_reads.h"
#include "sops/internal_node.h"
#include "sops/polygons/reverse.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// Failure messages print a shape as its position in this list, so "shape 3" means ClosedNurbs.
enum class Shape { Polyline, Quad, ClosedBezier, ClosedNurbs, OpenNurbs, OpenLinearNurbs };

// One primitive over the vertices 0 .. n - 1, vertex v on point (v + 2) mod n.
struct ShapeInfo {
    // 0 goes through setPrimitive and ignores order and knots; 1 (the NURBS shapes) and 2 (the
    // Bezier shape) go through setCurvePrimitive, which takes both.
    int32_t kind;
    int32_t vertices;
    bool closed;
    int32_t order;
    // The NURBS shapes hold vertices + order knots: 4 + 3 = 7 for OpenNurbs and 5 + 4 = 9 for
    // ClosedNurbs.
    std::vector<double> knots;
};

ShapeInfo shapeInfo(Shape shape) {
    switch (shape) {
        case Shape::Polyline:
            return {0, 4, false, 0, {}};
        case Shape::Quad:
            return {0, 4, true, 0, {}};
        case Shape::ClosedBezier:
            return {2, 4, true, 4, {0, 1}};
        case Shape::ClosedNurbs:
            return {1, 5, true, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
        case Shape::OpenNurbs:
            return {1, 4, false, 3, {0, 0, 0, 1, 2, 2, 2}};
        // The uneven gaps 1, 2, 3 make a reversal of the knots visible, whereas the knots of
        // OpenNurbs read the same from both ends.
        case Shape::OpenLinearNurbs:
            return {1, 2, false, 2, {0, 1, 3, 6}};
    }
    return {};
}

// Every vertex carries its own number in the vertex attribute "id" and odd
// vertices are in the vertex group "odd".
void setShape(geo::Detail& d, Shape shape) {
    const ShapeInfo s = shapeInfo(shape);
    d.clear();
    d.setPointCount(s.vertices);
    for (int32_t p = 0; p < s.vertices; ++p) {
        d.P()->setFromDouble(p, 0, p);
    }
    d.setVertexAndPrimitiveCounts(s.vertices, 1);
    geo::Attribute* id = d.addAttribute(AttributeOwner::Vertex, "id", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* odd = d.addGroup(AttributeOwner::Vertex, "odd", false, false);
    for (int32_t v = 0; v < s.vertices; ++v) {
        // With four or five vertices a vertex never has the number of its point, so mixing up the
        // two shows in slotSources. With two vertices the shift comes back to v itself.
        d.setVertexPoint(v, (v + 2) % s.vertices);
        id->setFromDouble(v, 0, v);
        if (v % 2 == 1) {
            odd->add(v);
        }
    }
    if (s.kind == 0) {
        d.setPrimitive(0, 0, s.vertices, s.closed);
    } else {
        d.setCurvePrimitive(0, s.kind, 0, s.vertices, s.closed, s.order, s.knots.data(),
                            static_cast<int64_t>(s.knots.size()));
    }
}

std::vector<double> knotsOf(const geo::Detail& d, int64_t prim) {
    std::vector<double> knots;
    // Without curve data the knot columns are not read and the list stays empty, which is what the
    // polygon cases expect.
    if (!d.hasCurveData()) {
        return knots;
    }
    const int64_t start = d.primKnotStart.get(prim, 0);
    for (int64_t i = 0; i < d.primKnotCount.get(prim, 0); ++i) {
        knots.push_back(d.knots.get(start + i, 0));
    }
    return knots;
}

// The "id" of every vertex slot, checking that its point and its "odd"
// membership came with it from the input.
std::vector<int64_t> slotSources(const geo::Detail& out, const geo::Detail& in) {
    std::vector<int64_t> ids;
    // Table 1 holds the vertex groups. A lost group counts as one without members below, so the
    // slots with odd sources fail their check instead of crashing the test.
    const geo::ElementGroup* odd = out.groupTables[1].find("odd");
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        const auto source =
            static_cast<int64_t>(out.findAttribute(AttributeOwner::Vertex, "id")->getAsDouble(v, 0));
        ids.push_back(source);
        EXPECT_EQ(out.vertexPoint.get(v, 0), in.vertexPoint.get(source, 0)) << "slot " << v;
        EXPECT_EQ(odd && odd->contains(v), source % 2 == 1) << "slot " << v;
    }
    return ids;
}

// The order of the members matters: strings is built first and destroyed last because source and
// node are given its address, and node is destroyed before the source it is connected to.
class ReverseTest : public testing::Test {
public:
    ReverseTest() : source(&strings, 9), node(11, TrackedString("reverse1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // An ASSERT leaves only the function it stands in, so after a failed cook the test is marked
    // as failed but the caller goes on with its next line.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    StringsTable strings;
    sop_test::SourceSop source;
    Reverse node;
};

// sources[i] is the input vertex expected in slot i. Mode 5 gives slot i the vertex (i - offset)
// mod n: on a quad offset 5 acts as 1 and yields 3, 0, 1, 2, while kMax is 3 mod 4 and yields 1,
// 2, 3, 0. The out-of-range modes -1 and 7 give the results of modes 0 and 5.
TEST_F(ReverseTest, ModesAndPrimitives) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        Shape shape;
        int64_t mode;
        int64_t offset;
        std::vector<int64_t> sources;
        std::vector<double> knots;
    };
    // Reversing an open primitive turns all slots round, a closed quad keeps vertex 0 first, and
    // the closed NURBS puts vertex (2 - i) mod 5 in slot i. Reversed knots are mirrored within
    // their range: 0, 1, 3, 6 become 6 - 6, 6 - 3, 6 - 1, 6 - 0, that is 0, 3, 5, 6. A shift
    // leaves the knots as they are.
    const Case cases[] = {
        {Shape::Polyline, 0, 1, {0, 1, 2, 3}, {}},
        {Shape::Polyline, 1, 1, {3, 2, 1, 0}, {}},
        {Shape::Polyline, 2, 1, {3, 2, 1, 0}, {}},
        {Shape::Polyline, 3, 1, {3, 2, 1, 0}, {}},
        {Shape::Polyline, 4, 1, {0, 1, 2, 3}, {}},
        {Shape::Polyline, 5, 1, {3, 0, 1, 2}, {}},
        {Shape::Polyline, -1, 1, {0, 1, 2, 3}, {}},
        {Shape::Polyline, 7, 1, {3, 0, 1, 2}, {}},
        {Shape::Quad, 2, 0, {0, 3, 2, 1}, {}},
        {Shape::Quad, 5, 1, {3, 0, 1, 2}, {}},
        {Shape::Quad, 5, 5, {3, 0, 1, 2}, {}},
        {Shape::Quad, 5, -1, {1, 2, 3, 0}, {}},
        {Shape::Quad, 5, kMin, {0, 1, 2, 3}, {}},
        {Shape::Quad, 5, kMax, {1, 2, 3, 0}, {}},
        {Shape::ClosedBezier, 1, 0, {0, 3, 2, 1}, {0, 1}},
        {Shape::ClosedNurbs, 2, 0, {2, 1, 0, 4, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {Shape::ClosedNurbs, 5, 2, {3, 4, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {Shape::OpenNurbs, 2, 0, {3, 2, 1, 0}, {0, 0, 0, 1, 2, 2, 2}},
        {Shape::OpenLinearNurbs, 2, 0, {1, 0}, {0, 3, 5, 6}},
        {Shape::OpenLinearNurbs, 5, 1, {1, 0}, {0, 1, 3, 6}},
    };
    for (const Case& c : cases) {
        const std::string what = "shape " + std::to_string(static_cast<int>(c.shape)) + " mode " +
                                 std::to_string(c.mode) + " offset " + std::to_string(c.offset);
        setShape(in(), c.shape);
        setParm(node, "vtxsort", 0, static_cast<double>(c.mode));
        setParm(node, "vtxuoff", 0, static_cast<double>(c.offset));
        // This offset must not influence the result: a quad in mode 5 with "vtxuoff" 1 is expected
        // as 3, 0, 1, 2, whereas a shift by 1 + 3 would give back 0, 1, 2, 3.
        setParm(node, "vtxvoff", 0, 3);
        cook();
        ASSERT_EQ(out().primitiveCount(), 1) << what;
        EXPECT_EQ(slotSources(out(), in()), c.sources) << what;
        EXPECT_EQ(out().primitiveKind(0), in().primitiveKind(0)) << what;
        EXPECT_EQ(out().primitiveOrder(0), in().primitiveOrder(0)) << what;
        EXPECT_EQ(out().primitiveInfo(0).closed, in().primitiveInfo(0).closed) << what;
        EXPECT_EQ(knotsOf(out(), 0), c.knots) << what;
        EXPECT_EQ(out().pointCount(), in().pointCount()) << what;
    }
}

TEST_F(ReverseTest, DefaultsReverseEachPolygon) {
    // Checking the default itself first tells a changed default apart from a changed reversal.
    EXPECT_EQ(params::readInt(node.parms(), "vtxsort"), 2);
    setShape(in(), Shape::Quad);
    cook();
    EXPECT_EQ(slotSources(out(), in()), (std::vector<int64_t>{0, 3, 2, 1}));
}

TEST_F(ReverseTest, SelectionChangesOnlyItsMembers) {
    // Primitives 0 and 1 run over the same points, so reversing one must leave the other alone.
    // Primitive 2 has no vertices and must come through empty.
    sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 1, 2}, {}, {2, 1, 0}});
    in().addGroup(AttributeOwner::Primitive, "none", false, false);
    in().addGroup(AttributeOwner::Primitive, "second", false, false)->add(1);
    struct Case {
        const char* group;
        std::vector<std::vector<int64_t>> points;
    };
    // An empty pattern selects all primitives, whereas "none" names an existing group without
    // members and selects nothing.
    const Case cases[] = {
        {"", {{2, 1, 0}, {2, 1, 0}, {}, {0, 1, 2}}},
        {"none", {{0, 1, 2}, {0, 1, 2}, {}, {2, 1, 0}}},
        {"second", {{0, 1, 2}, {2, 1, 0}, {}, {2, 1, 0}}},
        {"2-3", {{0, 1, 2}, {0, 1, 2}, {}, {0, 1, 2}}},
    };
    for (const Case& c : cases) {
        setText(node, "group", c.group);
        cook();
        ASSERT_EQ(out().primitiveCount(), 4) << c.group;
        for (int64_t prim = 0; prim < 4; ++prim) {
            EXPECT_EQ(sop_test::primPoints(out(), prim), c.points[static_cast<size_t>(prim)])
                << c.group << " primitive " << prim;
        }
    }
}

TEST_F(ReverseTest, NoPrimitivesAndEdgeGroups) {
    // Points without primitives leave nothing to reverse and must still reach the output.
    in().setPointCount(3);
    cook();
    EXPECT_EQ(out().pointCount(), 3);
    EXPECT_EQ(out().primitiveCount(), 0);

    sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
    // Reversing the quad changes the direction in which its sides are walked but not the pairs of
    // points they join, so both edges stay in the group. The edge added as 3-0 is expected back as
    // 0-3.
    geo::EdgeGroup* edges = in().edgeGroups.create("seam", false);
    edges->add(0, 1);
    edges->add(3, 0);
    in().addGroup(AttributeOwner::Point, "corner", false, false)->add(2);
    cook();
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{0, 3, 2, 1}));
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "seam"),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {0, 3}}));
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Point, "corner"), (std::vector<int64_t>{2}));

    // A vertex that no primitive holds keeps its place and point.
    in().setVertexAndPrimitiveCounts(5, 1);
    in().setVertexPoint(4, 2);
    cook();
    ASSERT_EQ(out().vertexCount(), 5);
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{0, 3, 2, 1}));
    EXPECT_EQ(out().vertexPoint.get(4, 0), 2);
}

// Modes 0 and 4 and the out-of-range -3 keep the vertex order. Equal values would not tell a
// shared page from a copied one, so the words in the page slots are compared instead.
TEST_F(ReverseTest, NoChangeSharesTheInputPages) {
    setShape(in(), Shape::Quad);
    for (const int64_t mode : {0, 4, -3}) {
        setParm(node, "vtxsort", 0, static_cast<double>(mode));
        cook();
        EXPECT_EQ(out().vertexPoint.slot(0).word, in().vertexPoint.slot(0).word) << mode;
        const auto& a =
            std::get<geo::PageAttribute<int>>(out().findAttribute(AttributeOwner::Vertex, "id")->values);
        const auto& b =
            std::get<geo::PageAttribute<int>>(in().findAttribute(AttributeOwner::Vertex, "id")->values);
        EXPECT_EQ(a.slot(0).word, b.slot(0).word) << mode;
    }
}

TEST_F(ReverseTest, Failures) {
    setShape(in(), Shape::Quad);
    setText(node, "group", "@bad");
    // A rejected group pattern still counts as a cook, but a missing input ends before the count
    // goes up, so the count is the same after the second failure.
    const int32_t before = node.cookCount();
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @bad");
    EXPECT_EQ(node.cookCount(), before + 1);
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    EXPECT_EQ(node.cookCount(), before + 1);
}

TEST(ReversePrivate, CooksWithItsDefaultsBehindAnInternalSource) {
    StringsTable strings;
    geo::Detail quad(&strings);
    setShape(quad, Shape::Quad);
    // Builds, cooks and destroys a whole node per call and includes a cook that fails, so the byte
    // count below covers the error path too. quad and strings outlive both calls and are part of
    // the starting count.
    const auto useOnce = [&] {
        InternalNode<Reverse> inner(5, &strings, 1);
        EXPECT_EQ(inner.node.parentId(), -1);
        inner.setInput(0, quad);
        TrackedString failure;
        ASSERT_TRUE(inner.cook(failure)) << failure;
        ASSERT_NE(inner.output(), nullptr);
        EXPECT_EQ(slotSources(*inner.output(), quad), (std::vector<int64_t>{0, 3, 2, 1}));
        ASSERT_TRUE(inner.setString("group", 0, "@bad"));
        EXPECT_FALSE(inner.cook(failure));
        EXPECT_EQ(std::string(failure.c_str()), "Unsupported group pattern: @bad");
    };
    // The first use sets up process-wide tables that stay.
    useOnce();
    const uint64_t start = MemoryTracker::liveBytes();
    useOnce();
    EXPECT_EQ(MemoryTracker::liveBytes(), start);
}

}  // namespace
}  // namespace zv
