/*
 * Cooks a copy node on small hand-built inputs and checks the counts, positions, attributes,
 * groups and topology that come out. The fixture wires a source into the node; a test edits the
 * source's detail in place, sets parameters, cooks and reads the node's output. Output elements
 * lie copy by copy with the input first, so on the strip, point p of copy c is 10c + p, vertex v
 * is 16c + v and primitive q is 4c + q. With a source group, copy 0 is still the whole input and
 * later copies hold only the chosen part. Parameters last until set again, so steps within a test
 * depend on earlier ones.
 */
#include "sops/copy/copy_xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "nodes/params/parm.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;

// A strip of four quads over two rows of five points: quad i uses points
// i, i + 1, i + 6, i + 5; 10 points, 16 vertices, 4 primitives.
void buildStrip(geo::Detail& d) {
    d.clear();
    d.setPointCount(10);
    for (int i = 0; i < 10; ++i) {
        // Columns come from the remainder and rows from integer division: point 8 lies at (8 % 5,
        // 8 / 5) = (3, 1). The positions expected in the tests follow from this.
        d.P()->setFromDouble(i, 0, i % 5);
        d.P()->setFromDouble(i, 1, i / 5);
    }
    d.setVertexAndPrimitiveCounts(16, 4);
    for (int q = 0; q < 4; ++q) {
        const int corners[] = {q, q + 1, q + 6, q + 5};
        for (int k = 0; k < 4; ++k) {
            d.setVertexPoint(4 * q + k, corners[k]);
        }
        // The vertex runs follow the primitive order without gaps, so quad 3 starts at vertex 12.
        d.setPrimitive(q, 4 * q, 4, true);
    }
}

// Gives every element of the owner the same tuple. The element count is read from the detail here,
// so the detail must be sized before the call; value needs at least size entries because it is
// indexed without a check.
geo::Attribute* addAttribute(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage,
                             int64_t size, int32_t typeInfo, const std::vector<double>& value) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, size, typeInfo, nullptr);
    for (int64_t e = 0; e < d.attributes(owner).elementCount; ++e) {
        for (int64_t c = 0; c < size; ++c) {
            a->setFromDouble(e, c, value[static_cast<size_t>(c)]);
        }
    }
    return a;
}

// Compares positions exactly and topology element by element, but no groups and no attributes
// beyond the position. The counts are asserted first because the loops index both details by the
// counts of a. A failed ASSERT returns from this helper only; the calling test runs on.
void expectSameGeometry(const geo::Detail& a, const geo::Detail& b) {
    ASSERT_EQ(a.pointCount(), b.pointCount());
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    ASSERT_EQ(a.primitiveCount(), b.primitiveCount());
    for (int64_t p = 0; p < a.pointCount(); ++p) {
        EXPECT_EQ(position(a, p), position(b, p)) << "point " << p;
    }
    for (int64_t v = 0; v < a.vertexCount(); ++v) {
        EXPECT_EQ(a.vertexPoint.get(v, 0), b.vertexPoint.get(v, 0)) << "vertex " << v;
    }
    for (int64_t q = 0; q < a.primitiveCount(); ++q) {
        EXPECT_EQ(a.primitiveInfo(q).start, b.primitiveInfo(q).start) << "primitive " << q;
        EXPECT_EQ(a.primitiveInfo(q).vertexCount, b.primitiveInfo(q).vertexCount);
        EXPECT_EQ(a.primitiveInfo(q).closed, b.primitiveInfo(q).closed);
    }
}

// gtest builds a new fixture object for each TEST_F, so parameters, input edits and anything the
// node keeps between cooks carry over within one test but not into the next.
class CopyXformTest : public testing::Test {
public:
    void SetUp() override {
        buildStrip(input());
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    // This is the source's own output detail, not a copy, so an edit made through it is what the
    // next cook of the node reads.
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    void cook() { ASSERT_NO_THROW(node.cook()); }
    std::string failure() { return cookFailure(node); }
    void set(const char* name, double value, int component = 0) { setParm(node, name, component, value); }
    void setVec(const char* name, double x, double y, double z) {
        set(name, x, 0);
        set(name, y, 1);
        set(name, z, 2);
    }
    void setString(const char* name, const char* text) {
        params::Parm* parm = node.findParm(name);
        // The ASSERT returns from this helper, which keeps a null parm from being dereferenced
        // below.
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(text));
    }
    // Reads one component of an output attribute. A missing attribute is recorded as a failure and
    // gives NAN, which equals nothing, so the caller's comparison fails as well. ASSERT_NE cannot
    // be used here because it needs a function that returns void.
    double value(AttributeOwner owner, const char* name, int64_t e, int64_t c = 0) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return a ? a->getAsDouble(e, c) : NAN;
    }

    // The source and the node are given the address of this table, so it is declared first:
    // members are built in order and destroyed in reverse, and the table outlives both.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    CopyXform node{1, TrackedString("copyxform1"), &strings, 0};
};

TEST_F(CopyXformTest, CopyCounts) {
    // Nothing has been cooked yet at this point; the node must still cook normally after the
    // release.
    node.releaseCookBuffers();
    struct Case {
        int ncy;
        int64_t copies;
    };
    // The count includes the input itself: 1 gives the input alone and 2 adds one copy. Zero and
    // negative counts both give an empty output without failing the cook.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-3, 0}, Case{2, 2}, Case{30, 30}}) {
        set("ncy", c.ncy);
        cook();
        EXPECT_EQ(out().pointCount(), 10 * c.copies) << c.ncy;
        EXPECT_EQ(out().vertexCount(), 16 * c.copies) << c.ncy;
        EXPECT_EQ(out().primitiveCount(), 4 * c.copies) << c.ncy;
    }
    // The default: one added copy lying on the input.
    set("ncy", 2);
    cook();
    for (int p = 0; p < 10; ++p) {
        EXPECT_EQ(position(out(), p + 10), position(out(), p));
    }
    // Primitive 7 is quad 3 of copy 1. Its input points 3, 4, 9, 8 shift by 10, and its start is
    // 16 + 12 = 28.
    EXPECT_EQ(primPoints(out(), 7), (std::vector<int64_t>{13, 14, 19, 18}));
    EXPECT_EQ(out().primitiveInfo(7).start, 28);
}

TEST_F(CopyXformTest, TransformsGrowWithTheCopyNumber) {
    set("ncy", 3);
    // Copy c moves by c times the translation, so point 6, at (1, 1) in the input, lands at (1 +
    // c, 1).
    setVec("t", 1, 0, 0);
    cook();
    for (int c = 0; c < 3; ++c) {
        sop_test::expectNear(position(out(), 10 * c + 6), {1.0 + c, 1, 0}, 1e-6);
    }
    // Scale about the pivot: 2^c about (1, 0, 0).
    setVec("t", 0, 0, 0);
    setVec("s", 2, 2, 2);
    setVec("p", 1, 0, 0);
    cook();
    // Point 8 lies at (3, 1), which is (2, 1) from the pivot. Copy 1 doubles that to (4, 2) and
    // copy 2 quadruples it to (8, 4); adding the pivot back gives (5, 2) and (9, 4).
    sop_test::expectNear(position(out(), 10 + 8), {5, 2, 0}, 1e-5);
    sop_test::expectNear(position(out(), 20 + 8), {9, 4, 0}, 1e-5);
    // The mirror parity of a negative scale.
    setVec("s", -1, 1, 1);
    setVec("p", 0, 0, 0);
    cook();
    // The factor is (-1)^c, so copy 1 is mirrored to x = -3 and copy 2 is back at x = 3.
    sop_test::expectNear(position(out(), 10 + 3), {-3, 0, 0}, 1e-6);
    sop_test::expectNear(position(out(), 20 + 3), {3, 0, 0}, 1e-6);
    // Not a power of copy 1: srt with a quarter turn and a step along x.
    setVec("s", 1, 1, 1);
    setVec("r", 0, 0, 90);
    setVec("t", 1, 0, 0);
    cook();
    sop_test::expectNear(position(out(), 10 + 1), {1, 1, 0}, 1e-5);
    // The parameters are multiplied by c and then combined: copy 2 turns (1, 0) by 180 degrees to
    // (-1, 0) and steps by 2, giving (1, 0). Applying the transform of copy 1 twice would give (0,
    // 1) instead.
    sop_test::expectNear(position(out(), 20 + 1), {1, 0, 0}, 1e-5);
}

TEST_F(CopyXformTest, ZeroScaleCollapsesPointsButKeepsNormals) {
    addAttribute(input(), AttributeOwner::Point, "N", Storage::Float, 3, geo::kTypeInfoNormal, {0, 0.6, 0.8});
    set("ncy", 3);
    set("scale", 0);
    setVec("p", 1, 2, 3);
    cook();
    // Point 17 is point 7 of copy 1; with a zero scale its offset from the pivot vanishes and only
    // the pivot remains.
    sop_test::expectNear(position(out(), 17), {1, 2, 3}, 1e-6);
    const double n[] = {value(AttributeOwner::Point, "N", 17, 0), value(AttributeOwner::Point, "N", 17, 1),
                        value(AttributeOwner::Point, "N", 17, 2)};
    // A zero scale has no inverse to carry normals through, yet the copied normal must keep unit
    // length and its direction: 0.36 + 0.64 = 1.
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5);
    EXPECT_NEAR(n[1], 0.6, 1e-5);
}

TEST_F(CopyXformTest, SourceGroups) {
    set("ncy", 3);
    // With type 1 the numbers pick primitives. Quads 0 and 1 share points 1 and 6, so each added
    // copy holds 2 primitives and 6 points, not 8.
    setString("sourcegroup", "0 1");
    set("sourcegrouptype", 1);
    cook();
    EXPECT_EQ(out().primitiveCount(), 4 + 2 * 2);
    EXPECT_EQ(out().pointCount(), 10 + 2 * 6);
    // Points 0, 1, 2, 5, 6, 7 in ascending order: quad 1 is (1, 2, 7, 6).
    EXPECT_EQ(primPoints(out(), 5), (std::vector<int64_t>{11, 12, 15, 14}));
    // Copy 2 starts at point 10 + 6 = 16. Quad 1 uses places 1, 2, 5 and 4 of the six chosen
    // points, hence 17, 18, 21, 20.
    EXPECT_EQ(primPoints(out(), 7), (std::vector<int64_t>{17, 18, 21, 20}));
    sop_test::expectNear(position(out(), 13), {0, 1, 0}, 0);

    // Points that do not hold a whole primitive come as loose points.
    setString("sourcegroup", "0 1 5");
    set("sourcegrouptype", 2);
    cook();
    EXPECT_EQ(out().primitiveCount(), 4);
    EXPECT_EQ(out().pointCount(), 10 + 2 * 3);
    // The chosen points are packed in ascending order, so point 12 is the third of 0, 1, 5, which
    // is input point 5 at (0, 1).
    sop_test::expectNear(position(out(), 12), {0, 1, 0}, 0);

    // Edge and vertex groups copy the whole input.
    input().edgeGroups.create("seam", false)->add(0, 1);
    input().addGroup(AttributeOwner::Vertex, "corner", false, false)->add(0);
    set("sourcegrouptype", 0);
    for (const char* pattern : {"seam", "corner"}) {
        setString("sourcegroup", pattern);
        cook();
        EXPECT_EQ(out().primitiveCount(), 12) << pattern;
        EXPECT_EQ(out().pointCount(), 30) << pattern;
    }

    setString("sourcegroup", "@bad");
    const std::string message = failure();
    EXPECT_NE(message.find("bad"), std::string::npos) << message;
    // The cook before this one gave 30 points. Finding 10 shows that the failed cook leaves the
    // input in the output, not the earlier result.
    EXPECT_EQ(out().pointCount(), 10);
}

TEST_F(CopyXformTest, InputsNotLaidOutInOrder) {
    // Two triangles whose vertex runs are swapped.
    geo::Detail& d = input();
    d.clear();
    d.setPointCount(4);
    d.setVertexAndPrimitiveCounts(6, 2);
    const int points[] = {1, 2, 3, 0, 1, 3};
    for (int v = 0; v < 6; ++v) {
        d.setVertexPoint(v, points[v]);
    }
    // Primitive 0 uses the second vertex run, points 0, 1, 3, and primitive 1 the first, points 1,
    // 2, 3.
    d.setPrimitive(0, 3, 3, true);
    d.setPrimitive(1, 0, 3, false);
    set("ncy", 3);
    cook();
    EXPECT_EQ(out().vertexCount(), 18);
    // Copies lay their vertices out in primitive order whatever the input does: primitive 2, the
    // copy of primitive 0, starts at 6, where an offset of the input's start would give 6 + 3 = 9.
    EXPECT_EQ(out().primitiveInfo(2).start, 6);
    EXPECT_EQ(primPoints(out(), 2), (std::vector<int64_t>{4, 5, 7}));
    EXPECT_EQ(primPoints(out(), 3), (std::vector<int64_t>{5, 6, 7}));
    EXPECT_TRUE(out().primitiveInfo(2).closed);
    EXPECT_FALSE(out().primitiveInfo(5).closed);

    // Vertices without a primitive: the copies hold points only.
    d.setVertexAndPrimitiveCounts(3, 0);
    cook();
    EXPECT_EQ(out().pointCount(), 12);
    // Only the three vertices of copy 0 remain, while the points still come three times.
    EXPECT_EQ(out().vertexCount(), 3);
}

TEST_F(CopyXformTest, CurvesTakeTheirSourceCurveData) {
    geo::Detail& d = input();
    d.clear();
    d.setPointCount(4);
    d.setVertexAndPrimitiveCounts(4, 1);
    for (int v = 0; v < 4; ++v) {
        d.setVertexPoint(v, v);
    }
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    d.setCurvePrimitive(0, 1, 0, 4, false, 3, knots, 7);
    set("ncy", 3);
    cook();
    for (int64_t q = 1; q < 3; ++q) {
        EXPECT_EQ(out().primitiveKind(q), 1) << q;
        EXPECT_EQ(out().primitiveOrder(q), 3) << q;
        EXPECT_EQ(out().primKnotCount.get(q, 0), 7) << q;
        // The value 1 occurs once in the knot vector, at index 3. A knot start that is off by one
        // would read 0 or 2 here.
        EXPECT_EQ(out().knots.get(out().primKnotStart.get(q, 0) + 3, 0), 1) << q;
    }
    // No key is kept for curves: the next cook writes the topology again.
    const int64_t vertexId = out().vertexPoint.dataId();
    setVec("t", 1, 0, 0);
    cook();
    EXPECT_NE(out().vertexPoint.dataId(), vertexId);
    EXPECT_EQ(out().primitiveKind(2), 1);
}

TEST_F(CopyXformTest, AttributesFollowTheirKind) {
    // The cases differ in type info and storage: float point values take the full transform,
    // normals and vectors turn without moving, and colors and integer values stay as they are even
    // when marked as points.
    addAttribute(input(), AttributeOwner::Point, "rest", Storage::Float, 3, geo::kTypeInfoPoint, {1, 2, 3});
    addAttribute(input(), AttributeOwner::Point, "Cd", Storage::Float, 3, geo::kTypeInfoColor, {1, 2, 3});
    addAttribute(input(), AttributeOwner::Point, "ipos", Storage::Int, 3, geo::kTypeInfoPoint, {1, 2, 3});
    addAttribute(input(), AttributeOwner::Vertex, "N", Storage::Double, 3, geo::kTypeInfoNormal, {1, 0, 0});
    addAttribute(input(), AttributeOwner::Primitive, "v", Storage::Float, 3, geo::kTypeInfoVector, {1, 0, 0});
    set("ncy", 3);
    setVec("t", 0, 0, 1);
    setVec("r", 0, 0, 90);
    cook();
    // Copy 2: a half turn about z, then up by 2.
    EXPECT_NEAR(value(AttributeOwner::Point, "rest", 25, 0), -1, 1e-5);
    EXPECT_NEAR(value(AttributeOwner::Point, "rest", 25, 1), -2, 1e-5);
    EXPECT_NEAR(value(AttributeOwner::Point, "rest", 25, 2), 5, 1e-5);
    EXPECT_EQ(value(AttributeOwner::Point, "Cd", 25, 0), 1);
    EXPECT_EQ(value(AttributeOwner::Point, "ipos", 25, 2), 3);
    // Vertex 16 is the first of copy 1, turned by 90 degrees from x to y. The tight tolerance
    // holds because this attribute is stored as double.
    EXPECT_NEAR(value(AttributeOwner::Vertex, "N", 16, 0), 0, 1e-12);
    EXPECT_NEAR(value(AttributeOwner::Vertex, "N", 16, 1), 1, 1e-12);
    EXPECT_NEAR(value(AttributeOwner::Primitive, "v", 9, 0), -1, 1e-6);
    EXPECT_NEAR(value(AttributeOwner::Primitive, "v", 3, 0), 1, 0);
}

TEST_F(CopyXformTest, GroupsAndEdgeGroups) {
    geo::Detail& d = input();
    geo::ElementGroup* loose = d.addGroup(AttributeOwner::Point, "pair", false, false);
    loose->add(0);
    loose->add(2);
    geo::ElementGroup* ordered = d.addGroup(AttributeOwner::Primitive, "ord", true, false);
    ordered->add(3);
    ordered->add(1);
    d.edgeGroups.create("seam", false)->add(0, 1);
    set("ncy", 3);
    cook();
    const geo::ElementGroup* pair = out().groupTables[0].find("pair");
    ASSERT_NE(pair, nullptr);
    for (int64_t p = 0; p < 30; ++p) {
        EXPECT_EQ(pair->contains(p), p % 10 == 0 || p % 10 == 2) << p;
    }
    const geo::ElementGroup* ord = out().groupTables[2].find("ord");
    ASSERT_NE(ord, nullptr);
    // Copy 0 keeps the input's order 3, 1, but members of the added copies are appended in
    // ascending order: 5, 7 and not 7, 5.
    EXPECT_EQ(std::vector<int64_t>(ord->order.begin(), ord->order.end()),
              (std::vector<int64_t>{3, 1, 5, 7, 9, 11}));
    const geo::EdgeGroup* seam = out().edgeGroups.find("seam");
    ASSERT_NE(seam, nullptr);
    std::vector<int64_t> edges;
    seam->forEachEdge([&](int64_t a, int64_t b) {
        edges.push_back(a);
        edges.push_back(b);
    });
    // Each copy of the edge joins points of its own copy: (0, 1) becomes (10, 11) and (20, 21).
    EXPECT_EQ(edges, (std::vector<int64_t>{0, 1, 10, 11, 20, 21}));

    // A point source group without point 1: the edge keeps no copies.
    setString("sourcegroup", "0 2");
    set("sourcegrouptype", 2);
    cook();
    edges.clear();
    out().edgeGroups.find("seam")->forEachEdge([&](int64_t a, int64_t b) {
        edges.push_back(a);
        edges.push_back(b);
    });
    EXPECT_EQ(edges, (std::vector<int64_t>{0, 1}));
}

TEST_F(CopyXformTest, CopiesAcrossPageBoundaries) {
    // 1500 loose points: the copies start inside pages 1 and 2.
    geo::Detail& d = input();
    d.clear();
    d.setPointCount(1500);
    geo::ElementGroup* even = d.addGroup(AttributeOwner::Point, "even", false, false);
    geo::Attribute* id = d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < 1500; ++p) {
        d.P()->setFromDouble(p, 0, static_cast<double>(p));
        // Each point stores its own number, so a value copied to the wrong place shows up below.
        id->setFromDouble(p, 0, static_cast<double>(p));
        if (p % 2 == 0) {
            even->add(p);
        }
    }
    set("ncy", 4);
    setVec("t", 0, 1, 0);
    cook();
    ASSERT_EQ(out().pointCount(), 6000);
    const geo::ElementGroup* g = out().groupTables[0].find("even");
    ASSERT_NE(g, nullptr);
    for (int64_t p = 0; p < 6000; ++p) {
        ASSERT_EQ(g->contains(p), p % 1500 % 2 == 0) << p;
        ASSERT_EQ(value(AttributeOwner::Point, "id", p), p % 1500) << p;
        // Integer division gives the copy number, which is also the height: point 3000 is the
        // first of copy 2 and lies at y = 2.
        ASSERT_EQ(position(out(), p).y, static_cast<float>(p / 1500)) << p;
    }
}

TEST_F(CopyXformTest, OutputGroups) {
    // This name is also one that the node generates. After the cook the group must hold just the
    // primitives of copy 1, without the input's member 0.
    input().addGroup(AttributeOwner::Primitive, "copyGroup1", false, false)->add(0);
    set("ncy", 3);
    set("newgroups", 1);
    cook();
    for (int c = 0; c < 3; ++c) {
        const std::string name = "copyGroup" + std::to_string(c);
        const geo::ElementGroup* g = out().groupTables[2].find(name);
        ASSERT_NE(g, nullptr) << name;
        for (int64_t q = 0; q < 12; ++q) {
            EXPECT_EQ(g->contains(q), q / 4 == c) << name << " " << q;
        }
    }
    // With a primitive source group copy 0 keeps only its members.
    setString("sourcegroup", "1");
    set("sourcegrouptype", 1);
    cook();
    const geo::ElementGroup* first = out().groupTables[2].find("copyGroup0");
    ASSERT_NE(first, nullptr);
    // Primitive 1 is the member in copy 0; primitive 4 is its copy in copy 1 and belongs to
    // copyGroup1.
    EXPECT_EQ(std::vector<bool>({first->contains(0), first->contains(1), first->contains(4)}),
              (std::vector<bool>{false, true, false}));

    for (const char* prefix : {"", "1x", "a b"}) {
        setString("newgroupprefix", prefix);
        cook();
        // Prefixes such as 1x or a b make no output groups and do not fail the cook. The one live
        // group left is the input's own copyGroup1.
        EXPECT_EQ(out().groupTables[2].live.size(), 1u) << prefix;
    }
}

TEST_F(CopyXformTest, CopyNumbers) {
    // The node writes its copy numbers under this same name, so the input's float attribute has to
    // be replaced by an integer one.
    addAttribute(input(), AttributeOwner::Primitive, "copynum", Storage::Float, 1, 0, {7});
    set("ncy", 3);
    set("docopyattrib", 1);
    cook();
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Primitive, "copynum");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->storage, Storage::Int);
    for (int64_t q = 0; q < 12; ++q) {
        EXPECT_EQ(a->getAsDouble(q, 0), q / 4) << q;
    }
    setString("sourcegroup", "0 1");
    set("sourcegrouptype", 1);
    cook();
    // Quads 2 and 3 are outside the source group and get -1; the two chosen quads get 0 in copy 0,
    // then 1 and 2 in the added copies.
    const double expected[] = {0, 0, -1, -1, 1, 1, 2, 2};
    for (int q = 0; q < 8; ++q) {
        EXPECT_EQ(value(AttributeOwner::Primitive, "copynum", q), expected[q]) << q;
    }
    for (const char* name : {"1copy", "copy num"}) {
        setString("copyattrib", name);
        EXPECT_EQ(failure(), "Invalid attribute name.") << name;
        // This failure leaves the copies in the output, 4 + 2 * 2 primitives, unlike the bad
        // source group, which leaves just the input.
        EXPECT_EQ(out().primitiveCount(), 8);
    }
    // No name: the input's float attribute stays as it was.
    setString("copyattrib", "");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "copynum")->storage, Storage::Float);
    EXPECT_EQ(value(AttributeOwner::Primitive, "copynum", 5), 7);
}

TEST_F(CopyXformTest, Failures) {
    set("ncy", 2147483647);
    EXPECT_EQ(failure(), "Too many elements.");
    EXPECT_EQ(out().pointCount(), 10);
    // 2^30 points three times: over the limit before anything is sized.
    input().clear();
    input().setPointCount(int64_t{1} << 30);
    set("ncy", 3);
    EXPECT_EQ(failure(), "Too many elements.");
    // The three copies would need 3 * 2^30 = 3221225472 points, more than a signed 32-bit integer
    // holds. The output is left with the input's own count.
    EXPECT_EQ(out().pointCount(), int64_t{1} << 30);
    buildStrip(input());
    set("ncy", 2);
    cook();
    set("pack", 1);
    EXPECT_EQ(failure(), "Pack and Instance is not supported: Zorvan has no packed primitives.");
    // Here the output holds both copies, 2 * 10 points, although the cook failed.
    EXPECT_EQ(out().pointCount(), 20);
    set("pack", 0);
    // Pack is switched off first, so the failure seen next can come only from the missing input
    // geometry.
    source.setHasGeometry(false);
    EXPECT_EQ(failure(), "Not enough sources specified.");
    EXPECT_EQ(out().pointCount(), 0);
}

TEST_F(CopyXformTest, ReusesTheTopologyWhileOnlyTheTransformChanges) {
    set("ncy", 4);
    cook();
    // The data ids serve as evidence of reuse: they stay equal as long as the topology arrays are
    // not written again.
    const int64_t vertexId = out().vertexPoint.dataId();
    const int64_t startId = out().primStart.dataId();
    // Releasing the buffers between cooks must not cost the node its reusable topology.
    node.releaseCookBuffers();
    setVec("t", 0, 3, 0);
    cook();
    EXPECT_EQ(out().vertexPoint.dataId(), vertexId);
    EXPECT_EQ(out().primStart.dataId(), startId);

    // A second node on the same source cooks from nothing with the same parameters. Its output is
    // the reference for what the reusing node has to produce.
    CopyXform fresh{2, TrackedString("copyxform2"), &strings, 0};
    ASSERT_TRUE(fresh.connect(0, &source, 0));
    setParm(fresh, "ncy", 0, 4);
    setParm(fresh, "t", 1, 3);
    ASSERT_NO_THROW(fresh.cook());
    expectSameGeometry(out(), *fresh.outputGeo(0));

    // A changed count rebuilds.
    set("ncy", 3);
    setParm(fresh, "ncy", 0, 3);
    cook();
    ASSERT_NO_THROW(fresh.cook());
    EXPECT_NE(out().vertexPoint.dataId(), vertexId);
    expectSameGeometry(out(), *fresh.outputGeo(0));

    // A write to the output's topology since the last cook rebuilds.
    node.output()->setVertexPoint(20, 0);
    cook();
    expectSameGeometry(out(), *fresh.outputGeo(0));

    // Geometry committed on the node and reverted again: same counts, other
    // topology; the next cook rebuilds.
    auto committed = std::make_shared<geo::Detail>(&strings);
    *committed = out();
    committed->setVertexPoint(20, 0);
    node.setGeometry() = committed;
    node.cookFromSetGeometry();
    // The committed geometry is dropped before the cook so that the node works from its input
    // again.
    node.setGeometry().reset();
    cook();
    expectSameGeometry(out(), *fresh.outputGeo(0));

    // A changed input topology rebuilds.
    input().setPrimitive(3, 12, 4, false);
    cook();
    ASSERT_NO_THROW(fresh.cook());
    expectSameGeometry(out(), *fresh.outputGeo(0));
    // Both nodes cooked again, so their agreement alone does not prove the edit arrived. Primitive
    // 11 is quad 3 of copy 2 and must now be open.
    EXPECT_FALSE(out().primitiveInfo(11).closed);
}

}  // namespace
}  // namespace zv
