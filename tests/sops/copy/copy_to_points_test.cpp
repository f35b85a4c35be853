/*
 * Checks the operator that copies source geometry onto target points: topology, selections, piece
 * matching, transforms, attribute and group rules, failures and buffers. The fixture connects two
 * writable inputs to one node; a test fills src() and tgt(), sets parameters, cooks and reads
 * out(). Free helpers turn plain lists of numbers into geometry, attributes and groups. Inputs and
 * parameters last through a whole test, so a later section starts from what the earlier ones left
 * behind. The last test does without the fixture and drives the node as a private one with
 * internal sources.
 */
#include "sops/copy/copy_to_points.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "nodes/internal_source.h"
#include "nodes/params/parm.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::kTypeInfoColor;
using geo::kTypeInfoMatrix;
using geo::kTypeInfoNormal;
using geo::kTypeInfoPoint;
using geo::kTypeInfoQuaternion;
using geo::kTypeInfoVector;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using Vec = std::array<double, 3>;

// Loose points at the given positions.
void buildPoints(geo::Detail& d, const std::vector<Vec>& points) {
    // Clearing first lets a test refill the same detail midway. Attributes go with it, so they
    // have to be set after the points, and the orientation test relies on this to lose its target
    // normals.
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
}

// Points plus one primitive per list of point numbers.
void buildPolys(geo::Detail& d, const std::vector<Vec>& points, const std::vector<std::vector<int>>& polys,
                bool closed = true) {
    buildPoints(d, points);
    // The vertex total is summed first because vertices and primitives are sized in one call. Two
    // triangles give 6 vertices and 2 primitives.
    int64_t vertices = 0;
    for (const auto& poly : polys) {
        vertices += static_cast<int64_t>(poly.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polys.size()));
    int64_t v = 0;
    for (size_t q = 0; q < polys.size(); ++q) {
        // Here v is still the primitive's first vertex; the loop below moves it on by the
        // primitive's size, so two triangles start at 0 and 3.
        d.setPrimitive(static_cast<int64_t>(q), v, static_cast<int32_t>(polys[q].size()), closed);
        for (const int p : polys[q]) {
            d.setVertexPoint(v++, p);
        }
    }
}

// Each row of values is one element and must hold at least size numbers, as the inner loop does
// not check its length. Elements past the last row are not written, so the geometry may have more
// elements than there are rows.
geo::Attribute* setValues(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage,
                          int64_t size, int32_t typeInfo, const std::vector<std::vector<double>>& values) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, size, typeInfo, nullptr);
    for (size_t e = 0; e < values.size(); ++e) {
        for (int64_t c = 0; c < size; ++c) {
            a->setFromDouble(static_cast<int64_t>(e), c, values[e][static_cast<size_t>(c)]);
        }
    }
    return a;
}

void setStrings(geo::Detail& d, AttributeOwner owner, const char* name,
                const std::vector<std::string>& values) {
    geo::Attribute* a = d.addAttribute(owner, name, Storage::String, 1, 0, nullptr);
    for (size_t e = 0; e < values.size(); ++e) {
        // A string attribute stores one int per element, so the text goes to addString and the
        // number it returns is written as the value. Writing through std::get needs the attribute
        // to hold int pages, and would throw otherwise.
        std::get<geo::PageAttribute<int>>(a->values).set(static_cast<int64_t>(e), 0, a->addString(values[e]));
    }
}

// A missing attribute records a failure with its name and gives NaN. NaN equals nothing, so the
// caller's own comparison fails as well, and the test goes on without a null access.
double value(const geo::Detail& d, AttributeOwner owner, const char* name, int64_t e, int64_t c = 0) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    EXPECT_NE(a, nullptr) << name;
    return a ? a->getAsDouble(e, c) : NAN;
}

void addToGroup(geo::Detail& d, AttributeOwner owner, const char* name, const std::vector<int>& members) {
    geo::ElementGroup* g = d.addGroup(owner, name, false, false);
    // ASSERT leaves just this helper, so after a failure here the calling test still runs on.
    ASSERT_NE(g, nullptr);
    for (const int m : members) {
        g->add(m);
    }
}

std::vector<int64_t> members(const geo::Detail& d, AttributeOwner owner, const char* name) {
    const geo::ElementGroup* g = d.groupTables[static_cast<size_t>(owner)].find(name);
    std::vector<int64_t> out;
    if (!g) {
        // The single -1 tells a missing group from one that exists without members, which gives an
        // empty list.
        return {-1};
    }
    g->bits.forEachSetBit(0, g->bits.size(), [&](int64_t i) { out.push_back(i); });
    return out;
}

// Sets the instance count of "targetattribs" through the parameter list.
void setRuleCount(NodeBase& node, int count) {
    params::ParmsList& list = node.parms();
    int32_t index = 0;
    // The count is set by position in the list, so the name has to be turned into an index first.
    // The walk has no other end than the name, so the node must have a parameter called
    // "targetattribs".
    while (list.parmAt(index)->name != "targetattribs") {
        ++index;
    }
    ASSERT_TRUE(list.setInstanceCount(index, count));
}

// Points 1 and 2 lie one unit along X and Y. Their output positions therefore show directly where
// a copy's transform sends these two axes.
const std::vector<Vec> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Owns both inputs and the node under test. The node is the last member, so it is destroyed before
// the sources it is connected to and the strings table it points at.
class CopyToPointsTest : public testing::Test {
public:
    // Input 0 is the geometry to copy and input 1 the points it goes onto. The derived fixture
    // runs this again for each of its cases, so connecting an input that is already connected must
    // succeed.
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(node.connect(1, &target, 0));
    }

    geo::Detail& src() { return *source.output(); }
    geo::Detail& tgt() { return *target.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    void set(const char* name, double v) { sop_test::setParm(node, name, 0, v); }
    void setText(const char* name, const char* text) {
        params::Parm* parm = node.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(text));
    }
    // A rule instance filled in; instances are added as needed.
    void rule(int i, int applyTo, int method, const char* pattern) {
        // Rules count from 1, and the parameters of rule i exist only once the count reaches i, so
        // the list grows before they are looked up. It never shrinks here: rewriting rule 1 leaves
        // the later rules in force.
        if (node.findParm("targetattribs")->evalNumeric(0) < i) {
            setRuleCount(node, i);
        }
        set(params::instanceName("applyto#", i).c_str(), applyTo);
        set(params::instanceName("applymethod#", i).c_str(), method);
        setText(params::instanceName("applyattribs#", i).c_str(), pattern);
    }

    // The comparison prints the error text if the cook fails, but ASSERT returns from this
    // function alone, so the test's next lines still run. Tests that expect an error compare
    // failure() instead.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    std::string failure() { return cookFailure(node); }

    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    sop_test::SourceSop target{&strings, 8};
    CopyToPoints node{1, TrackedString("copytopoints1"), &strings, 0};
};

TEST_F(CopyToPointsTest, TwoTrianglesOnTwoPoints) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    buildPoints(tgt(), {{0, 0, 0}, {10, 0, 0}});
    cook();
    ASSERT_EQ(out().pointCount(), 6);
    ASSERT_EQ(out().vertexCount(), 6);
    ASSERT_EQ(out().primitiveCount(), 2);
    // Copies share no points: vertex 4 is vertex 1 of the second copy and refers to point 1 + 3 =
    // 4.
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(out().vertexPoint.get(v, 0), v);
    }
    EXPECT_EQ(out().primitiveInfo(1).start, 3);
    EXPECT_EQ(out().primitiveInfo(1).vertexCount, 3);
    EXPECT_TRUE(out().primitiveInfo(1).closed);
    // Point 4 is source point 1 in the copy on target 1, hence (1, 0, 0) + (10, 0, 0).
    EXPECT_EQ(position(out(), 4), (math::Vec3<float>{11, 0, 0}));
    EXPECT_EQ(position(out(), 2), (math::Vec3<float>{0, 1, 0}));
}

TEST_F(CopyToPointsTest, OpenPolylinesStayOpen) {
    buildPolys(src(), kTriangle, {{0, 1, 2}}, false);
    buildPoints(tgt(), {{0, 0, 0}, {0, 0, 5}});
    cook();
    ASSERT_EQ(out().primitiveCount(), 2);
    EXPECT_FALSE(out().primitiveInfo(0).closed);
    EXPECT_FALSE(out().primitiveInfo(1).closed);
}

TEST_F(CopyToPointsTest, CurvesKeepTheirKindAndKnots) {
    buildPolys(src(), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, {{0, 1, 2, 3}}, false);
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    // Turns the open polyline into a curve of kind 1 and order 3 over the same four vertices. Four
    // vertices plus the order give the seven knots.
    src().setCurvePrimitive(0, 1, 0, 4, false, 3, knots, 7);
    buildPoints(tgt(), {{0, 0, 0}, {0, 5, 0}});
    cook();
    ASSERT_EQ(out().primitiveCount(), 2);
    EXPECT_EQ(out().primitiveKind(1), 1);
    EXPECT_EQ(out().primitiveOrder(1), 3);
    EXPECT_EQ(out().knots.size(), 14);
    // The second copy's knots begin at index 7, so index 10 is its fourth knot, which is 1 in the
    // source.
    EXPECT_EQ(out().knots.get(10, 0), 1);
    EXPECT_EQ(out().primitiveInfo(1).start, 4);
}

// Point pieces: copy 1 gets the free point 3 alone, without primitives.
TEST_F(CopyToPointsTest, WalkSkipsCopiesWithoutPrimitives) {
    buildPolys(src(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    setStrings(src(), AttributeOwner::Point, "name", {"a", "a", "a", "b"});
    buildPoints(tgt(), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    // The copies take 3, 1 and 3 points. "idattrib" is left at its default, and the expected
    // counts hold because that default matches by "name".
    setStrings(tgt(), AttributeOwner::Point, "name", {"a", "b", "a"});
    set("useidattrib", 1);
    cook();
    ASSERT_EQ(out().pointCount(), 7);
    ASSERT_EQ(out().primitiveCount(), 2);
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2}));
    // The second primitive belongs to the third copy, whose points start at 3 + 1 = 4. Its
    // vertices still start at 3, as the copy between them adds a point but no vertices.
    EXPECT_EQ(primPoints(out(), 1), (std::vector<int64_t>{4, 5, 6}));
    EXPECT_EQ(out().primitiveInfo(1).start, 3);
    EXPECT_EQ(position(out(), 3), (math::Vec3<float>{15, 5, 5}));
    EXPECT_EQ(position(out(), 5), (math::Vec3<float>{21, 0, 0}));
}

// A strip of two triangles over points 0..3 and a free point 4.
void buildStrip(geo::Detail& d) {
    buildPolys(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {3, 3, 0}}, {{0, 1, 2}, {1, 3, 2}});
}

TEST_F(CopyToPointsTest, SourceSelections) {
    buildStrip(src());
    buildPoints(tgt(), {{0, 0, 0}});
    struct Case {
        const char* pattern;
        int type;
        int64_t points, prims;
    };
    // Type 0 leaves the kind of element to be guessed from the pattern, while 2 reads the numbers
    // as points. In the last row point 3 is not selected, so primitive 1, which uses it, is left
    // out.
    const Case cases[] = {
        {"   ", 0, 5, 2},      // blank: everything
        {"p0-1", 0, 5, 2},     // a guessed edge pattern: everything
        {"1", 0, 3, 1},        // primitive 1 and its points
        {"0 1 2 4", 2, 4, 1},  // primitive 0 whole, point 4 free
    };
    for (const Case& c : cases) {
        setText("sourcegroup", c.pattern);
        set("sourcegrouptype", c.type);
        cook();
        EXPECT_EQ(out().pointCount(), c.points) << c.pattern;
        EXPECT_EQ(out().primitiveCount(), c.prims) << c.pattern;
    }
    // The same selection again, now for its numbering: source point 4 becomes output point 3,
    // since the unselected point leaves no gap.
    setText("sourcegroup", "0 1 2 4");
    set("sourcegrouptype", 2);
    cook();
    EXPECT_EQ(position(out(), 3), (math::Vec3<float>{3, 3, 0}));
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(CopyToPointsTest, OrderedTargetsAndNone) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    std::vector<Vec> points;
    // Target i lies at x = 10 * i, so the x of a copy's first point names the target it sits on.
    for (int i = 0; i < 10; ++i) {
        points.push_back({static_cast<double>(10 * i), 0, 0});
    }
    buildPoints(tgt(), points);
    // The typed order decides the order of the copies, not the point numbers. With three points
    // per copy, output points 0, 3 and 6 open the copies on targets 5, 2 and 9.
    setText("targetgroup", "5 2 9");
    cook();
    ASSERT_EQ(out().pointCount(), 9);
    EXPECT_EQ(position(out(), 0).x, 50);
    EXPECT_EQ(position(out(), 3).x, 20);
    EXPECT_EQ(position(out(), 6).x, 90);

    // Without targets the output has no elements, yet it must still declare the source's
    // attributes, so that what follows finds "id" whatever the count.
    setValues(src(), AttributeOwner::Primitive, "id", Storage::Int, 1, 0, {{4}});
    buildPoints(tgt(), {});
    setText("targetgroup", "");
    cook();
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_EQ(out().primitiveCount(), 0);
    EXPECT_NE(out().findAttribute(AttributeOwner::Primitive, "id"), nullptr);
}

// A source selection of nothing makes copies of nothing: no elements, the
// attributes of a cook without targets, and a bad target pattern still
// fails.
TEST_F(CopyToPointsTest, CopiesOfNothing) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    setValues(src(), AttributeOwner::Primitive, "id", Storage::Int, 1, 0, {{4}});
    buildPoints(tgt(), {{1, 0, 0}, {2, 0, 0}});
    set("sourcegrouptype", 1);
    // The source has primitive 0 alone, so this valid pattern selects nothing.
    setText("sourcegroup", "5");
    cook();
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_EQ(out().vertexCount(), 0);
    EXPECT_EQ(out().primitiveCount(), 0);
    EXPECT_NE(out().findAttribute(AttributeOwner::Primitive, "id"), nullptr);
    // The target pattern must be read even though there is nothing to copy, or the mistake would
    // stay unseen until the source selection changes.
    setText("targetgroup", "@bad");
    EXPECT_EQ(failure(), "Unsupported group pattern: @bad");
    // The node has to recover from the failure: target 1 lies at x = 2, and its copy is the whole
    // output.
    setText("targetgroup", "1");
    setText("sourcegroup", "0");
    cook();
    EXPECT_EQ(out().pointCount(), 3);
    EXPECT_EQ(position(out(), 0).x, 2);
}

// Source: four triangles over separate points; target: four points.
class CopyToPointsPieces : public CopyToPointsTest {
public:
    void SetUp() override {
        CopyToPointsTest::SetUp();
        std::vector<Vec> points;
        std::vector<std::vector<int>> polys;
        // Triangle q lies at x = q and target t at y = 10 * t, so an output position tells both
        // which triangle was copied and onto which target.
        for (int q = 0; q < 4; ++q) {
            points.push_back({static_cast<double>(q), 0, 0});
            points.push_back({static_cast<double>(q), 1, 0});
            points.push_back({static_cast<double>(q), 0, 1});
            polys.push_back({3 * q, 3 * q + 1, 3 * q + 2});
        }
        buildPolys(src(), points, polys);
        buildPoints(tgt(), {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {0, 30, 0}});
        set("useidattrib", 1);
    }
};

TEST_F(CopyToPointsPieces, ByAttribute) {
    struct Case {
        const char* what;
        void (*build)(geo::Detail& src, geo::Detail& tgt);
        int64_t points, prims;
        // The x of the first output point of each copy (its source triangle).
        std::vector<float> firstX;
    };
    // Targets without a matching piece add no points, so firstX lists just the copies that have
    // some. In the first case target 0 gets triangle 1, target 1 gets triangles 0 and 2, target 2
    // gets nothing and target 3 gets triangle 3: 4 primitives and 12 points.
    const Case cases[] = {
        {"strings on primitives",
         [](geo::Detail& s, geo::Detail& t) {
             setStrings(s, AttributeOwner::Primitive, "name", {"a", "b", "a", "c"});
             setStrings(t, AttributeOwner::Point, "name", {"b", "a", "x", "c"});
         },
         12,
         4,
         {1, 0, 3}},
        {"strings on points",
         [](geo::Detail& s, geo::Detail& t) {
             setStrings(s, AttributeOwner::Point, "name",
                        {"a", "a", "a", "b", "b", "b", "c", "c", "c", "d", "d", "d"});
             setStrings(t, AttributeOwner::Point, "name", {"d", "a", "a", "q"});
         },
         9,
         3,
         {3, 0, 0}},
        {"integers as primitive numbers",
         [](geo::Detail&, geo::Detail& t) {
             // The source has no "name" here, so the integers select primitives by number. Numbers
             // 7 and -1 are out of range and give empty copies instead of an error.
             setValues(t, AttributeOwner::Point, "name", Storage::Int, 1, 0, {{3}, {0}, {7}, {-1}});
         },
         6,
         2,
         {3, 0}},
        {"float ignored",
         [](geo::Detail&, geo::Detail& t) {
             // A float cannot name a piece, so matching falls away and each target gets the whole
             // source: 4 * 4 triangles and 4 * 12 points.
             setValues(t, AttributeOwner::Point, "name", Storage::Float, 1, 0, {{3}, {0}, {7}, {-1}});
         },
         48,
         16,
         {0, 0, 0, 0}},
        {"a primitive split between point pieces",
         [](geo::Detail& s, geo::Detail& t) {
             // Triangle 0 has points in pieces 1 and 2, so neither copy holds it whole and it is
             // dropped, while its points are kept. The copies have 2 + 4 + 3 + 3 = 12 points. The
             // Int and Int64 ids must still match.
             setValues(s, AttributeOwner::Point, "name", Storage::Int, 1, 0,
                       {{1}, {1}, {2}, {2}, {2}, {2}, {3}, {3}, {3}, {4}, {4}, {4}});
             setValues(t, AttributeOwner::Point, "name", Storage::Int64, 1, 0, {{1}, {2}, {3}, {4}});
         },
         12,
         3,
         {0, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        // Rebuilds both inputs, which drops the attributes that the previous case added.
        SetUp();
        c.build(src(), tgt());
        cook();
        EXPECT_EQ(out().pointCount(), c.points) << c.what;
        EXPECT_EQ(out().primitiveCount(), c.prims) << c.what;
        // Every copy's first point: sorted source point order puts the
        // triangle's first point first.
        int64_t p = 0;
        for (size_t k = 0; k < c.firstX.size() && p < out().pointCount(); ++k) {
            EXPECT_EQ(position(out(), p).x, c.firstX[k]) << c.what << " copy " << k;
            // Within a copy y exceeds the target's by at most 1, so the whole tens name the
            // target: 11 / 10 is 1. The run of points with the same number is one copy, and p then
            // steps past it.
            const int64_t y = static_cast<int64_t>(position(out(), p).y) / 10;
            int64_t n = 0;
            while (p + n < out().pointCount() && static_cast<int64_t>(position(out(), p + n).y) / 10 == y) {
                ++n;
            }
            p += n;
        }
    }
}

// Target transform attributes and implicit normals.
TEST_F(CopyToPointsTest, Orientation) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    buildPoints(tgt(), {{5, 0, 0}});
    setValues(tgt(), AttributeOwner::Point, "N", Storage::Float, 3, kTypeInfoNormal, {{1, 0, 0}});
    cook();
    // +Z turns to +X, +X to -Z.
    sop_test::expectNear(position(out(), 1), {5, 0, -1}, 1e-6, "N");
    set("transform", 0);
    // With the transform off the target's position still counts and its normal does not: (1, 0, 0)
    // + (5, 0, 0).
    cook();
    sop_test::expectNear(position(out(), 1), {6, 0, 0}, 1e-6, "transform off");
    set("transform", 1);

    // No attributes: normals of the target's polygon (in the XZ plane).
    buildPolys(tgt(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
    // Copy 0 sits at the origin, so its points show the turn alone. The expected direction is the
    // opposite of the right-hand cross product of the polygon's first two edges, which would be
    // +Y.
    cook();
    // The polygon's normal is -Y: +Z turns to -Y and +Y to +Z.
    sop_test::expectNear(position(out(), 2), {0, 0, 1}, 1e-6, "implicit");
    set("useimplicitn", 0);
    // With neither a stored nor a computed normal the copy is not turned, so +Y stays where it is.
    cook();
    sop_test::expectNear(position(out(), 2), {0, 1, 0}, 1e-6, "implicit off");
    set("useimplicitn", 1);
    // The option is on again, but loose points have no polygon to take a normal from, so the copy
    // must stay unturned.
    buildPoints(tgt(), {{0, 0, 0}});
    cook();
    sop_test::expectNear(position(out(), 2), {0, 1, 0}, 1e-6, "no target primitives");
}

TEST_F(CopyToPointsTest, SourceAttributesFollowTheirKind) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    // Each attribute here has another type or size, which decides how the copy's transform treats
    // it. The target's scale and turn are chosen so that a wrong treatment gives another number.
    setValues(src(), AttributeOwner::Point, "N", Storage::Float, 3, kTypeInfoNormal,
              {{M_SQRT1_2, M_SQRT1_2, 0}, {0, 0, 1}, {0, 0, 1}});
    setValues(src(), AttributeOwner::Point, "rest", Storage::Float, 3, kTypeInfoPoint,
              {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}});
    setValues(src(), AttributeOwner::Point, "ipt", Storage::Int, 3, kTypeInfoPoint,
              {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}});
    setValues(src(), AttributeOwner::Vertex, "dir", Storage::Double, 3, kTypeInfoVector,
              {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    const std::vector<double> identity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Sixteen components are moved as a 4x4 matrix, translation included, although the type info
    // is that of a 3x3 one.
    setValues(src(), AttributeOwner::Primitive, "xf4", Storage::Float, 16, geo::kTypeInfoMatrix3,
              {identity4});
    setValues(src(), AttributeOwner::Primitive, "xf3", Storage::Float, 9, geo::kTypeInfoMatrix3,
              {{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    // Twenty components fit neither matrix size, so the values must pass through unchanged in
    // spite of the matrix type.
    std::vector<double> wide(20, 2.0);
    setValues(src(), AttributeOwner::Primitive, "wide", Storage::Float, 20, kTypeInfoMatrix, {wide});
    buildPoints(tgt(), {{10, 0, 0}});
    setValues(tgt(), AttributeOwner::Point, "scale", Storage::Float, 3, 0, {{2, 1, 1}});
    setValues(tgt(), AttributeOwner::Point, "orient", Storage::Float, 4, kTypeInfoQuaternion,
              {{0, 0, M_SQRT1_2, M_SQRT1_2}});
    cook();
    // Scale (2, 1, 1), then a quarter turn about Z: (1, 0, 0) -> (0, 2, 0).
    sop_test::expectNear(position(out(), 1), {10, 2, 0}, 1e-5, "P");
    const double nx = value(out(), AttributeOwner::Point, "N", 0, 0);
    const double ny = value(out(), AttributeOwner::Point, "N", 0, 1);
    // A scale of 2 along X changes the length of this slanted normal, so a length of 1 shows that
    // it is made a unit vector again after the transform.
    EXPECT_NEAR(nx * nx + ny * ny, 1.0, 1e-6);
    // A vector is scaled and turned but not moved: (1, 0, 0) becomes (2, 0, 0) and then (0, 2, 0).
    EXPECT_NEAR(value(out(), AttributeOwner::Vertex, "dir", 0, 1), 2.0, 1e-12);
    // A point is also moved: (1, 2, 3) is scaled to (2, 2, 3), turned to (-2, 2, 3) and shifted by
    // 10 to x = 8.
    EXPECT_NEAR(value(out(), AttributeOwner::Point, "rest", 0, 0), 10 - 2, 1e-5);
    // Integer attributes are not transformed, even with the point type.
    EXPECT_EQ(value(out(), AttributeOwner::Point, "ipt", 0, 0), 1);
    EXPECT_EQ(value(out(), AttributeOwner::Primitive, "wide", 0, 19), 2);
    // Matrices are stored by rows and act on row vectors. The first row is where X goes, (0, 2,
    // 0), and component 12 of the 4x4 matrix is the translation in x.
    EXPECT_NEAR(value(out(), AttributeOwner::Primitive, "xf3", 0, 1), 2, 1e-6);
    EXPECT_NEAR(value(out(), AttributeOwner::Primitive, "xf4", 0, 12), 10, 1e-6);

    set("transform", 0);
    // What is left is the translation: it still reaches "rest" and the last row of "xf4", whereas
    // vectors and the 3x3 matrix stay as they are.
    cook();
    EXPECT_NEAR(value(out(), AttributeOwner::Point, "rest", 0, 0), 11, 1e-5);
    EXPECT_NEAR(value(out(), AttributeOwner::Point, "rest", 0, 2), 3, 1e-5);
    EXPECT_EQ(value(out(), AttributeOwner::Vertex, "dir", 0, 0), 1);
    EXPECT_EQ(value(out(), AttributeOwner::Primitive, "xf3", 0, 1), 0);
    EXPECT_EQ(value(out(), AttributeOwner::Primitive, "xf4", 0, 12), 10);
    EXPECT_EQ(value(out(), AttributeOwner::Primitive, "xf4", 0, 0), 1);
}

TEST_F(CopyToPointsTest, ResetButton) {
    // Starts from more rules than the reset leaves, with a changed method in rule 4, to show that
    // the button removes the surplus and its values.
    setRuleCount(node, 5);
    set("applymethod4", 3);
    // The second press starts from the reset state and must give the same rules, not append three
    // more.
    for (int pass = 0; pass < 2; ++pass) {
        node.pressButton("resettargetattribs");
        EXPECT_EQ(node.findParm("targetattribs")->evalNumeric(0), 3);
        EXPECT_EQ(node.findParm("useapply4"), nullptr);
        EXPECT_EQ(node.findParm("applymethod1")->evalNumeric(0), 0);
        EXPECT_EQ(node.findParm("applymethod2")->evalNumeric(0), 2);
        EXPECT_EQ(node.findParm("applymethod3")->evalNumeric(0), 3);
        EXPECT_EQ(node.findParm("applyattribs1")->getString(0),
                  "*,^v,^Alpha,^N,^up,^pscale,^scale,^orient,^rot,^pivot,^trans,^transform");
        EXPECT_EQ(node.findParm("applyattribs2")->getString(0), "Alpha");
        EXPECT_EQ(node.findParm("applyattribs3")->getString(0), "v");
        EXPECT_EQ(node.findParm("applyto2")->evalNumeric(0), 0);
    }
    // A button name the node does not know, or a null one, must leave the rules alone.
    node.pressButton("other");
    node.pressButton(nullptr);
    EXPECT_EQ(node.findParm("targetattribs")->evalNumeric(0), 3);
    // Rule 4 comes back with its defaults, not with the method 3 it had before the reset.
    setRuleCount(node, 4);
    EXPECT_EQ(node.findParm("useapply4")->evalNumeric(0), 1);
    EXPECT_EQ(node.findParm("applyto4")->evalNumeric(0), 0);
    EXPECT_EQ(node.findParm("applymethod4")->evalNumeric(0), 0);
    EXPECT_EQ(node.findParm("applyattribs4")->getString(0), "");
}

TEST_F(CopyToPointsTest, ResetRulesApplyTargetAttributes) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    setValues(src(), AttributeOwner::Point, "Alpha", Storage::Float, 1, 0, {{0.5}, {0.5}, {0.5}});
    buildPoints(tgt(), {{0, 0, 0}, {1, 0, 0}});
    setValues(tgt(), AttributeOwner::Point, "Alpha", Storage::Float, 1, 0, {{0.5}, {2}});
    setValues(tgt(), AttributeOwner::Point, "v", Storage::Float, 3, kTypeInfoVector, {{1, 0, 0}, {2, 0, 0}});
    setValues(tgt(), AttributeOwner::Point, "Cd", Storage::Float, 3, kTypeInfoColor, {{1, 0, 0}, {0, 1, 0}});
    setValues(tgt(), AttributeOwner::Point, "pscale", Storage::Float, 1, 0, {{1}, {1}});
    // Without rules no target attribute reaches the output. The cook after the reset then shows
    // what the three default rules add.
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    node.pressButton("resettargetattribs");
    cook();
    EXPECT_EQ(value(out(), AttributeOwner::Point, "Cd", 4, 1), 1);
    // The source's 0.5 is multiplied by the target's value, giving 0.25 on the first copy and 0.5
    // * 2 = 1 on the second, which starts at point 3.
    EXPECT_EQ(value(out(), AttributeOwner::Point, "Alpha", 0), 0.25);
    EXPECT_EQ(value(out(), AttributeOwner::Point, "Alpha", 3), 1);
    // No source "v": adding copies.
    EXPECT_EQ(value(out(), AttributeOwner::Point, "v", 5, 0), 2);
    // The first rule takes all names but the ones it excludes, and "pscale" is among those: it
    // shapes the copies and is not passed on.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "pscale"), nullptr);
}

TEST_F(CopyToPointsTest, TargetRules) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    setValues(src(), AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    setValues(src(), AttributeOwner::Point, "count", Storage::Int, 3, 0, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
    setValues(src(), AttributeOwner::Point, "w", Storage::Float, 1, 0, {{0.5}, {0.5}, {0.5}});
    setValues(src(), AttributeOwner::Point, "tag", Storage::Int, 2, 0, {{9, 9}, {9, 9}, {9, 9}});
    buildPoints(tgt(), {{0, 0, 0}, {1, 0, 0}});
    setValues(tgt(), AttributeOwner::Point, "tag", Storage::Double, 1, 0, {{1}, {2}});
    setValues(tgt(), AttributeOwner::Point, "Cd", Storage::Float, 3, kTypeInfoColor, {{1, 0, 0}, {0, 1, 0}});
    setValues(tgt(), AttributeOwner::Point, "uv", Storage::Float, 3, 0, {{7, 8, 9}, {4, 5, 6}});
    setValues(tgt(), AttributeOwner::Point, "count", Storage::Float, 1, 0, {{1.5}, {2}});
    setValues(tgt(), AttributeOwner::Point, "w", Storage::Double, 1, 0, {{0.25}, {1}});
    setStrings(tgt(), AttributeOwner::Point, "label", {"left", "right"});
    // Method 0 sets the value, 1 does nothing, 2 multiplies, 3 adds and 4 subtracts. The second
    // number is where the result goes: 0 is points and 2 is primitives.
    rule(1, 0, 0, "Cd uv label tag");
    rule(2, 0, 1, "Cd");     // the last matching rule wins: nothing
    rule(3, 0, 2, "label");  // strings are copied
    rule(4, 0, 4, "count");
    rule(5, 0, 3, "w");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    const geo::Attribute* label = out().findAttribute(AttributeOwner::Point, "label");
    ASSERT_NE(label, nullptr);
    TrackedString text;
    // The attribute's value is a number in the strings table, so the text has to be looked up.
    // Point 4 belongs to the second copy, whose target is labelled "right".
    ASSERT_TRUE(strings.get(static_cast<int32_t>(label->getAsDouble(4, 0)), text));
    EXPECT_EQ(text, "right");
    // "uv" replaces the source's vertex attribute and goes to the vertices.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "uv"), nullptr);
    // Vertex 4 is in the second copy, so it takes the third component of (4, 5, 6).
    EXPECT_EQ(value(out(), AttributeOwner::Vertex, "uv", 4, 2), 6);
    // "tag" replaces the source's point attribute with the target's shape.
    const geo::Attribute* tag = out().findAttribute(AttributeOwner::Point, "tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->storage, Storage::Double);
    EXPECT_EQ(tag->getAsDouble(3, 0), 2);
    // Subtract: 5 - 1.5 truncated; only the first component.
    EXPECT_EQ(value(out(), AttributeOwner::Point, "count", 0, 0), 3);
    // The target has one component and the source three, so the other two keep the source's value.
    EXPECT_EQ(value(out(), AttributeOwner::Point, "count", 0, 1), 5);
    EXPECT_EQ(value(out(), AttributeOwner::Point, "count", 3, 0), 3);
    EXPECT_FLOAT_EQ(static_cast<float>(value(out(), AttributeOwner::Point, "w", 0)), 0.75f);

    // Multiplying is cut to an integer in the same way: 5 * 1.5 = 7.5 gives 7.
    rule(4, 0, 2, "count");
    cook();
    EXPECT_EQ(value(out(), AttributeOwner::Point, "count", 0, 0), 7);
    EXPECT_EQ(value(out(), AttributeOwner::Point, "count", 0, 2), 5);
    // Subtracting onto an attribute the source lacks subtracts from defaults.
    rule(4, 2, 4, "count");
    cook();
    // The source has "count" on points but not on primitives, so the result is 0 - 2 for the
    // second copy's primitive.
    EXPECT_EQ(value(out(), AttributeOwner::Primitive, "count", 1), -2);
}

TEST_F(CopyToPointsTest, Groups) {
    buildStrip(src());
    addToGroup(src(), AttributeOwner::Point, "all", {0, 1, 2, 3, 4});
    addToGroup(src(), AttributeOwner::Primitive, "second", {1});
    // Made directly in the table because its last flag differs from that of the other groups. Such
    // a group must not reach the output, and neither must those whose names have a dash or start
    // with a digit.
    geo::ElementGroup* hidden = src().groupTables[0].create("hidden", AttributeOwner::Point, 5, false, true);
    hidden->add(0);
    src().groupTables[2].create("bad-name", AttributeOwner::Primitive, 2, false, false)->add(0);
    src().edgeGroups.create("seam", false)->add(1, 2);
    // 400 copies of 5 points make a group of 2000 members, enough to look at a whole page of its
    // bits.
    std::vector<Vec> points(400, Vec{0, 0, 0});
    buildPoints(tgt(), points);
    addToGroup(tgt(), AttributeOwner::Point, "top", {0, 2});
    tgt().groupTables[0].create("1bad", AttributeOwner::Point, 400, false, false)->add(0);
    rule(1, 2, 0, "top 1bad");
    cook();
    const geo::ElementGroup* all = out().groupTables[0].find("all");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(const_cast<geo::ElementGroup*>(all)->memberCount(), 2000);
    // Each output point is in the group, so its first page should be kept as one constant value
    // and not as separate bits.
    EXPECT_TRUE(geo::BitArray::isConstant(all->bits.pageSlot(0)));
    EXPECT_EQ(out().groupTables[0].find("hidden"), nullptr);
    EXPECT_EQ(out().groupTables[2].find("1bad"), nullptr);
    EXPECT_EQ(out().groupTables[2].find("bad-name"), nullptr);
    EXPECT_EQ(members(out(), AttributeOwner::Primitive, "second").size(), 400u);
    // The target's point group goes to the primitives: targets 0 and 2 are members, and with two
    // primitives per copy these are 0, 1 and 4, 5.
    EXPECT_EQ(members(out(), AttributeOwner::Primitive, "top"), (std::vector<int64_t>{0, 1, 4, 5}));
    const geo::EdgeGroup* seam = out().edgeGroups.find("seam");
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->count(), 400);
    // The last copy's points start at 399 * 5 = 1995, so the source edge 1-2 becomes 1996-1997
    // there.
    EXPECT_TRUE(seam->contains(1996, 1997));

    setStrings(src(), AttributeOwner::Primitive, "name", {"a", "a"});
    setStrings(tgt(), AttributeOwner::Point, "name", std::vector<std::string>(400, "a"));
    set("useidattrib", 1);
    cook();
    ASSERT_NE(out().edgeGroups.find("seam"), nullptr);
    // Copying by pieces keeps the edge group's name but none of its edges, whereas the group from
    // the target is still filled as before.
    EXPECT_EQ(out().edgeGroups.find("seam")->count(), 0);
    EXPECT_EQ(members(out(), AttributeOwner::Primitive, "top"), (std::vector<int64_t>{0, 1, 4, 5}));
}

TEST_F(CopyToPointsTest, TargetGroupCombinations) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    addToGroup(src(), AttributeOwner::Point, "keep", {0, 1, 2});
    buildPoints(tgt(), {{0, 0, 0}, {1, 0, 0}});
    addToGroup(tgt(), AttributeOwner::Point, "keep", {1});
    // On groups, multiplying keeps what both sides have. The source group holds the whole triangle
    // and the target group just point 1, so the second copy's points 3 to 5 remain.
    rule(1, 0, 2, "keep");
    cook();
    EXPECT_EQ(members(out(), AttributeOwner::Point, "keep"), (std::vector<int64_t>{3, 4, 5}));
    // Subtracting removes the copies whose target is a member, which leaves the first copy's
    // points.
    rule(1, 0, 4, "keep");
    cook();
    EXPECT_EQ(members(out(), AttributeOwner::Point, "keep"), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(CopyToPointsTest, Failures) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    buildPoints(tgt(), {{0, 0, 0}});
    // The flag emptied tells the two kinds of failure apart: missing input clears the output,
    // while a refused parameter leaves the three points of the last good cook.
    struct Case {
        const char* what;
        void (*change)(CopyToPointsTest& t);
        const char* message;
        bool emptied;
    };
    const Case cases[] = {
        {"one input", [](CopyToPointsTest& t) { t.node.disconnect(1); }, "Not enough sources specified.",
         true},
        {"no geometry", [](CopyToPointsTest& t) { t.source.setHasGeometry(false); },
         "Not enough sources specified.", true},
        {"pack", [](CopyToPointsTest& t) { t.set("pack", 1); },
         "Pack and Instance is not supported: Zorvan has no packed primitives.", false},
        {"source pattern", [](CopyToPointsTest& t) { t.setText("sourcegroup", "@bad"); },
         "Unsupported group pattern: @bad", false},
        {"target pattern", [](CopyToPointsTest& t) { t.setText("targetgroup", "@bad"); },
         "Unsupported group pattern: @bad", false},
    };
    for (const Case& c : cases) {
        // A good cook comes first in each round, so that there is an output to be kept or cleared.
        cook();
        ASSERT_EQ(out().pointCount(), 3);
        c.change(*this);
        EXPECT_EQ(failure(), c.message) << c.what;
        EXPECT_EQ(out().pointCount(), c.emptied ? 0 : 3) << c.what;
        // Undoes the changes of all cases, whichever one ran, so a new case has to add its own
        // undoing here.
        ASSERT_TRUE(node.connect(1, &target, 0));
        source.setHasGeometry(true);
        set("pack", 0);
        setText("sourcegroup", "");
        setText("targetgroup", "");
    }
}

// 46,341 source points on as many target points make 2,147,488,281 points.
TEST_F(CopyToPointsTest, TooManyOutputPointsFailBeforeSizing) {
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    buildPoints(tgt(), {{0, 0, 0}});
    cook();
    src().clear();
    // 46,340 squared is 2,147,395,600 and still fits 32 bits, so 46,341 is the smallest square
    // that does not.
    src().setPointCount(46341);
    tgt().setPointCount(46341);
    EXPECT_EQ(failure(), "Too many elements.");
    // The three points of the earlier cook are still there, which shows that the refusal came
    // before the output was touched.
    EXPECT_EQ(out().pointCount(), 3);
}

TEST_F(CopyToPointsTest, ReleaseCookBuffers) {
    // Releasing before the first cook, when there is nothing to give back, must do no harm.
    node.releaseCookBuffers();
    buildPolys(src(), kTriangle, {{0, 1, 2}});
    std::vector<Vec> points(5000, Vec{1, 2, 3});
    buildPoints(tgt(), points);
    cook();
    // Measured after a cook, when the working buffers already exist. The second cook has the same
    // size, so a lower figure after the release comes from buffers given back.
    const uint64_t before = MemoryTracker::liveBytes();
    cook();
    EXPECT_EQ(out().pointCount(), 15000);
    node.releaseCookBuffers();
    EXPECT_LT(MemoryTracker::liveBytes(), before);
    // The node must be able to build its buffers again after a release.
    cook();
    EXPECT_EQ(out().pointCount(), 15000);
}

TEST(CopyToPointsInternal, RunsAsAPrivateNode) {
    StringsTable strings;
    // These pointers own the sources, and the node gets plain pointers to them. They are declared
    // before it and so outlive it.
    TrackedPtr<InternalSource> shape = makeInternalSource(1, &strings);
    TrackedPtr<InternalSource> points = makeInternalSource(2, &strings);
    buildPolys(*shape->output(), kTriangle, {{0, 1, 2}});
    setStrings(*shape->output(), AttributeOwner::Primitive, "piece", {"a"});
    buildPoints(*points->output(), {{0, 0, 0}, {4, 0, 0}});
    setStrings(*points->output(), AttributeOwner::Point, "piece", {"a", "b"});
    setValues(*points->output(), AttributeOwner::Point, "Cd", Storage::Float, 3, 0, {{1, 0, 0}, {0, 1, 0}});
    CopyToPoints inner(3, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(inner.connect(0, shape.get(), 0));
    ASSERT_TRUE(inner.connect(1, points.get(), 0));
    inner.findParm("useidattrib")->setNumeric(0, 1);
    inner.findParm("idattrib")->setString(0, TrackedString("piece"));
    // Rule 1 passes "Cd" on with the default method. Rule 2 does nothing and rule 3 keeps its
    // empty pattern, so neither adds an attribute.
    setRuleCount(inner, 3);
    inner.findParm("applyattribs1")->setString(0, TrackedString("Cd"));
    inner.findParm("applymethod2")->setNumeric(0, 1);
    TrackedString failText;
    ASSERT_TRUE(runInternalCook(inner, failText)) << failText;
    const geo::Detail& out = *inner.outputGeo(0);
    // The source has no piece "b", so the second target gets no copy and one triangle is left.
    EXPECT_EQ(out.pointCount(), 3);
    EXPECT_EQ(value(out, AttributeOwner::Point, "Cd", 2, 0), 1);
    inner.disconnect(1);
    // A private cook reports its error through the return value and the text, with the same
    // message as an ordinary node.
    EXPECT_FALSE(runInternalCook(inner, failText));
    EXPECT_EQ(failText, "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
