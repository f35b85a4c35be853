/*
 * Checks how SplitPoints gives vertices that share a point points of their own, on geometry small
 * enough to work out by hand. Without "useattrib" the selected vertices are separated one by one;
 * with it, only where the listed attributes differ by more than "tol", and "promote" then moves
 * those attributes to the points. Tests write the source through in(), set parameters, cook, and
 * read the new point of each vertex from out(). New points are numbered after the old ones, so a
 * vertex with a number past the input's point count has been split off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "nodes/params/parm_reads.h"
#include "sops/polygons/split_points.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// NaN compares unequal to everything, itself included, so no tolerance can join two of them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Point p at (p, 0, 0); one open polyline per list of points.
void setLines(geo::Detail& d, int64_t points, const std::vector<std::vector<int64_t>>& lines,
              bool closed = false) {
    std::vector<std::array<double, 3>> positions;
    for (int64_t p = 0; p < points; ++p) {
        positions.push_back({static_cast<double>(p), 0, 0});
    }
    sop_test::setPolylines(d, positions, lines, closed);
}

// values holds tupleSize components per element, element after element.
void setVertexValues(geo::Detail& d, const char* name, Storage storage, const std::vector<double>& values,
                     AttributeOwner owner = AttributeOwner::Vertex, int64_t tupleSize = 1) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, tupleSize, 0, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto t = static_cast<size_t>(tupleSize);
        // With tupleSize 3, values[7] goes to component 1 of element 2. Elements past the end of
        // values are not written.
        a->setFromDouble(static_cast<int64_t>(i / t), static_cast<int64_t>(i % t), values[i]);
    }
}

// 10, 11, ... for the components of every vertex of twoTriangles.
std::vector<double> countingFrom10(int64_t tupleSize) {
    std::vector<double> values;
    for (int64_t i = 0; i < 6 * tupleSize; ++i) {
        values.push_back(static_cast<double>(10 + i));
    }
    return values;
}

// Entry v is the point of vertex v, so a test sees at once which vertices were moved and which
// still share a point.
std::vector<int64_t> vertexPoints(const geo::Detail& d) {
    std::vector<int64_t> points;
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        points.push_back(d.vertexPoint.get(v, 0));
    }
    return points;
}

// As setLines puts point p at x = p, the x of a new point names the point it was copied from.
std::vector<double> xs(const geo::Detail& d) {
    std::vector<double> values;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        values.push_back(sop_test::position(d, p).x);
    }
    return values;
}

// strings comes first because source and node are given its address; being declared first, it is
// also destroyed last.
class SplitPointsTest : public testing::Test {
public:
    SplitPointsTest() : source(&strings, 9), node(11, TrackedString("splitpoints1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    // Switches the node to splitting by attributes. The three parameters stay set for the later
    // cooks of a test, which can then change the group or "promote" alone.
    void compare(const char* attributes, double tol) {
        setParm(node, "useattrib", 0, 1);
        setText(node, "attribname", attributes);
        setParm(node, "tol", 0, tol);
    }

    // Two triangles 0-1-2 and 2-1-3 sharing the edge of points 1 and 2.
    void twoTriangles() {
        // Vertices 0 to 2 belong to triangle 0 and 3 to 5 to triangle 1. Point 1 is held by
        // vertices 1 and 4, point 2 by vertices 2 and 3.
        setLines(in(), 4, {{0, 1, 2}, {2, 1, 3}}, true);
        in().addGroup(AttributeOwner::Primitive, "second", false, false)->add(1);
        in().addGroup(AttributeOwner::Vertex, "three", false, false)->add(3);
        in().addGroup(AttributeOwner::Vertex, "none", false, false);
    }

    StringsTable strings;
    sop_test::SourceSop source;
    SplitPoints node;
};

TEST_F(SplitPointsTest, PerVertexSelection) {
    struct Case {
        const char* group;
        int64_t type;
        std::vector<int64_t> points;
        std::vector<double> xs;
    };
    // New points follow the order of the old ones: vertex 4 leaves point 1 for point 4 and vertex
    // 3 leaves point 2 for point 5, hence 0, 1, 2, 5, 4, 3. The number "1" means point 1 under
    // type 0, but under type 1 it moves the same vertices as primitive 1 does under type 3. Points
    // 0 and 3 have one vertex each, so selecting them splits nothing.
    const Case cases[] = {
        {"", 0, {0, 1, 2, 5, 4, 3}, {0, 1, 2, 3, 1, 2}},
        {"", 2, {0, 1, 2, 5, 4, 3}, {0, 1, 2, 3, 1, 2}},
        {"three", 0, {0, 1, 2, 4, 1, 3}, {0, 1, 2, 3, 2}},
        {"three", 1, {0, 1, 2, 4, 1, 3}, {0, 1, 2, 3, 2}},
        {"1", 1, {0, 1, 2, 5, 4, 3}, {0, 1, 2, 3, 1, 2}},
        {"1", 0, {0, 1, 2, 2, 4, 3}, {0, 1, 2, 3, 1}},
        {"second", 0, {0, 1, 2, 5, 4, 3}, {0, 1, 2, 3, 1, 2}},
        {"1", 3, {0, 1, 2, 5, 4, 3}, {0, 1, 2, 3, 1, 2}},
        {"0 3", 2, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}},
        {"none", 0, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}},
    };
    twoTriangles();
    for (const Case& c : cases) {
        const std::string what = std::string(c.group) + " type " + std::to_string(c.type);
        setText(node, "group", c.group);
        setParm(node, "grouptype", 0, static_cast<double>(c.type));
        cook();
        EXPECT_EQ(vertexPoints(out()), c.points) << what;
        EXPECT_EQ(xs(out()), c.xs) << what;
    }
}

// Stored values that are not whole numbers: "useattrib" limits the split by
// the attributes for any value but 0; equal values keep the points shared.
TEST_F(SplitPointsTest, LimitByAttributeIsOnForAnyValueButZero) {
    twoTriangles();
    setVertexValues(in(), "same", Storage::Float, {1, 1, 1, 1, 1, 1});
    // The attribute is equal everywhere, so the shared points survive exactly when the limit is
    // on.
    setText(node, "attribname", "same");
    const struct {
        double value;
        std::vector<int64_t> points;
    } cases[] = {{0, {0, 1, 2, 5, 4, 3}}, {0.5, {0, 1, 2, 2, 1, 3}}, {-0.25, {0, 1, 2, 2, 1, 3}}};
    for (const auto& c : cases) {
        // Written straight into the parameter so that a fraction is stored as it is. Truncating
        // 0.5 or -0.25 to a whole number would give 0 and turn the limit off.
        node.findParm("useattrib")->values[0] = c.value;
        cook();
        EXPECT_EQ(vertexPoints(out()), c.points) << c.value;
    }
}

// Vertices 4, 9 and 12 share point 4; every other vertex has a point of its
// own, point p at x = p.
void sharedPointOfThree(geo::Detail& d) {
    const std::vector<int64_t> points = {0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 9, 10, 4};
    setLines(d, 11, {points});
}

// The three vertices on point 4 show how classes form; the other vertices have points of their own
// and cannot split. New points start at 11, the input's point count.
TEST_F(SplitPointsTest, AttributeClasses) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> values;
        Storage storage;
        const char* compared;
        double tol;
        std::vector<int64_t> sharedPoints;  // of vertices 4, 9 and 12
        int64_t pointCount;
    };
    // Vertices 4, 9 and 12 hold 1, 2 and 1 here. The equal ones move together to point 11 and
    // vertex 9 keeps point 4, so the class that stays need not be the one with the lowest vertex.
    const std::vector<double> aba = {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 1};
    // Separates vertices 4 and 12, which "a" holds together, so comparing both attributes leaves
    // three classes in whichever order they are named.
    const std::vector<double> split412 = {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 8};
    // The values differ by 1: a tolerance of 1 still joins them, so the bound is inclusive, and
    // 0.5 does not.
    const std::vector<double> ints34 = {0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 3};
    const std::vector<double> nans = {0, 0, 0, 0, kNaN, 0, 0, 0, 0, kNaN, 0, 0, kNaN};
    const Case cases[] = {
        {"A B A", {{"a", aba}}, Storage::Float, "a", 0.001, {11, 4, 11}, 12},
        {"two passes", {{"a", aba}, {"b", split412}}, Storage::Float, "a b", 0.001, {11, 4, 12}, 13},
        {"ints within tol", {{"i", ints34}}, Storage::Int, "i", 1, {4, 4, 4}, 11},
        {"ints beyond tol", {{"i", ints34}}, Storage::Int, "i", 0.5, {11, 4, 11}, 12},
        {"NaN", {{"n", nans}}, Storage::Double, "n", 1, {4, 12, 11}, 13},
        {"no match", {{"a", aba}}, Storage::Float, "zzz", 0.001, {4, 4, 4}, 11},
        {"comma list", {{"a", aba}, {"b", split412}}, Storage::Float, "b,a", 0.001, {11, 4, 12}, 13},
    };
    for (const Case& c : cases) {
        sharedPointOfThree(in());
        for (const auto& [name, values] : c.values) {
            setVertexValues(in(), name, c.storage, values);
        }
        compare(c.compared, c.tol);
        cook();
        const std::vector<int64_t> points = vertexPoints(out());
        EXPECT_EQ((std::vector<int64_t>{points[4], points[9], points[12]}), c.sharedPoints) << c.what;
        // Stops before the loop below, which would otherwise read points that do not exist.
        ASSERT_EQ(out().pointCount(), c.pointCount) << c.what;
        for (int64_t p = 11; p < c.pointCount; ++p) {
            // The added points are copies of point 4, so they lie at its x.
            EXPECT_EQ(sop_test::position(out(), p).x, 4) << c.what << " point " << p;
        }
    }
}

TEST_F(SplitPointsTest, PrimitiveAttributesAndSelections) {
    // Points 1 and 2 shared by both triangles; primitive values differ.
    twoTriangles();
    // "c" exists on vertices and on primitives. The vertex values agree, so the split can only
    // come from the primitive values 1 and 2.
    setVertexValues(in(), "c", Storage::Float, {0, 0});
    setVertexValues(in(), "c", Storage::Float, {1, 2}, AttributeOwner::Primitive);
    compare("c", 0.001);
    cook();
    EXPECT_EQ(vertexPoints(out()), (std::vector<int64_t>{0, 1, 2, 5, 4, 3}));

    // The attribute limit is still on; with an empty selection nothing is compared and the points
    // stay shared.
    setText(node, "group", "none");
    cook();
    EXPECT_EQ(vertexPoints(out()), (std::vector<int64_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(out().pointCount(), 4);

    // Only vertex 3 is selected, so it moves to point 4, while vertex 4 stays on point 1 although
    // its primitive value differs from that of vertex 1.
    setText(node, "group", "three");
    cook();
    EXPECT_EQ(vertexPoints(out()), (std::vector<int64_t>{0, 1, 2, 4, 1, 3}));
}

// A tolerance of 1 would join strings with neighbouring ids if ids were compared as numbers.
// Different strings must split all the same.
TEST_F(SplitPointsTest, StringsCompareByTheirIdsWhateverTheTolerance) {
    struct Case {
        const char* first;
        const char* second;
        std::vector<int64_t> points;
    };
    const Case cases[] = {
        {"a", "b", {0, 1, 2, 5, 4, 3}},
        {"a", "a", {0, 1, 2, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        twoTriangles();
        geo::Attribute* s = in().addAttribute(AttributeOwner::Primitive, "s", Storage::String, 1, 0, nullptr);
        auto& ids = std::get<geo::PageAttribute<int>>(s->values);
        ids.set(0, 0, s->addString(c.first));
        ids.set(1, 0, s->addString(c.second));
        compare("s", 1);
        cook();
        EXPECT_EQ(vertexPoints(out()), c.points) << c.first << " " << c.second;
    }
}

TEST_F(SplitPointsTest, VertexOutsideEveryPrimitiveIsAClassOfItsOwn) {
    setLines(in(), 2, {{0, 1}});
    in().setVertexAndPrimitiveCounts(3, 1);
    // Vertex 2 shares point 1 with vertex 1 but lies in no primitive, so there is no primitive
    // value of "c" to compare. It gets point 2 rather than being matched with the 5 of vertex 1.
    in().setVertexPoint(2, 1);
    setVertexValues(in(), "c", Storage::Float, {5}, AttributeOwner::Primitive);
    compare("c", 1);
    cook();
    EXPECT_EQ(vertexPoints(out()), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(out().pointCount(), 3);
}

TEST_F(SplitPointsTest, EmptyCompareListEndsTheCookEarly) {
    twoTriangles();
    setVertexValues(in(), "c", Storage::Float, {0, 1, 2, 3, 4, 5});
    // No attribute is called "other", so the list of attributes to compare ends up empty. The cook
    // still succeeds and is counted, but it neither splits points nor promotes, although "promote"
    // is on.
    compare("other", 0.001);
    setParm(node, "promote", 0, 1);
    const int32_t before = node.cookCount();
    cook();
    EXPECT_EQ(node.cookCount(), before + 1);
    EXPECT_EQ(vertexPoints(out()), vertexPoints(in()));
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "c"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "c"), nullptr);

    // A negative tolerance reads back as 0.
    setParm(node, "tol", 0, -1);
    EXPECT_EQ(params::readFloat(node.parms(), "tol"), 0);
}

TEST_F(SplitPointsTest, NewPointsCarryPointValuesAndGroups) {
    twoTriangles();
    // New point 4 is a copy of point 1 and new point 5 a copy of point 2, so their "w" must be 11
    // and 12.
    setVertexValues(in(), "w", Storage::Int64, {10, 11, 12, 13}, AttributeOwner::Point);
    geo::Attribute* name = in().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    std::get<geo::PageAttribute<int>>(name->values).set(2, 0, name->addString("two"));
    geo::ElementGroup* ordered = in().addGroup(AttributeOwner::Point, "ordered", true, false);
    // Added as 2, 0, 1 so that a group rebuilt in numeric order would fail the check below.
    ordered->add(2);
    ordered->add(0);
    ordered->add(1);
    in().addGroup(AttributeOwner::Point, "one", false, false)->add(1);
    cook();
    ASSERT_EQ(out().pointCount(), 6);
    EXPECT_EQ(sop_test::tupleOf(out(), AttributeOwner::Point, "w", 4), (std::vector<double>{11}));
    EXPECT_EQ(sop_test::tupleOf(out(), AttributeOwner::Point, "w", 5), (std::vector<double>{12}));
    const geo::Attribute* outName = out().findAttribute(AttributeOwner::Point, "name");
    const auto& ids = std::get<geo::PageAttribute<int>>(outName->values);
    EXPECT_EQ(ids.get(5, 0), ids.get(2, 0));
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Point, "one"), (std::vector<int64_t>{1, 4}));
    const geo::ElementGroup* group = out().groupTables[0].find("ordered");
    ASSERT_NE(group, nullptr);
    std::vector<int64_t> order;
    for (const int64_t e : group->order) {
        // Negative entries in the order list are no element numbers and are left out of the
        // comparison.
        if (e >= 0) {
            order.push_back(e);
        }
    }
    // The copies are appended after the existing members, by rising number, instead of standing
    // next to their sources 1 and 2.
    EXPECT_EQ(order, (std::vector<int64_t>{2, 0, 1, 4, 5}));
}

TEST_F(SplitPointsTest, EdgeGroupsKeepEdgesAlongPrimitives) {
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    // A closed two-vertex primitive 0-1 and an open line 1-2; point 1 is shared.
    setLines(in(), 3, {{0, 1}, {1, 2}}, false);
    // setLines opens or closes all its lines alike, so the first one is closed here on its own.
    in().setPrimitive(0, 0, 2, true);
    geo::EdgeGroup* edges = in().edgeGroups.create("e", false);
    edges->add(0, 1);
    edges->add(1, 2);
    // Points 0 and 2 are joined by no primitive, before or after the split.
    edges->add(0, 2);
    cook();
    // Vertex 2 moves from point 1 to point 3, so the second line now runs 3-2. That leaves 0-1 as
    // the only edge of the group that still lies along a primitive.
    EXPECT_EQ(vertexPoints(out()), (std::vector<int64_t>{0, 1, 3, 2}));
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "e"), (Edges{{0, 1}}));
}

TEST_F(SplitPointsTest, Promotion) {
    twoTriangles();
    setVertexValues(in(), "N", Storage::Double, {1, 2, 3, 4, 5, 6});
    geo::Attribute* label =
        in().addAttribute(AttributeOwner::Primitive, "label", Storage::String, 1, 0, nullptr);
    for (int64_t prim = 0; prim < 2; ++prim) {
        // Both labels are the same text, since differing strings would split the points whatever
        // the tolerance.
        std::get<geo::PageAttribute<int>>(label->values).set(prim, 0, label->addString("b"));
    }
    // A point attribute with the same name but another storage is already there. The promoted
    // values must replace it, storage included, so neither the 7s nor the Int type may survive.
    setVertexValues(in(), "N", Storage::Int, {7, 7, 7, 7}, AttributeOwner::Point);
    compare("N label", 100);
    setParm(node, "promote", 0, 1);
    cook();
    // Nothing is split with this tolerance; each point takes its lowest vertex's value.
    EXPECT_EQ(out().pointCount(), 4);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "label"), nullptr);
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->storage, Storage::Double);
    std::vector<double> values;
    for (int64_t p = 0; p < 4; ++p) {
        values.push_back(n->getAsDouble(p, 0));
    }
    // Point 1 is held by vertices 1 and 4 with the values 2 and 5 and takes 2; point 2 takes 3
    // from vertex 2 rather than 4 from vertex 3. Point 3 has only vertex 5 and gets 6.
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 6}));
    const geo::Attribute* promoted = out().findAttribute(AttributeOwner::Point, "label");
    ASSERT_NE(promoted, nullptr);
    const auto& ids = std::get<geo::PageAttribute<int>>(promoted->values);
    for (int64_t p = 0; p < 4; ++p) {
        TrackedString text;
        ASSERT_TRUE(strings.get(ids.get(p, 0), text)) << p;
        EXPECT_EQ(text, "b") << p;
        // The id must also be registered with the new attribute; finding its text in the shared
        // table would not prove that.
        EXPECT_EQ(promoted->stringIds.count(ids.get(p, 0)), 1u) << p;
    }
}

TEST_F(SplitPointsTest, PromotedPositionsAndVertexBeforePrimitive) {
    twoTriangles();
    setVertexValues(in(), "P", Storage::Float, {10, 11, 12, 13, 14, 15});
    setVertexValues(in(), "v", Storage::Float, {1, 1, 1, 1, 1, 1});
    setVertexValues(in(), "v", Storage::Float, {4, 5}, AttributeOwner::Primitive);
    // The tolerance lies above all differences in the data, so no point is split and the output
    // keeps four points.
    compare("v P", 100);
    setParm(node, "promote", 0, 1);
    cook();
    EXPECT_EQ(xs(out()), (std::vector<double>{10, 11, 12, 15}));
    // The vertex values of "v" are all 1, so 5 here and 4 below can only come from the primitives:
    // where both owners have the attribute, the primitive value is the one left on the point.
    EXPECT_EQ(sop_test::tupleOf(out(), AttributeOwner::Point, "v", 3), (std::vector<double>{5}));
    EXPECT_EQ(sop_test::tupleOf(out(), AttributeOwner::Point, "v", 0), (std::vector<double>{4}));
}

// A vertex "P" writes the positions only when it is stored as they are; any
// other is removed and leaves them alone.
TEST_F(SplitPointsTest, PromotedPositionsOnlyFromTheirOwnStorage) {
    // The x, y and z of the four points as setLines places them.
    const std::vector<double> untouched = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    const struct {
        Storage storage;
        std::vector<double> positions;
    } cases[] = {
        {Storage::Float, {10, 11, 12, 13, 14, 15, 16, 17, 18, 25, 26, 27}},
        {Storage::Double, untouched},
        {Storage::Int, untouched},
    };
    for (const auto& c : cases) {
        twoTriangles();
        // Vertex v holds 10 + 3v and the two numbers after it. Point 3 is held by vertex 5 alone,
        // so with Float storage it moves to 25, 26, 27.
        setVertexValues(in(), "P", c.storage, countingFrom10(3), AttributeOwner::Vertex, 3);
        compare("P", 100);
        setParm(node, "promote", 0, 1);
        cook();
        // All three components are collected, so a promotion that wrote only x would fail too.
        std::vector<double> positions;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            const std::vector<double> xyz = sop_test::tupleOf(out(), AttributeOwner::Point, "P", p);
            positions.insert(positions.end(), xyz.begin(), xyz.end());
        }
        EXPECT_EQ(positions, c.positions) << static_cast<int>(c.storage);
        EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "P"), nullptr) << static_cast<int>(c.storage);
    }
}

// Promotions whose outputs stay as they are, on twoTriangles.
TEST_F(SplitPointsTest, PromotionDigests) {
    struct Case {
        const char* what;
        void (*attributes)(geo::Detail&);
        const char* compared;
        double tol;
        bool promote;
        uint64_t digest;
    };
    // The first case leaves the points shared under a tolerance of 100, while the second splits
    // the same data with 0.001. In the last case vertex 3 holds 2 against the 1 of vertex 2, so
    // point 2 splits, whereas vertices 1 and 4 agree and keep sharing point 1.
    const Case cases[] = {
        {"float vertex P of three",
         [](geo::Detail& d) {
             setVertexValues(d, "P", Storage::Float, countingFrom10(3), AttributeOwner::Vertex, 3);
         },
         "P", 100, true, 0xdf3c7a7098a91a96},
        {"float vertex P of three, split",
         [](geo::Detail& d) {
             setVertexValues(d, "P", Storage::Float, countingFrom10(3), AttributeOwner::Vertex, 3);
         },
         "P", 0.001, true, 0x843b87b8de85a6b5},
        {"float vertex P of one and primitive v",
         [](geo::Detail& d) {
             setVertexValues(d, "P", Storage::Float, countingFrom10(1));
             setVertexValues(d, "v", Storage::Float, {4, 5}, AttributeOwner::Primitive);
         },
         "v P", 0.5, true, 0xf1ce93c2a96ee9a6},
        {"double vertex N over an int point N, primitive text",
         [](geo::Detail& d) {
             setVertexValues(d, "N", Storage::Double, countingFrom10(3), AttributeOwner::Vertex, 3);
             setVertexValues(d, "N", Storage::Int, {7, 7, 7, 7}, AttributeOwner::Point);
             geo::Attribute* label =
                 d.addAttribute(AttributeOwner::Primitive, "label", Storage::String, 1, 0, nullptr);
             auto& ids = std::get<geo::PageAttribute<int>>(label->values);
             ids.set(0, 0, label->addString("a"));
             ids.set(1, 0, label->addString("b"));
         },
         "N label", 0.001, true, 0x04517cb6a38b08a5},
        {"64-bit vertex values, not promoted",
         [](geo::Detail& d) {
             setVertexValues(d, "w", Storage::Int64, {1, 1, 1, 2, 1, 1});
         },
         "w", 0.5, false, 0xf8ec72b83ef1bdeb},
    };
    for (const Case& c : cases) {
        twoTriangles();
        c.attributes(in());
        compare(c.compared, c.tol);
        setParm(node, "promote", 0, c.promote ? 1 : 0);
        cook();
        // Both sides are turned into hex text, so a failure prints the digest in the form the
        // table uses.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(out())), sop_test::hexDigest(c.digest))
            << c.what;
    }
}

TEST_F(SplitPointsTest, Failures) {
    source.setHasGeometry(false);
    const int32_t before = node.cookCount();
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    // After the failed cook the output is empty geometry that can still be read.
    EXPECT_EQ(out().pointCount(), 0);
    // The input has to be back before the group is tested, or the missing source would be reported
    // again.
    source.setHasGeometry(true);
    twoTriangles();
    setText(node, "group", "@bad");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @bad");
    // Neither failure is counted: the count is still the one taken before the first cook.
    EXPECT_EQ(node.cookCount(), before);
}

}  // namespace
}  // namespace zv
