/*
 * Builds containers through calls on Detail, writes them as JSON and compares the result with a
 * literal text, so key order, spacing and omitted keys are all fixed. Tests set the point, vertex
 * and primitive counts first, because the later calls address those elements by index. Then come
 * attributes, groups and edge groups, and last the write. Number and string formatting is also
 * tested directly on the append functions, without a container. A change to the format shows up
 * here as a changed literal, and the reader's defaults must agree with the keys left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "core/detail.h"
#include "core/detail_test_support.h"
#include "geo/io/geometry_json.h"
#include "geo/io/geometry_json_locale.h"
#include "geo/io/geometry_json_text.h"

namespace zv::geo {
namespace {

// The string pool comes from the base fixture and backs the Detail of each test. The helpers
// shorten the building steps, and write turns the result into a std::string for comparison.
class GeometryJsonTest : public testing::ContainerTest {
protected:
    // The writer's success flag is not looked at. A refused write leaves the output as it was,
    // here empty, so the comparison in the test would fail anyway.
    std::string write(const Detail& detail) {
        TrackedString out;
        writeGeometryJson(out, detail);
        return std::string(out);
    }

    static void setPoints(Detail& d, int64_t n) { d.setPointCount(n); }

    // Polygons over consecutive vertices; vertex k refers to points[k].
    static void setPolygons(Detail& d, std::initializer_list<int32_t> counts,
                            std::initializer_list<bool> closed, std::initializer_list<int64_t> points) {
        d.setVertexAndPrimitiveCounts(static_cast<int64_t>(points.size()),
                                      static_cast<int64_t>(counts.size()));
        int64_t v = 0;
        for (int64_t p : points) {
            d.setVertexPoint(v++, p);
        }
        int64_t start = 0, p = 0;
        auto c = closed.begin();
        for (int32_t n : counts) {
            d.setPrimitive(p++, start, n, *c++);
            start += n;
        }
    }

    // Adds a float attribute and fills it from a flat list, size values to an element. Elements
    // beyond the list keep the defaults, so an empty list is allowed. The size must be at least 1,
    // as it is used as a divisor.
    static Attribute* floats(Detail& d, AttributeOwner owner, const char* name, int64_t size,
                             std::initializer_list<double> values, int32_t typeInfo = 0,
                             const double* defaults = nullptr) {
        Attribute* a = d.addAttribute(owner, name, Storage::Float, size, typeInfo, defaults);
        int64_t i = 0;
        for (double v : values) {
            // With size 3, the value at index 4 goes to element 4 / 3 = 1, component 4 % 3 = 1.
            a->setFromDouble(i / size, i % size, v);
            ++i;
        }
        return a;
    }

    // A new container already has P, so tests that are not about attributes remove it to keep
    // their expected text short.
    static void removeP(Detail& d) { d.attributes(AttributeOwner::Point).remove("P"); }
};

// The four top-level keys are written even when there is nothing to put in them.
TEST_F(GeometryJsonTest, EmptyDetailWritesTheFourEmptyKeys) {
    Detail d(&strings);
    removeP(d);
    EXPECT_EQ(write(d), R"({"points": 0, "primitives": [], "attributes": {}, "groups": {}})");
}

// P appears without size or type info, and its values are an empty list because there are no
// points.
TEST_F(GeometryJsonTest, NewDetailWritesItsPositionAttribute) {
    Detail d(&strings);
    EXPECT_EQ(
        write(d),
        R"({"points": 0, "primitives": [], "attributes": {"point": [{"name": "P", "values": []}]}, "groups": {}})");
}

// One container with each primitive type, attributes on several owners and each form of group, to
// show how the parts of the document join up.
TEST_F(GeometryJsonTest, WorkedExample) {
    Detail d(&strings);
    setPoints(d, 3);
    d.setVertexAndPrimitiveCounts(8, 3);
    // The eight vertices split into 3 for the triangle, 2 for the open polyline and 3 for the
    // curve, so the primitives below start at 0, 3 and 5.
    const int64_t vertexPoints[] = {0, 1, 2, 2, 0, 0, 1, 2};
    for (int64_t v = 0; v < 8; ++v) {
        d.setVertexPoint(v, vertexPoints[v]);
    }
    d.setPrimitive(0, 0, 3, true);
    d.setPrimitive(1, 3, 2, false);
    const double knots[] = {0.0, 1.0};
    // Kind 2 is written as "bezier" and kind 1, used further down, as "nurbs". The 3 after the
    // closed flag is the order, and the final 2 the number of knots taken from the array.
    d.setCurvePrimitive(2, 2, 5, 3, false, 3, knots, 2);
    // P exists already, yet the output holds a single P entry with these values.
    floats(d, AttributeOwner::Point, "P", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    const double ones[] = {1, 1, 1};
    // Type info 5 is written as "color", and the defaults of 1 appear because they are not zero.
    floats(d, AttributeOwner::Point, "Cd", 3, {1, 0, 0, 0, 1, 0, 0.5, 0.5, 1}, 5, ones);
    Attribute* name = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    // A string attribute stores ids as ints. addString gives the id for a text, and the writer
    // turns the ids back into texts.
    auto& ids = std::get<PageAttribute<int>>(name->values);
    ids.set(0, 0, name->addString("face"));
    ids.set(1, 0, name->addString("edge"));
    ids.set(2, 0, name->addString("arc"));
    Attribute* scale = d.addAttribute(AttributeOwner::Detail, "scale", Storage::Double, 1, 0, nullptr);
    scale->setFromDouble(0, 0, 2.5);
    // The first flag makes a group ordered and the second makes it internal. Adding 2 before 0
    // therefore has to come out as [2, 0], while "open" is unordered.
    ElementGroup* ends = d.addGroup(AttributeOwner::Point, "ends", true, false);
    ends->add(2);
    ends->add(0);
    ElementGroup* open = d.addGroup(AttributeOwner::Primitive, "open", false, false);
    open->add(1);
    open->add(2);
    EdgeGroup* rim = d.edgeGroups.create("rim", false);
    rim->add(0, 1);
    rim->add(1, 2);
    // This group is internal, so the expected text has no trace of it.
    d.addGroup(AttributeOwner::Point, "hidden", false, true)->add(1);

    // "closed" is written just where it differs from the default of the type. The closed triangle
    // and the open Bezier curve leave it out, and the open polyline needs it.
    EXPECT_EQ(
        write(d),
        R"({"points": 3, "primitives": [{"type": "polygon", "counts": [3], "vertices": [0, 1, 2]}, )"
        R"({"type": "polygon", "closed": false, "counts": [2], "vertices": [2, 0]}, )"
        R"({"type": "bezier", "order": 3, "counts": [3], "vertices": [0, 1, 2], "knots": [[0, 1]]}], )"
        R"("attributes": {"point": [{"name": "P", "values": [0, 0, 0, 1, 0, 0, 0, 1, 0]}, )"
        R"({"name": "Cd", "size": 3, "typeinfo": "color", "defaults": [1, 1, 1], "values": [1, 0, 0, 0, 1, 0, 0.5, 0.5, 1]}], )"
        R"("primitive": [{"name": "name", "type": "string", "values": ["face", "edge", "arc"]}], )"
        R"("detail": [{"name": "scale", "type": "float64", "values": [2.5]}]}, )"
        R"("groups": {"point": [{"name": "ends", "ordered": true, "elements": [2, 0]}], )"
        R"("primitive": [{"name": "open", "elements": [1, 2]}], "edge": [{"name": "rim", "edges": [0, 1, 1, 2]}]}})");
}

// Neighbouring primitives with the same kind, closed flag and order share one entry with several
// counts. A change in one of the three starts a new entry.
TEST_F(GeometryJsonTest, RunsSplitOnKindClosedFlagAndOrder) {
    Detail d(&strings);
    removeP(d);
    setPoints(d, 4);
    // closed triangle, closed quad, open polyline, NURBS 4, NURBS 4, NURBS 3,
    // closed NURBS 3, NURBS 3.
    const int32_t counts[] = {3, 4, 2, 4, 4, 3, 3, 3};
    int64_t total = 0;
    for (int32_t n : counts) {
        total += n;
    }
    // The counts add up to 26 vertices.
    d.setVertexAndPrimitiveCounts(total, 8);
    for (int64_t v = 0; v < total; ++v) {
        // The point numbers cycle through 0 to 3, so the expected vertices show where a primitive
        // starts. Primitive 2 starts at vertex 7 and lists 3, 0.
        d.setVertexPoint(v, v % 4);
    }
    int64_t start = 0;
    // The comma operator moves start past the primitive just set, so its vertices and those of the
    // next one do not overlap.
    d.setPrimitive(0, start, 3, true), start += 3;
    d.setPrimitive(1, start, 4, true), start += 4;
    d.setPrimitive(2, start, 2, false), start += 2;
    const double k[] = {0, 0, 1, 1};
    d.setCurvePrimitive(3, 1, start, 4, false, 4, k, 4), start += 4;
    // This curve takes two of the four knots in k. It shares an entry with primitive 3 all the
    // same, since knot count does not split a run.
    d.setCurvePrimitive(4, 1, start, 4, false, 4, k, 2), start += 4;
    d.setCurvePrimitive(5, 1, start, 3, false, 3, nullptr, 0), start += 3;
    d.setCurvePrimitive(6, 1, start, 3, true, 3, nullptr, 0), start += 3;
    d.setCurvePrimitive(7, 1, start, 3, false, 3, nullptr, 0);

    // Primitives 5 and 7 agree in kind, flag and order but stay apart because the closed curve 6
    // lies between them. Merging them would change the primitive order. A curve without knots
    // still writes an empty list, so the knot lists stay matched to the counts.
    EXPECT_EQ(
        write(d),
        R"({"points": 4, "primitives": [{"type": "polygon", "counts": [3, 4], "vertices": [0, 1, 2, 3, 0, 1, 2]}, )"
        R"({"type": "polygon", "closed": false, "counts": [2], "vertices": [3, 0]}, )"
        R"({"type": "nurbs", "order": 4, "counts": [4, 4], "vertices": [1, 2, 3, 0, 1, 2, 3, 0], "knots": [[0, 0, 1, 1], [0, 0]]}, )"
        R"({"type": "nurbs", "order": 3, "counts": [3], "vertices": [1, 2, 3], "knots": [[]]}, )"
        R"({"type": "nurbs", "closed": true, "order": 3, "counts": [3], "vertices": [0, 1, 2], "knots": [[]]}, )"
        R"({"type": "nurbs", "order": 3, "counts": [3], "vertices": [3, 0, 1], "knots": [[]]}], )"
        R"("attributes": {}, "groups": {}})");
}

// A container without any knots has no curve data, and its primitives are then written as polygons
// whatever kind was passed. In the run test above, curves without knots stay "nurbs" because
// others in the container have some.
TEST_F(GeometryJsonTest, WithoutKnotsEveryPrimitiveIsAPolygon) {
    Detail d(&strings);
    removeP(d);
    setPoints(d, 3);
    d.setVertexAndPrimitiveCounts(3, 1);
    for (int64_t v = 0; v < 3; ++v) {
        d.setVertexPoint(v, v);
    }
    // The curve is open, and as a polygon it must say so with "closed": false. Its order is not
    // written.
    d.setCurvePrimitive(0, 2, 0, 3, false, 3, nullptr, 0);
    ASSERT_FALSE(d.hasCurveData());
    EXPECT_EQ(write(d), R"({"points": 3, "primitives": [{"type": "polygon", "closed": false, "counts": [3], )"
                        R"("vertices": [0, 1, 2]}], "attributes": {}, "groups": {}})");
}

// The document has no separate vertex numbers: a vertex is known by its place when the primitives
// are walked in order. Values and group members must be renumbered to match, and a vertex outside
// the primitives drops out.
TEST_F(GeometryJsonTest, VertexValuesAndGroupsFollowPrimitiveOrder) {
    Detail d(&strings);
    removeP(d);
    setPoints(d, 3);
    // Vertex 4 is used by no primitive; primitive 0 uses vertices 2 and 3,
    // primitive 1 vertices 0 and 1.
    d.setVertexAndPrimitiveCounts(5, 2);
    const int64_t vertexPoints[] = {0, 1, 2, 0, 1};
    for (int64_t v = 0; v < 5; ++v) {
        d.setVertexPoint(v, vertexPoints[v]);
    }
    // The walk visits vertices 2, 3, 0, 1, so these become 0, 1, 2, 3 in the text.
    d.setPrimitive(0, 2, 2, false);
    d.setPrimitive(1, 0, 2, false);
    Attribute* id = d.addAttribute(AttributeOwner::Vertex, "id", Storage::Int, 1, 0, nullptr);
    for (int64_t v = 0; v < 5; ++v) {
        // Values of 10 + v make the origin of each one visible. The output 12, 13, 10, 11 follows
        // the walk, and the 14 of vertex 4 is gone.
        id->setFromDouble(v, 0, static_cast<double>(10 + v));
    }
    // The members 0, 3 and 4 are taken by stored index and then renumbered: 0 becomes 2, 3 becomes
    // 1 and 4 is dropped. The result [2, 1] is not sorted again.
    ElementGroup* unordered = d.addGroup(AttributeOwner::Vertex, "u", false, false);
    unordered->add(0);
    unordered->add(4);
    unordered->add(3);
    // The order of adding is kept. 4 is dropped, 1 becomes 3 and 2 becomes 0.
    ElementGroup* ordered = d.addGroup(AttributeOwner::Vertex, "o", true, false);
    ordered->add(4);
    ordered->add(1);
    ordered->add(2);

    EXPECT_EQ(write(d),
              R"({"points": 3, "primitives": [{"type": "polygon", "closed": false, "counts": [2, 2], )"
              R"("vertices": [2, 0, 0, 1]}], "attributes": {"vertex": [{"name": "id", "type": "int", )"
              R"("values": [12, 13, 10, 11]}]}, "groups": {"vertex": [{"name": "u", "elements": [2, 1]}, )"
              R"({"name": "o", "ordered": true, "elements": [3, 0]}]}})");
}

// A point P leaves out size and type info. On another owner the same name is treated like any
// attribute and has to state them.
TEST_F(GeometryJsonTest, OnlyThePointPositionLosesSizeAndTypeInfo) {
    Detail d(&strings);
    d.P()->typeInfo = 3;
    floats(d, AttributeOwner::Vertex, "P", 3, {}, 1);
    floats(d, AttributeOwner::Primitive, "P", 2, {}, 0);
    // The detail owner has one element even in an empty container, so its values are listed while
    // those of the other owners are empty. Type info 14 produces no "typeinfo" key.
    floats(d, AttributeOwner::Detail, "P", 3, {1, 2, 3}, 14);
    floats(d, AttributeOwner::Detail, "N", 3, {0, 0, 1}, 4);
    EXPECT_EQ(write(d),
              R"({"points": 0, "primitives": [], "attributes": {"point": [{"name": "P", "values": []}], )"
              R"("vertex": [{"name": "P", "size": 3, "typeinfo": "point", "values": []}], )"
              R"("primitive": [{"name": "P", "size": 2, "values": []}], )"
              R"("detail": [{"name": "P", "size": 3, "values": [1, 2, 3]}, )"
              R"({"name": "N", "size": 3, "typeinfo": "normal", "values": [0, 0, 1]}]}, "groups": {}})");
}

// No values are set, so the single detail element shows the defaults themselves, and each case
// checks both the "defaults" key and the number form.
TEST_F(GeometryJsonTest, DefaultsAreWrittenWhenAComponentIsNotZero) {
    struct Case {
        const char* label;
        Storage storage;
        int64_t size;
        TrackedVector<double> defaults;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One nonzero component is enough to write the whole tuple. Negative zero equals zero, so it
    // brings no "defaults" key though its value prints as -0. NaN does not equal zero, so the key
    // appears, with 0 in place of the NaN. A string attribute writes no defaults.
    const Case cases[] = {
        {"int 0 0 1",
         Storage::Int,
         3,
         {0, 0, 1},
         R"("type": "int", "size": 3, "defaults": [0, 0, 1], "values": [0, 0, 1]})"},
        {"int zeros", Storage::Int, 2, {0, 0}, R"("type": "int", "size": 2, "values": [0, 0]})"},
        {"int64", Storage::Int64, 1, {-7}, R"("type": "int64", "defaults": [-7], "values": [-7]})"},
        {"float -0", Storage::Float, 1, {-0.0}, R"("values": [-0]})"},
        {"float NaN", Storage::Float, 1, {nan}, R"("defaults": [0], "values": [0]})"},
        {"double",
         Storage::Double,
         2,
         {0, 0.25},
         R"("type": "float64", "size": 2, "defaults": [0, 0.25], "values": [0, 0.25]})"},
        {"string", Storage::String, 1, {1}, R"("type": "string", "values": [""]})"},
    };
    for (const Case& c : cases) {
        Detail d(&strings);
        removeP(d);
        // The defaults are passed as doubles whatever the storage, and there must be as many of
        // them as the size says.
        d.addAttribute(AttributeOwner::Detail, "a", c.storage, c.size, 0, c.defaults.data());
        EXPECT_EQ(write(d),
                  std::string(R"({"points": 0, "primitives": [], "attributes": {"detail": [{"name": "a", )") +
                      c.expected + R"(]}, "groups": {}})")
            << c.label;
    }
}

// Doubles get up to 17 significant digits and floats up to 9, which is enough to read back the
// same binary value.
TEST_F(GeometryJsonTest, NumberTexts) {
    struct DoubleCase {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 1e15 is written out in full while 1e17 switches to an exponent. JSON has no form for NaN or
    // infinity, so these become 0. Negative zero keeps its sign.
    const DoubleCase doubles[] = {
        {0.1, "0.10000000000000001"},
        {1e15, "1000000000000000"},
        {1e17, "1e+17"},
        {999999999999999.0, "999999999999999"},
        {-0.0, "-0"},
        {std::nan(""), "0"},
        {inf, "0"},
        {-inf, "0"},
        {2.5, "2.5"},
        {-3.0, "-3"},
        {1e-7, "9.9999999999999995e-08"},
    };
    for (const DoubleCase& c : doubles) {
        // The leading x shows that the number is appended and the text before it stays.
        TrackedString out("x");
        geo::io::appendJsonNumber(out, c.value);
        EXPECT_EQ(out, TrackedString("x") + c.text) << c.text;
    }
    struct FloatCase {
        float value;
        const char* text;
    };
    // Floats have their own digit count: 0.1f is 0.100000001, where widening it to the double form
    // would print more digits. The exponent form starts earlier too, with 1e10 already using it.
    const FloatCase floatCases[] = {
        {0.1f, "0.100000001"},
        {1e7f, "10000000"},
        {9999999.0f, "9999999"},
        {1e10f, "1e+10"},
        {1.0f / 3.0f, "0.333333343"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "0"},
        {std::nanf(""), "0"},
    };
    for (const FloatCase& c : floatCases) {
        TrackedString out;
        geo::io::appendJsonFloat(out, c.value);
        EXPECT_EQ(out, c.text) << c.text;
    }
    TrackedString integers;
    // The lowest 64-bit value has no positive counterpart, so code that negates it before printing
    // would overflow.
    geo::io::appendJsonInteger(integers, std::numeric_limits<int64_t>::min());
    geo::io::appendJsonInteger(integers, 0);
    // The two integers stand side by side, because the append function adds no separator: the
    // final 0 is the second number.
    EXPECT_EQ(integers, "-92233720368547758080");
}

// Quote, backslash, tab, newline and carriage return have short escapes. Other control bytes use
// the four-digit form with lowercase hex, even backspace and form feed, for which JSON has short
// ones.
TEST_F(GeometryJsonTest, StringEscapes) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The text with a zero byte is built with an explicit length, since a plain literal would end
    // at the zero. Byte 0x7f, the UTF-8 bytes and the slash are copied unchanged.
    const Case cases[] = {
        {"a\"b\\c\td", R"("a\"b\\c\td")"},
        {"\n\r", R"("\n\r")"},
        {"\x01", R"("\u0001")"},
        {"\b\f\x1f", R"("\u0008\u000c\u001f")"},
        {std::string("x\0y", 3), R"("x\u0000y")"},
        {"\x7f\xc3\xa9/", "\"\x7f\xc3\xa9/\""},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        TrackedString out;
        // The length is passed along with the pointer, so a zero byte inside the text does not end
        // it. The surrounding quotes come from the function.
        geo::io::appendJsonString(out, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(out, c.text) << c.text;
    }
}

// A quote in a name would end the JSON string early if it were copied as it is.
TEST_F(GeometryJsonTest, AttributeAndGroupNamesAreEscaped) {
    Detail d(&strings);
    removeP(d);
    d.addAttribute(AttributeOwner::Detail, "q\"t", Storage::Float, 1, 0, nullptr);
    EXPECT_EQ(
        write(d),
        R"({"points": 0, "primitives": [], "attributes": {"detail": [{"name": "q\"t", "values": [0]}]}, "groups": {}})");
}

// Internal groups do not reach the document, and a removed member leaves no gap behind.
TEST_F(GeometryJsonTest, InternalAndRemovedGroupMembersAreSkipped) {
    Detail d(&strings);
    removeP(d);
    setPoints(d, 4);
    d.addGroup(AttributeOwner::Point, "inner", false, true)->add(0);
    // The sole primitive group is internal, so the "primitive" key is missing altogether instead
    // of holding an empty list.
    d.addGroup(AttributeOwner::Primitive, "alsoInner", false, true);
    ElementGroup* ordered = d.addGroup(AttributeOwner::Point, "ord", true, false);
    ordered->add(3);
    ordered->add(1);
    ordered->add(2);
    // Taking 1 out of 3, 1, 2 leaves 3, 2 in the order of adding.
    ordered->remove(1);
    ElementGroup* all = d.addGroup(AttributeOwner::Point, "all", false, false);
    // The end of the range is not included: 0 to 4 sets the members 0, 1, 2 and 3.
    all->setRange(0, 4, true);
    d.edgeGroups.create("hiddenEdges", true)->add(0, 1);
    EdgeGroup* edges = d.edgeGroups.create("e", false);
    edges->add(0, 1);
    edges->add(2, 3);
    edges->add(1, 2);
    // The middle edge goes, and the remaining two keep their order.
    edges->remove(2, 3);
    // A group that is empty but not internal is still written, with an empty list, so its name
    // survives.
    d.edgeGroups.create("none", false);

    EXPECT_EQ(
        write(d),
        R"({"points": 4, "primitives": [], "attributes": {}, "groups": {"point": [)"
        R"({"name": "ord", "ordered": true, "elements": [3, 2]}, {"name": "all", "elements": [0, 1, 2, 3]}], )"
        R"("edge": [{"name": "e", "edges": [0, 1, 1, 2]}, {"name": "none", "edges": []}]}})");
}

// Covers the three situations of a long member set: a stretch with no members, one that is full
// and one with a single member near the end.
TEST_F(GeometryJsonTest, LargeUnorderedGroupsSkipClearPagesAndEnumerateFullOnes) {
    Detail d(&strings);
    removeP(d);
    setPoints(d, 3000);
    ElementGroup* g = d.addGroup(AttributeOwner::Point, "g", false, false);
    // Members are 1024 to 2047. The 1024 elements before them are clear, and after them just 2999
    // is set.
    g->setRange(1024, 2048, true);
    g->add(2999);
    const std::string text = write(d);
    std::string expected =
        R"({"points": 3000, "primitives": [], "attributes": {}, "groups": {"point": [{"name": "g", "elements": [)";
    // A separator after every number is right here, because 2999 always follows.
    for (int i = 1024; i < 2048; ++i) {
        expected += std::to_string(i) + ", ";
    }
    expected += R"(2999]}]}})";
    EXPECT_EQ(text, expected);
}

// The document is appended, so a caller can write it as the value of a key in a larger text.
TEST_F(GeometryJsonTest, TextAlreadyInTheOutputStaysInFront) {
    Detail d(&strings);
    removeP(d);
    TrackedString out("\"geometry\": ");
    writeGeometryJson(out, d);
    EXPECT_EQ(out, R"("geometry": {"points": 0, "primitives": [], "attributes": {}, "groups": {}})");
}

// In a locale with a decimal comma, the C formatting functions print 0,1 for 0.1, which would
// break the JSON. The same container is therefore written before and after such a locale is
// enabled.
TEST_F(GeometryJsonTest, DecimalCommaLocaleChangesNoByte) {
    Detail d(&strings);
    setPoints(d, 2);
    // The values cover fractions, an exponent and whole numbers in float, and the attribute w
    // below adds double.
    floats(d, AttributeOwner::Point, "P", 3, {0.1, 2.5, -1e10, 1.0 / 3.0, 0, 7});
    Attribute* w = d.addAttribute(AttributeOwner::Detail, "w", Storage::Double, 2, 0, nullptr);
    w->setFromDouble(0, 0, 0.1);
    w->setFromDouble(0, 1, 1e20);
    const std::string expected = write(d);
    // The text is fixed first, so the later comparison is made with a known good result and not
    // just with itself.
    ASSERT_EQ(
        expected,
        R"({"points": 2, "primitives": [], "attributes": {"point": [{"name": "P", "values": )"
        R"([0.100000001, 2.5, -1e+10, 0.333333343, 0, 7]}], "detail": [{"name": "w", "type": "float64", "size": 2, )"
        R"("values": [0.10000000000000001, 1e+20]}]}, "groups": {}})");
    zv::locale_test::ScopedCommaLocale locale;
    // A machine may have no such locale. The test then counts as skipped, though the check of the
    // text above has already run.
    if (!locale.enable()) {
        GTEST_SKIP() << "no decimal-comma locale could be made";
    }
    EXPECT_EQ(write(d), expected);
}

}  // namespace
}  // namespace zv::geo
