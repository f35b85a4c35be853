/*
 * Tests how the Connectivity node numbers connected pieces and writes the numbers, or strings made
 * from them, to an attribute. The fixture builds small inputs on the source node; labels() cooks,
 * releases the buffers and reads the attribute back, so a single call performs a whole round. The
 * tests cover joining through points, across seams and by matching UVs, together with group
 * handling, existing attributes and errors. Parameters and input stay in place between calls, and
 * many checks vary one thing after an earlier cook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/connectivity.h"
#include "sops/groups/group_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using normals_test::Prim;
using sop_test::setParm;
using Labels = std::vector<int64_t>;

constexpr int kPrimMode = 1;

class ConnectivityTest : public testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { setParm(node, name, 0, value); }
    void setString(const char* name, const std::string& text) { group_test::setString(node, name, text); }
    std::string failure() {
        const std::string text = group_test::cookFailure(node);
        node.releaseCookBuffers();
        return text;
    }
    // The labels after a cook, read from the attribute of that name.
    Labels labels(AttributeOwner owner = AttributeOwner::Point, const char* name = "class") {
        // These checks are not fatal, since gtest allows fatal ones only in functions returning
        // void. If the attribute is missing, the loop condition stops at the null pointer and the
        // result is an empty list.
        EXPECT_NO_THROW(node.cook());
        node.releaseCookBuffers();
        const geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        Labels all;
        for (int64_t e = 0; a && e < out().attributes(owner).elementCount; ++e) {
            all.push_back(static_cast<int64_t>(a->getAsDouble(e, 0)));
        }
        return all;
    }
    Labels primLabels() { return labels(AttributeOwner::Primitive); }
    std::vector<std::string> stringLabels(AttributeOwner owner) {
        const Labels ids = labels(owner);
        std::vector<std::string> texts;
        for (const int64_t id : ids) {
            std::string text;
            // A string attribute stores indices into the string table, so each number read by
            // labels() is looked up there.
            strings.get(static_cast<int32_t>(id), text);
            texts.push_back(text);
        }
        return texts;
    }
    std::vector<std::string> warnings() const { return group_test::messages(node, 0); }
    void points(int n) {
        std::vector<math::Vec3<float>> p;
        for (int i = 0; i < n; ++i) {
            // The points lie in a row along x, which is enough because the tests on these inputs
            // depend on shared points and UVs, not on shape.
            p.push_back({static_cast<float>(i), 0, 0});
        }
        normals_test::setPositions(input(), p);
    }
    void build(int pointCount, const std::vector<Prim>& prims) {
        points(pointCount);
        normals_test::setPrims(input(), prims);
    }
    geo::Attribute* uv(int64_t tuple, geo::Storage storage = geo::Storage::Float) {
        return input().addAttribute(AttributeOwner::Vertex, "uv", storage, tuple, 0, nullptr);
    }
    // Vertex v gets (u, w, ...) in its first components.
    void setUv(geo::Attribute* a, int64_t v, std::vector<double> values) {
        // Values beyond the tuple size are dropped, so one table of four-component values also
        // serves an attribute with a single component.
        for (std::size_t c = 0; c < values.size() && static_cast<int64_t>(c) < a->tupleSize; ++c) {
            a->setFromDouble(v, static_cast<int64_t>(c), values[c]);
        }
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Connectivity node{3, TrackedString("connectivity1"), &strings, 0};
};

TEST_F(ConnectivityTest, PointModeNumbersPiecesByTheirRoots) {
    build(4, {{{3, 0}, false}, {{1, 2}, false}});
    // The piece of points 3 and 0 gets number 1 although it holds the lowest point, so pieces are
    // not numbered by their smallest member.
    EXPECT_EQ(labels(), (Labels{1, 0, 0, 1}));
    // Loose points are pieces of their own.
    build(6, {{{1, 2, 3}}});
    EXPECT_EQ(labels(), (Labels{0, 1, 1, 1, 2, 3}));
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "class")->storage, geo::Storage::Int);
}

TEST_F(ConnectivityTest, PointIncludeGroupSkipsExcludedPoints) {
    build(3, {{{0, 1, 2}}});
    setString("pointincgroup", "0 2");
    // The excluded point is marked -1. Points 0 and 2 still form one piece through the triangle.
    EXPECT_EQ(labels(), (Labels{0, -1, 0}));
    set("attribtype", 1);
    EXPECT_EQ(stringLabels(AttributeOwner::Point), (std::vector<std::string>{"piece0", "", "piece0"}));
}

TEST_F(ConnectivityTest, PlainPrimitiveModeNumbersEveryPoint) {
    build(5, {{{1, 2, 3}}, {{}}, {{4}}});
    set("connecttype", kPrimMode);
    // Loose point 0 uses up number 0, so the triangle gets 1 and the last primitive 2. A primitive
    // without vertices has no piece and gets -1.
    EXPECT_EQ(primLabels(), (Labels{1, -1, 2}));
    setString("primincgroup", "0");
    EXPECT_EQ(primLabels(), (Labels{1, -1, -1}));
}

TEST_F(ConnectivityTest, IncludeGroupsThatNameNothing) {
    build(4, {{{0, 1}, false}, {{2, 3}, false}});
    input().addGroup(AttributeOwner::Primitive, "none", false, false);
    set("connecttype", kPrimMode);
    const struct {
        const char* text;
        Labels expected;
        bool warned;
    } cases[] = {{"nosuchgroup", {0, 1}, true},
                 {"   ", {0, 1}, false},
                 {"none", {-1, -1}, false},
                 {"100-200", {-1, -1}, false}};
    for (const auto& c : cases) {
        node.clearMessages();
        setString("primincgroup", c.text);
        EXPECT_EQ(primLabels(), c.expected) << c.text;
        EXPECT_EQ(warnings(),
                  c.warned ? std::vector<std::string>{std::string("'") + c.text + "' is not a valid group."}
                           : std::vector<std::string>{})
            << c.text;
    }
    // Point mode without included primitives: every point is its own piece.
    set("connecttype", 0);
    setString("primincgroup", "none");
    EXPECT_EQ(labels(), (Labels{0, 1, 2, 3}));
    setString("primincgroup", "@bad");
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
}

TEST_F(ConnectivityTest, AttributeNamesAreRepaired) {
    build(2, {{{0, 1}, false}});
    const struct {
        const char* entered;
        const char* written;
        const char* warning;
    } cases[] = {{"2d piece", "_2d_piece", "Invalid attribute name 2d piece."},
                 {"", "_", "Invalid attribute name \"\"."},
                 {"ok_1", "ok_1", nullptr}};
    for (const auto& c : cases) {
        node.clearMessages();
        setString("attribname", c.entered);
        EXPECT_EQ(labels(AttributeOwner::Point, c.written), (Labels{0, 0})) << c.entered;
        EXPECT_EQ(warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
    node.clearMessages();
    setString("attribname", "P");
    EXPECT_NO_THROW(node.cook());
    // The positions are still the sole point attribute, so no label was stored under another name.
    EXPECT_EQ(out().attributes(AttributeOwner::Point).live.size(), 1u);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ConnectivityTest, ExistingAttributesOfTheName) {
    build(3, {{{0, 1}, false}});
    geo::Attribute* wide =
        input().addAttribute(AttributeOwner::Point, "class", geo::Storage::Int, 3, 0, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        // Fills the second and third components to show that the label goes into the first and
        // leaves the others as they were.
        wide->setFromDouble(p, 1, 7);
        wide->setFromDouble(p, 2, 8);
    }
    EXPECT_EQ(labels(), (Labels{0, 0, 1}));
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Point, "class");
    EXPECT_EQ(a->tupleSize, 3);
    EXPECT_EQ(a->getAsDouble(2, 1), 7);
    EXPECT_EQ(a->getAsDouble(2, 2), 8);

    // An existing attribute with the wrong storage is replaced by an integer one, and an attribute
    // of the same name on the vertices disappears from the output.
    input().attributes(AttributeOwner::Point).remove("class");
    input().addAttribute(AttributeOwner::Point, "class", geo::Storage::Float, 1, 0, nullptr);
    input().addAttribute(AttributeOwner::Vertex, "class", geo::Storage::Int, 1, 0, nullptr);
    EXPECT_EQ(labels(), (Labels{0, 0, 1}));
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "class")->storage, geo::Storage::Int);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "class"), nullptr);

    set("attribtype", 1);
    setString("prefix", "");
    EXPECT_EQ(stringLabels(AttributeOwner::Point), (std::vector<std::string>{"0", "0", "1"}));
}

TEST_F(ConnectivityTest, SeamGroups) {
    // Two closed quads sharing edge {1, 4}.
    group_test::buildGrid(input(), 3, 2);
    input().edgeGroups.create("shared", false)->add(1, 4);
    input().edgeGroups.create("other", false)->add(0, 1);
    set("connecttype", kPrimMode);
    const struct {
        const char* seams;
        Labels expected;
        bool warned;
    } cases[] = {{"shared", {0, 1}, false}, {"other", {0, 0}, false}, {"p1-4", {0, 1}, false},
                 {"*", {0, 1}, false},      {"0", {0, 1}, false},     {"nosuchgroup", {0, 0}, true},
                 {"   ", {0, 0}, false}};
    for (const auto& c : cases) {
        node.clearMessages();
        setString("seamgroup", c.seams);
        EXPECT_EQ(primLabels(), c.expected) << c.seams;
        EXPECT_EQ(warnings().size(), c.warned ? 1u : 0u) << c.seams;
    }
}

TEST_F(ConnectivityTest, SeamVariantJoinsOpenPrimitivesThroughPoints) {
    build(6, {{{0, 1, 2}}, {{2, 3}, false}, {{3, 4}, false}, {{4, 5}, true}, {{5, 4}, true}});
    set("connecttype", kPrimMode);
    // The closed triangle stays apart from the polyline on its point; the two
    // polylines join; the two-vertex closed primitives share their edge.
    setString("seamgroup", "nosuchgroup");
    // Joined by shared points alone, all five primitives would form one piece through points 2, 3
    // and 4. The seam text is set, though it names no group, and that alone brings the stricter
    // joining of closed primitives. Polyline {3, 4} therefore stays apart from the closed
    // primitives on point 4.
    EXPECT_EQ(primLabels(), (Labels{0, 1, 1, 2, 2}));
}

TEST_F(ConnectivityTest, UvIslandsJoinPrimitives) {
    // Two triangles on shared points with different UVs, and a third triangle
    // apart whose UVs equal the first one's.
    build(9, {{{0, 1, 2}}, {{1, 2, 3}}, {{6, 7, 8}}});
    geo::Attribute* a = uv(2);
    const std::vector<std::vector<double>> values{{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5},
                                                  {5, 6}, {0, 0}, {1, 0}, {0, 1}};
    for (int64_t v = 0; v < 9; ++v) {
        setUv(a, v, values[static_cast<std::size_t>(v)]);
    }
    set("connecttype", kPrimMode);
    set("byuv", 1);
    EXPECT_EQ(primLabels(), (Labels{0, 1, 0}));
    // Within the tolerance, values share an island.
    setUv(a, 3, {1 + 1e-5, 1e-5});
    EXPECT_EQ(primLabels(), (Labels{0, 0, 0}));
    setUv(a, 3, {1 + 4e-5, 0});
    EXPECT_EQ(primLabels(), (Labels{0, 1, 0}));
    // An excluded primitive's vertices still make islands: numbers have gaps.
    setString("primincgroup", "1");
    // The excluded triangles have three different UVs between them, and with nothing to join these
    // they take numbers 0 to 2. The included triangle therefore gets 3.
    EXPECT_EQ(primLabels(), (Labels{-1, 3, -1}));
}

TEST_F(ConnectivityTest, UvTupleSizesAndDoubles) {
    build(6, {{{0, 1, 2}}, {{3, 4, 5}}});
    set("connecttype", kPrimMode);
    set("byuv", 1);
    const std::vector<std::vector<double>> values{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                                  {0, 0, 0, 7}, {5, 5, 0, 0}, {6, 5, 0, 0}};
    for (const int64_t tuple : {1, 4}) {
        input().attributes(AttributeOwner::Vertex).remove("uv");
        geo::Attribute* a = uv(tuple);
        for (int64_t v = 0; v < 6; ++v) {
            setUv(a, v, values[static_cast<std::size_t>(v)]);
        }
        // Vertex 3 meets vertex 0 in the first three components only.
        EXPECT_EQ(primLabels(), (Labels{0, 0})) << tuple;
        setUv(a, 3, {0, 0, 9, 0});
        // The new third component is cut off when the tuple has one value, so the match remains.
        // With four values it separates the vertices, and no other pair joins the triangles.
        EXPECT_EQ(primLabels(), (tuple == 1 ? Labels{0, 0} : Labels{0, 1})) << tuple;
    }
    // Doubles are compared at single precision.
    input().attributes(AttributeOwner::Vertex).remove("uv");
    geo::Attribute* a = uv(2, geo::Storage::Double);
    for (int64_t v = 0; v < 6; ++v) {
        setUv(a, v, {1e6 + static_cast<double>(10 * v), 0});
    }
    // Near 1e6, neighbouring floats are 0.0625 apart. Adding 0.03 rounds back to 1e6 and matches
    // vertex 0, while the 0.1 used below rounds to 0.125 and does not.
    setUv(a, 3, {1e6 + 0.03, 0});
    EXPECT_EQ(primLabels(), (Labels{0, 0}));
    setUv(a, 3, {1e6 + 0.1, 0});
    EXPECT_EQ(primLabels(), (Labels{0, 1}));
}

TEST_F(ConnectivityTest, NonFiniteUvsMatchNothing) {
    build(6, {{{0, 1, 2}}, {{3, 4, 5}}});
    geo::Attribute* a = uv(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t v = 0; v < 6; ++v) {
        // Vertex 3 is infinite and the rest are NaN, so the triangles could merge only if one NaN
        // counted as equal to another.
        setUv(a, v, {v == 3 ? inf : nan, 0});
    }
    set("connecttype", kPrimMode);
    set("byuv", 1);
    // Every vertex is an island; a primitive joins its own vertices only.
    EXPECT_EQ(primLabels(), (Labels{0, 1}));
}

TEST_F(ConnectivityTest, MissingUvAttributeFails) {
    build(3, {{{0, 1, 2}}});
    set("connecttype", kPrimMode);
    set("byuv", 1);
    const std::string message = "Missing 'uv' vertex float attribute from input geometry.";
    EXPECT_EQ(failure(), message);
    // Neither a float "uv" on the points nor, further down, an integer one on the vertices is
    // accepted in place of a vertex float attribute.
    input().addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, nullptr);
    EXPECT_EQ(failure(), message);
    input().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Int, 2, 0, nullptr);
    EXPECT_EQ(failure(), message);
    // The failed cooks must not leave a label attribute behind in the output.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "class"), nullptr);
    setString("uvattrib", "");
    EXPECT_EQ(failure(), "Missing '' vertex float attribute from input geometry.");
    node.disconnect(0);
    EXPECT_EQ(failure(), "Not enough sources specified.");
}

TEST_F(ConnectivityTest, ReleaseReturnsTheScratchMemory) {
    group_test::buildGrid(input(), 30, 30);
    set("attribtype", 1);
    EXPECT_EQ(labels(AttributeOwner::Point).size(), 900u);
    // A second full round lets lasting storage, such as the output and the label strings, settle
    // before the baseline is taken. labels() has released the buffers by then.
    labels(AttributeOwner::Point);
    const uint64_t live = MemoryTracker::liveBytes();
    // Cooks without the release that labels() would add, so the scratch memory is still held when
    // it is measured.
    ASSERT_NO_THROW(node.cook());
    EXPECT_GT(MemoryTracker::liveBytes(), live);
    node.releaseCookBuffers();
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

}  // namespace
}  // namespace zv
