/*
 * Checks a node that carries attributes from the geometry on input 1 onto a copy of the geometry
 * on input 0, matching elements by distance. The base fixture wires two source nodes to the node
 * under test; a test fills their details, sets parameters, cooks and compares the output with
 * values worked out by hand. Results are read from out(), which is separate from dst(), so a test
 * can change dst() or a parameter and cook again. Two derived fixtures add ready geometry: points
 * placed around a blend band, and matching quad strips for group patterns. The failure test builds
 * its own node for each case.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_test_geometry.h"
#include "nodes/params/type_codes.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/attributes/attrib_transfer.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::textOf;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;
using transfer_test::build;
using transfer_test::Prim;

// Input 0 ("to") receives and input 1 ("from") supplies. dst() and src() give the editable details
// behind those inputs, while out() is a read-only view of what the node produced.
class AttribTransferTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &to, 0));
        ASSERT_TRUE(node.connect(1, &from, 0));
    }

    geo::Detail& dst() { return *to.output(); }
    geo::Detail& src() { return *from.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v) { setParm(node, name, 0, v); }
    // A failing ASSERT returns from this helper alone, so the calling test still goes on to its
    // own checks after a failed cook.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    double pointValue(const char* name, int64_t p, int64_t k = 0) const {
        return valueOf(out(), AttributeOwner::Point, name, p, k);
    }

    // The list is padded with zeros, or cut, to the tuple size before its pointer is passed on, so
    // the callee can read one default per component even when the caller gave none.
    geo::Attribute* add(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage, int64_t size,
                        std::vector<double> defaults = {}) {
        defaults.resize(static_cast<size_t>(size), 0);
        return d.addAttribute(owner, name, storage, size, 0, defaults.data());
    }

    // The table is declared first because the three nodes below are built with its address.
    // Destruction runs in reverse order, so the node under test goes first and the table last.
    StringsTable strings;
    sop_test::SourceSop to{&strings, 8};
    sop_test::SourceSop from{&strings, 9};
    AttribTransfer node{1, TrackedString("attribtransfer1"), &strings, 0};
};

// The third destination point, at x = 50, is out of reach of all source elements, so it and the
// primitive on it show what unreached elements get when an attribute is new: the source
// attribute's defaults, 0.5 and -1.
TEST_F(AttribTransferTest, DefaultsTakeTheNearestPointAndPrimitive) {
    build(src(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    geo::Attribute* cd = add(src(), AttributeOwner::Point, "Cd", Storage::Float, 3, {0.5, 0.5, 0.5});
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 3; ++k) {
            cd->setFromDouble(p, k, 0.1 * p * (k + 1));
        }
    }
    geo::Attribute* pid = add(src(), AttributeOwner::Primitive, "pid", Storage::Int, 1, {-1});
    pid->setFromDouble(0, 0, 10);
    pid->setFromDouble(1, 0, 20);
    // "uv" and "dd" are present so that the test can show that vertex and detail attributes are
    // not transferred unless their toggles are set.
    add(src(), AttributeOwner::Vertex, "uv", Storage::Float, 2);
    add(src(), AttributeOwner::Detail, "dd", Storage::Float, 1);
    // Each destination primitive has a single vertex, so primitive n sits exactly at point n and
    // can be matched by the same distances.
    build(dst(), {{0.1, 0, 0}, {1, 1.1, 0}, {50, 0, 0}}, {{{0}}, {{1}}, {{2}}});
    cook();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(pointValue("Cd", 0, k), 0.0) << k;
        // Point 1 at (1, 1.1, 0) is nearest to source point 2 at (1, 1, 0), whose components are
        // 0.1 * 2 * (k + 1), that is 0.2, 0.4 and 0.6.
        EXPECT_FLOAT_EQ(pointValue("Cd", 1, k), 0.2 * (k + 1)) << k;
        EXPECT_FLOAT_EQ(pointValue("Cd", 2, k), 0.5) << k;
        // The positions stay the destination's own: x is still 0.1 and not the 0 of the matched
        // source point.
        EXPECT_FLOAT_EQ(pointValue("P", 0, k), k == 0 ? 0.1 : 0.0) << k;
    }
    EXPECT_EQ(valueOf(out(), AttributeOwner::Primitive, "pid", 0), 10);
    EXPECT_EQ(valueOf(out(), AttributeOwner::Primitive, "pid", 1), 20);
    EXPECT_EQ(valueOf(out(), AttributeOwner::Primitive, "pid", 2), -1);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "uv"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Detail, "dd"), nullptr);
    EXPECT_EQ(node.cookCount(), 1);
}

// Source point 0 at the origin and point 1 at x = 100; destination points
// at x = 1 (inside the threshold of 2), 3 (half way through the band of 2),
// 103 (the same from point 1) and 50 (out of reach).
class AttribTransferBandTest : public AttribTransferTest {
public:
    // The base SetUp has to be called explicitly, since this override replaces it and the node
    // would otherwise have no inputs. The defaults 7 and 5 differ from all the sample values, so
    // an unreached point can be told from a reached one.
    void SetUp() override {
        AttribTransferTest::SetUp();
        build(src(), {{0, 0, 0}, {100, 0, 0}}, {});
        build(dst(), {{1, 0, 0}, {3, 0, 0}, {103, 0, 0}, {50, 0, 0}}, {});
        geo::Attribute* f = add(src(), AttributeOwner::Point, "f", Storage::Double, 1, {7});
        f->setFromDouble(0, 0, 4);
        f->setFromDouble(1, 0, 6);
        geo::Attribute* i = add(src(), AttributeOwner::Point, "i", Storage::Int64, 1, {5});
        i->setFromDouble(0, 0, 3);
        i->setFromDouble(1, 0, -3);
        set("thresholddist", 2);
        set("blendwidth", 2);
        // The uniform kernel with bias 0.5 blends halves in the band.
        set("kernel", geo::attributes::kKernelUniform);
        set("uniformbias", 0.5);
    }
};

TEST_F(AttribTransferBandTest, WritingByStorageAndLayout) {
    struct Case {
        const char* what;
        // The destination's own "f" and "i" before the cook: none, the
        // source's layout holding 1 and 0, or another layout holding 9.
        int layout;
        std::array<double, 4> f;
        std::array<double, 4> i;
    };
    // For the same layout, the weight at x = 3 is one half: "f" becomes 0.5 * 4 + 0.5 * 1 = 2.5
    // and "i" becomes 0.5 * 3 + 0.5 * 0 = 1.5, stored as 2. At x = 103, "f" is 0.5 * 6 + 0.5 * 1 =
    // 3.5 and "i" is -1.5, stored as -2. The point at x = 50 keeps its own 1 and 0.
    const Case cases[] = {
        // New attributes: full values where reached, defaults elsewhere.
        {"new", 0, {4, 4, 6, 7}, {3, 3, -3, 5}},
        // Same layout: the band mixes halves; integers round halves away from zero.
        {"same layout", 1, {4, 2.5, 3.5, 1}, {3, 2, -2, 0}},
        {"other layout", 2, {4, 4, 6, 7}, {3, 3, -3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // dst() lives through all the rows, so attributes added for an earlier row have to go
        // before this row sets up its own.
        dst().attributes(AttributeOwner::Point).remove("f");
        dst().attributes(AttributeOwner::Point).remove("i");
        if (c.layout == 1) {
            add(dst(), AttributeOwner::Point, "f", Storage::Double, 1, {1});
            add(dst(), AttributeOwner::Point, "i", Storage::Int64, 1, {0});
        } else if (c.layout == 2) {
            // "f" differs from the source in storage and tuple size, "i" in storage alone. Either
            // difference is enough for the old 9s to be dropped, and the attribute then behaves
            // like a new one.
            add(dst(), AttributeOwner::Point, "f", Storage::Int, 2, {9, 9});
            add(dst(), AttributeOwner::Point, "i", Storage::Float, 1, {9});
        }
        cook();
        for (const char* name : {"f", "i"}) {
            const geo::Attribute* a = out().findAttribute(AttributeOwner::Point, name);
            ASSERT_NE(a, nullptr);
            // The result has the source's storage and tuple size in all three rows, even where the
            // destination held the name in another layout.
            EXPECT_EQ(a->storage, name[0] == 'f' ? Storage::Double : Storage::Int64) << name;
            EXPECT_EQ(a->tupleSize, 1);
        }
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(pointValue("f", p), c.f[p]) << p;
            EXPECT_EQ(pointValue("i", p), c.i[p]) << p;
        }
    }
    // Integers are never averaged: with two samples and no threshold "f" is
    // the mean and "i" the nearest value.
    set("maxsamplecount", 2);
    set("threshold", 0);
    cook();
    // Point 0 is 1 away from the sample 4 and 99 away from the sample 6, yet gets their plain mean
    // of 5, because the uniform kernel does not favour the nearer one.
    EXPECT_EQ(pointValue("f", 0), 5);
    EXPECT_EQ(pointValue("i", 0), 3);
    EXPECT_EQ(pointValue("i", 2), -3);
}

TEST_F(AttribTransferBandTest, PositionsMoveOnlyWithMatchP) {
    // Naming "P" in the list is not enough to move points: the first cook leaves point 1 at x = 3
    // until the separate toggle is set.
    setString(node, "pointattriblist", "P");
    cook();
    EXPECT_FLOAT_EQ(pointValue("P", 1, 0), 3);
    set("matchpattrib", 1);
    cook();
    EXPECT_FLOAT_EQ(pointValue("P", 0, 0), 0);
    // Half way back from the source point in the band.
    EXPECT_FLOAT_EQ(pointValue("P", 1, 0), 1.5);
    // Point 2 starts at 103 and its source point is at 100, so half way is 101.5. Point 3 has no
    // source in reach and stays at 50.
    EXPECT_FLOAT_EQ(pointValue("P", 2, 0), 101.5);
    EXPECT_FLOAT_EQ(pointValue("P", 3, 0), 50);
    // The list names "P" alone, so "f" is left out although the source has it.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "f"), nullptr);
}

TEST_F(AttribTransferTest, StringsKeepTheirReferences) {
    build(src(), {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{{0, 1, 2}}});
    geo::Attribute* name = add(src(), AttributeOwner::Point, "name", Storage::String, 1);
    // addString gives a handle that is stored like a number. Only the first entry spells out
    // std::pair, because the element type of the list is deduced from it and the other entries
    // convert.
    for (const auto& [p, text] : {std::pair{0, "alpha"}, {1, "beta"}, {2, "gamma"}}) {
        name->setFromDouble(p, 0, name->addString(text));
    }
    geo::Attribute* tag = add(src(), AttributeOwner::Vertex, "tag", Storage::String, 1);
    for (const auto& [v, text] : {std::pair{0, "a"}, {1, "b"}, {2, "c"}}) {
        tag->setFromDouble(v, 0, tag->addString(text));
    }
    // In the source triangle, (3.5, 0.2) has weights 0.075, 0.875 and 0.05, which gives "b", and
    // (0.2, 0.1) has 0.925, 0.05 and 0.025, which gives "a".
    build(dst(), {{3.5, 0.2, 0}, {0.2, 0.1, 0}, {1, 1, 0}}, {{{0, 1, 2}}});
    set("vertexattribs", 1);
    cook();
    // The source's strings leave the table with it; the output keeps its own.
    src().clear();
    EXPECT_EQ(textOf(out(), AttributeOwner::Point, "name", 0), "beta");
    EXPECT_EQ(textOf(out(), AttributeOwner::Point, "name", 1), "alpha");
    // Vertices take the vertex of the largest weight: (1, 1) weighs (0.5, 0.25, 0.25).
    EXPECT_EQ(textOf(out(), AttributeOwner::Vertex, "tag", 0), "b");
    EXPECT_EQ(textOf(out(), AttributeOwner::Vertex, "tag", 1), "a");
    EXPECT_EQ(textOf(out(), AttributeOwner::Vertex, "tag", 2), "a");
}

TEST_F(AttribTransferTest, VerticesInterpolateOnTheClosestPrimitive) {
    build(src(), {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{{0, 1, 2}}});
    // Vertex 0 keeps (0, 0), vertex 1 gets (1, 0) and vertex 2 gets (0, 1), so on this triangle
    // the interpolated uv is simply the position divided by 2.
    geo::Attribute* uv = add(src(), AttributeOwner::Vertex, "uv", Storage::Float, 2);
    uv->setFromDouble(1, 0, 1);
    uv->setFromDouble(2, 1, 1);
    // The first point lies 1 above the triangle and projects to (0.5, 0.5), which gives uv 0.25,
    // 0.25. The second lies outside, and its closest point is (1, 1) on the slanted edge, which
    // gives 0.5, 0.5.
    build(dst(), {{0.5, 0.5, 1}, {2, 2, 0}, {30, 0, 0}}, {{{0, 1, 2}}});
    geo::Attribute* own = add(dst(), AttributeOwner::Vertex, "uv", Storage::Float, 2, {9, 9});
    set("vertexattribs", 1);
    set("pointattribs", 0);
    cook();
    const auto uvOf = [&](int64_t v, int k) {
        return valueOf(out(), AttributeOwner::Vertex, "uv", v, k);
    };
    EXPECT_FLOAT_EQ(uvOf(0, 0), 0.25);
    EXPECT_FLOAT_EQ(uvOf(0, 1), 0.25);
    EXPECT_FLOAT_EQ(uvOf(1, 0), 0.5);
    EXPECT_FLOAT_EQ(uvOf(1, 1), 0.5);
    // Beyond the threshold the old values stay.
    EXPECT_EQ(uvOf(2, 0), 9);
    // The input's own attribute still holds 9 where the output has 0.25, so the cook wrote to a
    // copy and left input 0 alone.
    EXPECT_EQ(own->getAsDouble(0, 0), 9);
}

// When a transfer creates a point attribute, a vertex attribute of the same name leaves the
// output, and the other way round. "N" covers one direction and "w" the other.
TEST_F(AttribTransferTest, PointAndVertexNamesReplaceEachOther) {
    build(src(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    add(src(), AttributeOwner::Point, "N", Storage::Float, 3, {0, 0, 1});
    add(src(), AttributeOwner::Vertex, "w", Storage::Float, 1, {2});
    add(src(), AttributeOwner::Vertex, "P", Storage::Float, 3);
    build(dst(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    add(dst(), AttributeOwner::Vertex, "N", Storage::Float, 3);
    add(dst(), AttributeOwner::Point, "w", Storage::Float, 1);
    set("vertexattribs", 1);
    cook();
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "w"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "w"), nullptr);
    // A vertex "P" never removes the points' "P".
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "P"), nullptr);
    EXPECT_FLOAT_EQ(pointValue("P", 1, 0), 1);

    // A point "N" of the source's layout already there: the vertex "N" stays.
    add(dst(), AttributeOwner::Point, "N", Storage::Float, 3);
    // dst() still has its vertex "N", because the first cook removed it from the output alone.
    // This time the point "N" is not newly made, so nothing is removed.
    cook();
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
}

TEST_F(AttribTransferTest, DetailAttributesAreCopiedWhateverTheReach) {
    build(src(), {{0, 0, 0}}, {});
    geo::Attribute* dd = add(src(), AttributeOwner::Detail, "dd", Storage::Double, 2);
    dd->setFromDouble(0, 0, 1.5);
    dd->setFromDouble(0, 1, -2);
    geo::Attribute* ds = add(src(), AttributeOwner::Detail, "ds", Storage::String, 1);
    ds->setFromDouble(0, 0, ds->addString("text"));
    build(dst(), {{500, 0, 0}}, {});
    set("detailattribs", 1);
    // "d*" matches both detail attributes and "^ds" takes the string one out again.
    setString(node, "detailattriblist", "d* ^ds");
    // With group type 1 the pattern counts points, and "^0" excludes the one point there is.
    // Together with the distance of 500 this leaves no element to receive, yet the detail values
    // still arrive.
    setString(node, "dstgroups", "^0");
    set("dstgrouptype", 1);
    cook();
    EXPECT_EQ(valueOf(out(), AttributeOwner::Detail, "dd", 0, 0), 1.5);
    EXPECT_EQ(valueOf(out(), AttributeOwner::Detail, "dd", 0, 1), -2);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Detail, "ds"), nullptr);
    setString(node, "detailattriblist", "");
    cook();
    EXPECT_EQ(textOf(out(), AttributeOwner::Detail, "ds", 0), "text");
}

// A strip of three quads over points 0..7 (x = 0..3 at y = 0 and 1), with
// the point attribute "a" = point number + 1 and the primitive attribute
// "q" = primitive number + 1 on both sides.
class AttribTransferGroupTest : public AttribTransferTest {
public:
    void SetUp() override {
        AttribTransferTest::SetUp();
        for (geo::Detail* d : {&src(), &dst()}) {
            build(*d,
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
                  {{{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}});
        }
        // The source alone gets "a" and "q", with values starting at 1, so a 0 read back from the
        // output marks an element that received nothing.
        geo::Attribute* a = add(src(), AttributeOwner::Point, "a", Storage::Float, 1);
        for (int p = 0; p < 8; ++p) {
            a->setFromDouble(p, 0, p + 1);
        }
        geo::Attribute* q = add(src(), AttributeOwner::Primitive, "q", Storage::Float, 1);
        for (int p = 0; p < 3; ++p) {
            q->setFromDouble(p, 0, p + 1);
        }
    }
    // Collects component 0 of the first n elements from the node's output, so a whole attribute
    // can be compared in one expectation.
    std::vector<double> column(AttributeOwner owner, const char* name, int n) const {
        std::vector<double> v;
        for (int e = 0; e < n; ++e) {
            v.push_back(valueOf(out(), owner, name, e));
        }
        return v;
    }
};

TEST_F(AttribTransferGroupTest, PointAndPrimitivePatterns) {
    // Only source point 3 is a sample; primitive 2 alone touches it.
    setString(node, "srcgroups", "3");
    set("srcgrouptype", 1);
    cook();
    // Source point 3 carries 4 and primitive 2 carries 3. With no other sample left, all
    // destination elements take these values, even point 4 at the far corner of the strip.
    EXPECT_EQ(column(AttributeOwner::Point, "a", 8), std::vector<double>(8, 4));
    EXPECT_EQ(column(AttributeOwner::Primitive, "q", 3), std::vector<double>(3, 3));

    // Destination primitive 1 receives, with its points.
    setString(node, "srcgroups", "");
    setString(node, "dstgroups", "1");
    set("dstgrouptype", 0);
    cook();
    // Primitive 1 uses points 1, 2, 6 and 5. They coincide with source points of the same numbers
    // and so take 2, 3, 7 and 6, while the others stay at 0.
    EXPECT_EQ(column(AttributeOwner::Point, "a", 8), (std::vector<double>{0, 2, 3, 0, 0, 6, 7, 0}));
    EXPECT_EQ(column(AttributeOwner::Primitive, "q", 3), (std::vector<double>{0, 2, 0}));

    // Destination point 0: primitive 0 touches it.
    setString(node, "dstgroups", "0");
    set("dstgrouptype", 1);
    cook();
    EXPECT_EQ(column(AttributeOwner::Point, "a", 8), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(column(AttributeOwner::Primitive, "q", 3), (std::vector<double>{1, 0, 0}));

    // Every toggle off: a plain copy of input 0.
    set("pointattribs", 0);
    set("primitiveattribs", 0);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "a"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "q"), nullptr);
    EXPECT_EQ(out().pointCount(), 8);
}

TEST_F(AttribTransferGroupTest, FailuresLeaveInputZerosCopy) {
    struct Case {
        const char* what;
        const char* srcGroups;
        const char* dstGroups;
        int input;  // -1 none unconnected, 0 or 1 unconnected, 2 input 1 without geometry
        const char* message;
        int64_t points;
    };
    const Case cases[] = {
        {"source pattern", "@a>1", "", -1, "Unsupported group pattern: @a>1", 8},
        {"destination pattern", "", "1-x", -1, "Unsupported group pattern: 1-x", 8},
        {"no input 1", "", "", 1, "Not enough sources specified.", 8},
        {"input 1 without geometry", "", "", 2, "Not enough sources specified.", 8},
        {"no input 0", "", "", 0, "Not enough sources specified.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttribTransfer fresh(2, TrackedString("attribtransfer2"), &strings, 0);
        if (c.input != 0) {
            ASSERT_TRUE(fresh.connect(0, &to, 0));
        }
        if (c.input != 1) {
            ASSERT_TRUE(fresh.connect(1, &from, 0));
        }
        // The "from" node belongs to the fixture and is shared by the rows, so its flag is set on
        // each pass and restored after the loop.
        from.setHasGeometry(c.input != 2);
        setString(fresh, "srcgroups", c.srcGroups);
        setString(fresh, "dstgroups", c.dstGroups);
        EXPECT_EQ(cookFailure(fresh), c.message);
        // The output is read although the cook failed: a detail must still be there, with input
        // 0's 8 points, or with none when input 0 is unconnected. "a" exists on the source alone,
        // so finding it would mean that part of a transfer got through.
        EXPECT_EQ(fresh.outputGeo(0)->pointCount(), c.points);
        EXPECT_EQ(fresh.outputGeo(0)->findAttribute(AttributeOwner::Point, "a"), nullptr);
        // Failed cooks are not counted, unlike the successful one in the first test.
        EXPECT_EQ(fresh.cookCount(), 0);
        fresh.releaseCookBuffers();
    }
    from.setHasGeometry(true);
}

}  // namespace
}  // namespace zv
