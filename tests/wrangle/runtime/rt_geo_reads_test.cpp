/*
 * Checks the read side of the wrangle runtime: counts, attributes, groups, topology and bounds of
 * input geometry. The fixture owns four inputs, one of them missing, and hands them to a host; a
 * rig then runs one read per row and its registers are compared with the expected values.
 * Attribute reads return a value and a success flag, because 0 is also a legitimate value. Bad
 * input numbers, element numbers and names must give a defined result and never an error. Tests
 * add attributes and groups to the shared geometry before they create the rig.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "wrangle/geo_read_rig.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::GeoHost;
using testing::GeoRig;
using testing::kFloatT;
using testing::kIntT;
using testing::kMat3T;
using testing::kStringT;
using testing::kVec2T;
using testing::kVec4T;
using testing::kVecT;
using testing::Operand;

constexpr int32_t kPoint = 0, kPrim = 1, kVertex = 2, kDetail = 3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Adds a numeric attribute and fills it row by row, one inner list per element. The geometry must
// already have at least as many elements as there are rows, and a row may not be longer than the
// tuple size. The storage argument decides how the doubles are kept, which the conversion test
// relies on.
geo::Attribute* addFloats(geo::Detail& d, geo::AttributeOwner owner, const char* name, int64_t tuple,
                          const std::vector<std::vector<double>>& values,
                          geo::Storage storage = geo::Storage::Float) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, tuple, 0, nullptr);
    for (size_t e = 0; e < values.size(); ++e) {
        for (size_t c = 0; c < values[e].size(); ++c) {
            a->setFromDouble(static_cast<int64_t>(e), static_cast<int64_t>(c), values[e][c]);
        }
    }
    return a;
}

// The operands of an attribute read: result, input, element, vertex, success.
std::vector<Operand> attribOperands(Type result, int32_t input, int32_t element, int32_t vertex = -1) {
    // The success operand starts at 7, a value that no read produces, so a test notices when the
    // flag is not written.
    return {Operand::result(result), Operand::i(input), Operand::i(element), Operand::i(vertex),
            Operand::i(7)};
}

// Inputs 0 to 3 are a quad, two triangles, geometry without elements, and no geometry. The host
// refers to these objects, so attributes added later in a test are seen by the reads.
class GeoReadsTest : public ::testing::Test {
protected:
    GeoReadsTest() : quad(&strings), triangles(&strings), empty(&strings) {
        testing::buildQuad(quad);
        testing::buildTwoTriangles(triangles);
        host.setInput(0, &quad);
        host.setInput(1, &triangles);
        host.setInput(2, &empty);
        host.setInput(3, nullptr);
    }

    // Declared before the geometry that points to it: members are built in this order and
    // destroyed in reverse, so the table outlives its users.
    StringsTable strings;
    geo::Detail quad;
    geo::Detail triangles;
    geo::Detail empty;
    GeoHost host;
};

TEST_F(GeoReadsTest, MissingGeometryReadsAsNothing) {
    struct Case {
        const char* what;
        GeoContext* context;
        int32_t input;
    };
    // These four ways of having no geometry must behave alike for all the calls below.
    const Case cases[] = {{"no context", nullptr, 0},
                          {"input without geometry", &host, 3},
                          {"input number out of range", &host, 9},
                          {"negative input", &host, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeoRig count(rt::geoCount, kPoint, {Operand::result(kIntT), Operand::i(c.input)}, c.context);
        count.run();
        EXPECT_EQ(count.integer(0), 0);

        GeoRig point(rt::geoAttrib, kPoint, attribOperands(kVecT, c.input, 0), c.context, "P");
        // Puts a 9 in the first component beforehand, so a read that fails without clearing its
        // result is caught.
        point.setFloat(0, 0, 9.0f);
        point.run();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(point.number(0, 0, k), 0.0f);
        }
        EXPECT_EQ(point.integer(4), 0);

        GeoRig detail(rt::geoAttrib, kDetail, attribOperands(kFloatT, c.input, 0), c.context, "P");
        detail.run();
        EXPECT_EQ(detail.integer(4), 0);

        // With no geometry all seven codes give -1. That includes code 2, the vertex count, which
        // gives 0 when the geometry exists but the primitive does not.
        for (int code = 0; code <= 6; ++code) {
            GeoRig topo(rt::geoTopology, code,
                        {Operand::result(kIntT), Operand::i(c.input), Operand::i(0), Operand::i(0)},
                        c.context);
            topo.run();
            EXPECT_EQ(topo.integer(0), -1) << "code " << code;
        }
        GeoRig prims(rt::geoTopoArray, 0,
                     {Operand::result(kIntT | kArrayFlag), Operand::i(c.input), Operand::i(0)}, c.context);
        prims.run();
        // The result is an existing array without elements, not a missing one, so a program can go
        // on using it.
        EXPECT_TRUE(prims.validArray(0));
        EXPECT_TRUE(prims.ints(0).empty());
    }
}

TEST_F(GeoReadsTest, CountsPerClass) {
    const struct {
        int32_t cls;
        int32_t input;
        int32_t expected;
    } rows[] = {{kPoint, 0, 4}, {kPrim, 0, 1},   {kVertex, 0, 4}, {kPoint, 1, 4},
                {kPrim, 1, 2},  {kVertex, 1, 6}, {kPoint, 2, 0},  {kPrim, 2, 0}};
    for (const auto& row : rows) {
        GeoRig rig(rt::geoCount, row.cls, {Operand::result(kIntT), Operand::i(row.input)}, &host);
        rig.run();
        EXPECT_EQ(rig.integer(0), row.expected) << "class " << row.cls << " input " << row.input;
    }
}

TEST_F(GeoReadsTest, PointIndexOutOfRangeGivesZerosAndNoSuccess) {
    const struct {
        int32_t element;
        float x;
        int32_t success;
    } rows[] = {{-1, 0, 0}, {4, 0, 0}, {1, 1, 1}, {2, 1, 1}};
    for (const auto& row : rows) {
        GeoRig rig(rt::geoAttrib, kPoint, attribOperands(kVecT, 0, row.element), &host, "P");
        rig.run();
        EXPECT_EQ(rig.number(0), row.x) << row.element;
        EXPECT_EQ(rig.integer(4), row.success) << row.element;
    }
    // An unknown name looks the same to the program as a number out of range: zero and no success.
    GeoRig absent(rt::geoAttrib, kPoint, attribOperands(kVecT, 0, 1), &host, "nothing");
    absent.run();
    EXPECT_EQ(absent.number(0), 0.0f);
    EXPECT_EQ(absent.integer(4), 0);
}

TEST_F(GeoReadsTest, ValuesConvertToTheCompiledType) {
    // The rows cover a fraction of either sign, a value above the int range and NaN, which read as
    // int give 2, -2, the largest int and 0.
    addFloats(quad, geo::AttributeOwner::Point, "v", 3,
              {{2.7, -2.7, 1.5}, {-2.7, 0, 0}, {3e9, 0, 0}, {kNaN, 0, 0}});
    addFloats(quad, geo::AttributeOwner::Point, "d", 1, {{-1e300}, {0.1}, {0}, {0}}, geo::Storage::Double);
    addFloats(quad, geo::AttributeOwner::Point, "i", 1, {{-7}, {0}, {0}, {0}}, geo::Storage::Int);
    // The first value is 2^32 + 5. Reading 64-bit integers as int keeps the low 32 bits, so it
    // gives 5, whereas float and double values stop at the int limits.
    addFloats(quad, geo::AttributeOwner::Point, "l", 1, {{4294967301.0}, {-1}, {0}, {0}},
              geo::Storage::Int64);
    geo::Attribute* names =
        quad.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    // The attribute stores the index that addString returns, not the text itself.
    std::get<0>(names->values).set(0, 0, names->addString("left"));

    struct Case {
        const char* name;
        int32_t element;
        Type type;
        std::vector<float> floats;  // expected components of a float result
        int32_t integer;            // expected value of an int result
        int32_t success;
    };
    // A wider result is padded with zeros, so three stored values fill the first three of nine
    // matrix components. A narrower one takes the leading components, and an int takes the first.
    // A single number read as a vector fills one component and does not spread to the others. A
    // string read as a number gives 0 but still counts as success, since the attribute and the
    // element exist.
    const Case cases[] = {
        {"v", 0, kVec4T, {2.7f, -2.7f, 1.5f, 0.0f}, 0, 1},
        {"v", 0, kVec2T, {2.7f, -2.7f}, 0, 1},
        {"v", 0, kFloatT, {2.7f}, 0, 1},
        {"v", 0, kMat3T, {2.7f, -2.7f, 1.5f, 0, 0, 0, 0, 0, 0}, 0, 1},
        {"v", 0, kIntT, {}, 2, 1},
        {"v", 1, kIntT, {}, -2, 1},
        {"v", 2, kIntT, {}, std::numeric_limits<int32_t>::max(), 1},
        {"v", 3, kIntT, {}, 0, 1},
        {"d", 0, kIntT, {}, std::numeric_limits<int32_t>::min(), 1},
        {"d", 1, kFloatT, {0.1f}, 0, 1},
        {"i", 0, kFloatT, {-7.0f}, 0, 1},
        {"i", 0, kVecT, {-7.0f, 0, 0}, 0, 1},
        {"l", 0, kIntT, {}, 5, 1},
        {"l", 1, kIntT, {}, -1, 1},
        {"name", 0, kFloatT, {0.0f}, 0, 1},
        {"name", 0, kIntT, {}, 0, 1},
        // No array attributes: the first component lands in the handle register.
        {"v", 0, kFloatT | kArrayFlag, {2.7f}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " element " + std::to_string(c.element) + " type " +
                     std::to_string(c.type));
        GeoRig rig(rt::geoAttrib, kPoint, attribOperands(c.type, 0, c.element), &host, c.name);
        // All registers of the result start at 99, so a padded component that was not written
        // would show.
        for (int k = 0; k < registersOf(c.type); ++k) {
            rig.setInt(0, 0, 99, k);
        }
        rig.run();
        if (c.type == kIntT) {
            EXPECT_EQ(rig.integer(0), c.integer);
        }
        for (size_t k = 0; k < c.floats.size(); ++k) {
            EXPECT_EQ(rig.number(0, 0, static_cast<int>(k)), c.floats[k]) << "component " << k;
        }
        EXPECT_EQ(rig.integer(4), c.success);
    }
}

TEST_F(GeoReadsTest, StringReads) {
    geo::Attribute* names =
        quad.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    // The last point has an empty string on purpose: it must read as success, unlike a point that
    // does not exist.
    const char* texts[] = {"a", "a", "b", ""};
    for (int p = 0; p < 4; ++p) {
        std::get<0>(names->values).set(p, 0, names->addString(texts[p]));
    }
    addFloats(quad, geo::AttributeOwner::Point, "i", 1, {{3}, {0}, {0}, {0}}, geo::Storage::Int);

    GeoRig rig(rt::geoAttrib, kPoint, attribOperands(kStringT, 0, 0), &host, "name");
    for (int lane = 0; lane < 5; ++lane) {
        // Lane n reads point n, so lane 4 asks for a point beyond the quad.
        rig.setInt(2, lane, lane);
    }
    rig.run(5);
    const char* expected[] = {"a", "a", "b", "", ""};
    for (int lane = 0; lane < 5; ++lane) {
        EXPECT_EQ(rig.string(0, lane), expected[lane]) << lane;
        EXPECT_EQ(rig.integer(4, lane), lane < 4 ? 1 : 0) << lane;
    }
    // A failed read gives index -1, which reads back as an empty string. Lane 3 has the same text
    // from a real value, so the success flag is what separates them.
    EXPECT_EQ(rig.integer(0, 4), -1);
    // Each lane gets its own pool entry, also for equal strings.
    EXPECT_NE(rig.integer(0, 0), rig.integer(0, 1));

    GeoRig number(rt::geoAttrib, kPoint, attribOperands(kStringT, 0, 0), &host, "i");
    number.run();
    // A numeric attribute is not turned into text: the index is -1, yet success is 1 because the
    // attribute was found.
    EXPECT_EQ(number.integer(0), -1);
    EXPECT_EQ(number.string(0), "");
    EXPECT_EQ(number.integer(4), 1);
}

TEST_F(GeoReadsTest, NameOperandLooksUpPerLane) {
    addFloats(quad, geo::AttributeOwner::Point, "v", 1, {{5}, {6}, {7}, {8}});
    // With the last argument true, the name comes from operand 5 and may differ between lanes,
    // where the other tests fix one name for the whole call.
    GeoRig rig(rt::geoAttrib, kPoint,
               {Operand::result(kFloatT), Operand::i(0), Operand::i(1), Operand::i(-1), Operand::i(-1),
                Operand::s("v")},
               &host, "", true);
    // Lanes 1 and 2 change the name and lane 3 keeps the name but changes the input. A lookup
    // remembered from the previous lane must be renewed when either of them changes.
    rig.setString(5, 1, "P");
    rig.setString(5, 2, "missing");
    rig.setInt(1, 3, 2);  // the same name on another input
    rig.run(5);
    EXPECT_EQ(rig.number(0, 0), 6.0f);
    EXPECT_EQ(rig.number(0, 1), 1.0f);
    EXPECT_EQ(rig.number(0, 2), 0.0f);
    EXPECT_EQ(rig.number(0, 3), 0.0f);
    // Lane 4 returns to the name and input of lane 0 after three different lookups and must find
    // the same value again.
    EXPECT_EQ(rig.number(0, 4), 6.0f);
}

TEST_F(GeoReadsTest, VertexReadsAndPointFallback) {
    // Vertices of the second triangle: 3, 4, 5 on points 0, 2, 3.
    addFloats(triangles, geo::AttributeOwner::Vertex, "uv", 1, {{10}, {11}, {12}, {13}, {14}, {15}});
    addFloats(triangles, geo::AttributeOwner::Point, "w", 1, {{20}, {21}, {22}, {23}});
    struct Case {
        const char* name;
        int32_t element;
        int32_t vertex;  // -1: linear form
        float value;
        int32_t success;
    };
    // Without a vertex number the element is a vertex of the whole geometry; with one, it is a
    // primitive and a corner of it. Primitive 1 starts at vertex 3, so its corner 1 is vertex 4
    // and "uv" reads 14. Corner 3 does not exist and must not run on into whatever follows. "w"
    // exists on points alone, so vertex 4 leads to point 2 and reads 22. "P" at vertex 5 is a real
    // 0 with success.
    const Case cases[] = {
        {"uv", 4, -1, 14, 1}, {"uv", 1, 1, 14, 1}, {"uv", 1, 3, 0, 0}, {"uv", 2, 0, 0, 0},
        {"uv", 6, -1, 0, 0},  {"w", 4, -1, 22, 1}, {"w", 1, 2, 23, 1}, {"w", 1, 3, 0, 0},
        {"w", -1, -1, 0, 0},  {"P", 5, -1, 0, 1},  {"P", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.element) + " " + std::to_string(c.vertex));
        GeoRig rig(rt::geoAttrib, kVertex, attribOperands(kFloatT, 1, c.element, c.vertex), &host, c.name);
        rig.run();
        EXPECT_EQ(rig.number(0), c.value);
        EXPECT_EQ(rig.integer(4), c.success);
    }
}

TEST_F(GeoReadsTest, DetailAndPrimitiveReads) {
    addFloats(triangles, geo::AttributeOwner::Detail, "scale", 1, {{2.5}});
    addFloats(triangles, geo::AttributeOwner::Primitive, "id", 1, {{30}, {31}});
    const struct {
        int32_t cls;
        const char* name;
        int32_t element;
        float value;
        int32_t success;
    } rows[] = {{kDetail, "scale", 0, 2.5f, 1}, {kDetail, "scale", 5, 2.5f, 1}, {kPrim, "id", 1, 31, 1},
                {kPrim, "id", 2, 0, 0},         {kPrim, "scale", 0, 0, 0},      {kDetail, "id", 0, 0, 0}};
    for (const auto& row : rows) {
        GeoRig rig(rt::geoAttrib, row.cls, attribOperands(kFloatT, 1, row.element), &host, row.name);
        rig.run();
        EXPECT_EQ(rig.number(0), row.value) << row.name << " " << row.element;
        EXPECT_EQ(rig.integer(4), row.success) << row.name << " " << row.element;
    }
}

TEST_F(GeoReadsTest, HasAttribHasNoPointFallback) {
    addFloats(triangles, geo::AttributeOwner::Point, "w", 1, {{0}, {0}, {0}, {0}});
    addFloats(triangles, geo::AttributeOwner::Vertex, "uv", 1, {{0}, {0}, {0}, {0}, {0}, {0}});
    const struct {
        int32_t cls;
        const char* name;
        int32_t expected;
    } rows[] = {{kPoint, "w", 1}, {kVertex, "w", 0}, {kVertex, "uv", 1}, {kPoint, "uv", 0},
                {kPoint, "P", 1}, {kDetail, "P", 0}, {kPrim, "w", 0}};
    for (const auto& row : rows) {
        GeoRig rig(rt::geoHasAttrib, row.cls, {Operand::result(kIntT), Operand::i(1), Operand::s(row.name)},
                   &host);
        rig.run();
        EXPECT_EQ(rig.integer(0), row.expected) << row.cls << " " << row.name;
    }
}

TEST_F(GeoReadsTest, GroupMembershipAndCounts) {
    // Groups belong to a class, so the primitive group "first" does not exist for points, which
    // the rows with a point class rely on.
    triangles.addGroup(geo::AttributeOwner::Primitive, "first", false, false)->add(0);
    geo::ElementGroup* corners = triangles.addGroup(geo::AttributeOwner::Point, "corners", false, false);
    corners->add(0);
    corners->add(2);
    corners->add(3);
    triangles.addGroup(geo::AttributeOwner::Vertex, "tip", false, false)->add(5);
    const struct {
        int32_t cls;
        const char* name;
        int32_t element;
        int32_t member;
        int32_t count;
    } rows[] = {{kPrim, "first", 0, 1, 1},    {kPrim, "first", 1, 0, 1},    {kPrim, "first", 2, 0, 1},
                {kPrim, "first", -1, 0, 1},   {kPoint, "corners", 2, 1, 3}, {kPoint, "corners", 1, 0, 3},
                {kVertex, "tip", 5, 1, 1},    {kPoint, "unknown", 0, 0, 0}, {kPoint, "first", 0, 0, 0},
                {kDetail, "corners", 0, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.element));
        GeoRig in(rt::geoInGroup, row.cls,
                  {Operand::result(kIntT), Operand::i(1), Operand::s(row.name), Operand::i(row.element)},
                  &host);
        in.run();
        EXPECT_EQ(in.integer(0), row.member);
        GeoRig count(rt::geoGroupCount, row.cls,
                     {Operand::result(kIntT), Operand::i(1), Operand::s(row.name)}, &host);
        count.run();
        EXPECT_EQ(count.integer(0), row.count);
    }
}

TEST_F(GeoReadsTest, TopologyQueries) {
    // A vertex past the primitives (6, on point 1) and a point no vertex uses (4).
    geo::Detail d(&strings);
    testing::buildMesh(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
                       {{{0, 1, 2}}, {{0, 2, 3}}});
    // Raises the vertex count from 6 to 7 and leaves the two primitives as they are, so vertex 6
    // has a point but no primitive.
    d.setVertexAndPrimitiveCounts(7, 2);
    d.setVertexPoint(6, 1);
    host.setInput(1, &d);
    struct Case {
        int32_t code;
        int32_t a;
        int32_t b;
        int32_t expected;
    };
    // Primitive 1 starts at vertex 3, so its corner 2 is vertex 5, and vertex 4 is its corner 1. A
    // point with several vertices gives the lowest: point 2 is used by vertices 2 and 4 and
    // returns 2. Vertex 6 has a point but no primitive, so code 3 answers 1 while codes 4 and 5
    // answer -1. Failures give -1 except for the vertex count, where a primitive that does not
    // exist has 0 vertices. Code 9 is unknown and gives -1.
    const Case cases[] = {
        {0, 1, 1, 2},  {0, 1, 3, -1}, {0, 1, -1, -1}, {0, 2, 0, -1},  {0, -1, 0, -1},  // primpoint
        {1, 1, 2, 5},  {1, 0, 0, 0},  {1, 1, 3, -1},                                   // primvertex
        {2, 1, 0, 3},  {2, 2, 0, 0},  {2, -1, 0, 0},                                   // primvertexcount
        {3, 5, 0, 3},  {3, 6, 0, 1},  {3, 7, 0, -1},  {3, -1, 0, -1},                  // vertexpoint
        {4, 4, 0, 1},  {4, 6, 0, -1}, {4, 7, 0, -1},                                   // vertexprim
        {5, 4, 0, 1},  {5, 2, 0, 2},  {5, 6, 0, -1},                                   // vertexprimindex
        {6, 0, 0, 0},  {6, 2, 0, 2},  {6, 3, 0, 5},   {6, 4, 0, -1},  {6, 5, 0, -1},   // pointvertex
        {9, 0, 0, -1},
    };
    for (const Case& c : cases) {
        GeoRig rig(rt::geoTopology, c.code,
                   {Operand::result(kIntT), Operand::i(1), Operand::i(c.a), Operand::i(c.b)}, &host);
        rig.run();
        EXPECT_EQ(rig.integer(0), c.expected) << "code " << c.code << " a " << c.a << " b " << c.b;
    }
}

TEST_F(GeoReadsTest, TopologyArrays) {
    // Primitive 4 comes first in vertex order and uses point 7 twice; primitive 1 uses it once.
    geo::Detail d(&strings);
    d.setPointCount(8);
    d.setVertexAndPrimitiveCounts(9, 5);
    // The index is the vertex and the value its point, so point 7 is used by vertices 0, 2 and 6,
    // while point 6 is not used at all.
    const int points[] = {7, 0, 7, 1, 2, 3, 7, 4, 5};
    for (int v = 0; v < 9; ++v) {
        d.setVertexPoint(v, points[v]);
    }
    // The arguments are primitive, first vertex, vertex count and whether it is closed. The
    // primitives deliberately do not follow vertex order.
    d.setPrimitive(4, 0, 3, true);
    d.setPrimitive(0, 3, 2, false);
    d.setPrimitive(1, 5, 3, true);
    d.setPrimitive(2, 8, 1, false);
    // A primitive without vertices, whose start equals the vertex count. It must give an empty
    // list.
    d.setPrimitive(3, 9, 0, false);
    host.setInput(1, &d);
    struct Case {
        int32_t code;
        int32_t number;
        std::vector<int32_t> expected;
    };
    // Codes 0 and 1 list the points and vertices of a primitive, codes 2 and 3 the primitives and
    // vertices of a point. Points keep corner order and repeats, {7, 0, 7} for primitive 4. The
    // primitives of point 7 are {1, 4}: sorted by number and listed once, although 4 comes first
    // in vertex order and uses the point twice.
    const Case cases[] = {
        {0, 4, {7, 0, 7}}, {0, 1, {3, 7, 4}}, {0, 3, {}},     {0, -1, {}}, {0, 5, {}},
        {1, 1, {5, 6, 7}}, {1, -3, {}},       {2, 7, {1, 4}}, {2, 6, {}},  {2, 8, {}},
        {2, -1, {}},       {3, 7, {0, 2, 6}}, {3, 0, {1}},    {3, 6, {}},  {3, 9, {}},
    };
    for (const Case& c : cases) {
        GeoRig rig(rt::geoTopoArray, c.code,
                   {Operand::result(kIntT | kArrayFlag), Operand::i(1), Operand::i(c.number)}, &host);
        rig.run();
        // Even for a number out of range the result is a real, empty array.
        EXPECT_TRUE(rig.validArray(0));
        EXPECT_EQ(rig.ints(0), c.expected) << "code " << c.code << " number " << c.number;
    }
}

TEST_F(GeoReadsTest, BoundingBox) {
    geo::Detail grid(&strings);
    testing::buildSquareGrid(grid);
    geo::Detail lifted(&strings);
    // Two points without primitives suffice, because the bounds come from the points.
    testing::buildMesh(lifted, {{1, 2, 3}, {-1, 4, 3}}, {});
    host.setInput(1, &grid);
    host.setInput(3, &lifted);
    struct Case {
        int32_t input;
        int32_t code;
        float expected[3];
    };
    // Codes 0 to 3 give minimum, maximum, centre and size. For the points (1, 2, 3) and (-1, 4, 3)
    // these are (-1, 2, 3), (1, 4, 3), (0, 3, 3) and (2, 2, 0). Geometry without points and an
    // input that does not exist both give zeros, so the start values of a minimum search must not
    // leak out.
    const Case cases[] = {
        {1, 0, {-5, 0, -5}}, {1, 1, {5, 0, 5}}, {1, 2, {0, 0, 0}}, {1, 3, {10, 0, 10}},
        {3, 0, {-1, 2, 3}},  {3, 1, {1, 4, 3}}, {3, 2, {0, 3, 3}}, {3, 3, {2, 2, 0}},
        {2, 3, {0, 0, 0}},   {2, 0, {0, 0, 0}}, {9, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        GeoRig rig(rt::geoBBox, c.code, {Operand::result(kVecT), Operand::i(c.input)}, &host);
        // Three lanes ask for the same box, so the result has to reach all of them and not just
        // the first.
        rig.run(3);
        for (int lane = 0; lane < 3; ++lane) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(rig.number(0, lane, k), c.expected[k])
                    << "input " << c.input << " code " << c.code << " component " << k;
            }
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
