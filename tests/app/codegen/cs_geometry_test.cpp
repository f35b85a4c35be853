// The C# geometry statement: shape calls, attribute and group calls, arrays and type info constants.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "codegen/emitter.h"

namespace codegen {
namespace {

// Checks the C# text written for one node's geometry by building small ModelGeometry values by
// hand and comparing strings. Most tests go through statement(), which gives the emitter an empty
// scene and a node with the identifier box1, and returns what writeGeometry streams at an indent
// of eight spaces. Nearly all comparisons there are exact, so indents, line breaks and the closing
// Commit call are part of the contract. Array literals, type info constants and the joining of
// chained calls are also tested directly, without a node.
std::string statement(const ModelGeometry& geometry) {
    SceneModel model;
    const CsEmitter emitter(&model);
    ModelNode node;
    node.identifier = "box1";
    std::ostringstream out;
    emitter.writeGeometry(out, node, geometry, "        ");
    return out.str();
}

// Sets only the four words and leaves tupleSize and values at the model's defaults. The cases that
// expect a tuple size of 1 rely on that default.
ModelAttribute attribute(const char* owner, const char* name, const char* type, const char* typeInfo = "") {
    ModelAttribute a;
    a.owner = owner;
    a.name = name;
    a.type = type;
    a.typeInfo = typeInfo;
    return a;
}

TEST(CsGeometry, TheTriangle) {
    ModelGeometry g;
    g.pointCount = 3;
    // One primitive with three vertices, so the single count uses up the whole vertex list. The
    // first argument of Mesh is pointCount, not the number of primitives.
    g.counts = {"3"};
    g.vertices = {"0", "1", "2"};
    // No type info is given here, yet POINT is expected below: a point attribute named P gets it
    // by default.
    ModelAttribute p = attribute("point", "P", "float");
    p.tupleSize = 3;
    // Three points times a tuple size of 3 gives nine values in one flat list.
    p.values = {"0", "0", "0", "1", "0", "0", "0", "1", "0"};
    g.attributes = {p};
    g.groups = {{"point", "top", {"2"}}};
    EXPECT_EQ(statement(g),
              "        new Geometry(box1)\n"
              "            .Mesh(3, new int[]\n"
              "            {\n"
              "                3\n"
              "            }, new int[]\n"
              "            {\n"
              "                0, 1, 2\n"
              "            })\n"
              "            .Float(ZV_AttributeOwner.POINT, \"P\", 3, ZV_AttributeTypeInfo.POINT, new "
              "float[]\n"
              "            {\n"
              "                0f, 0f, 0f, 1f, 0f, 0f, 0f, 1f, 0f\n"
              "            })\n"
              "            .Group(ZV_GroupType.POINT, \"top\", new int[]\n"
              "            {\n"
              "                2\n"
              "            })\n"
              "            .Commit();\n");
}

TEST(CsGeometry, ShapeCalls) {
    struct Case {
        const char* kind;
        std::vector<std::string> orders;
        std::vector<std::string> knots;
        bool closed;
        const char* call;
    };
    // An unknown kind such as "spline" falls back to BEZIER, and a mesh leaves the closed flag
    // out. Orders are written inline even when empty, as new int[] {}, while empty counts and
    // vertices become new int[0]. An order of "4.0" comes out as 4. The knots argument appears
    // only when there are knots.
    const Case cases[] = {
        {"mesh", {}, {}, true, ".Mesh(2, new int[0], new int[0])"},
        {"linear",
         {},
         {},
         false,
         ".Curves(ZV_CurveType.LINEAR, 2, new int[0], new int[0], new int[] {}, false)"},
        {"nurbs",
         {"4"},
         {},
         true,
         ".Curves(ZV_CurveType.NURBS, 2, new int[0], new int[0], new int[] { 4 }, true)"},
        {"bezier",
         {"3", "4.0"},
         {},
         false,
         ".Curves(ZV_CurveType.BEZIER, 2, new int[0], new int[0], new int[] { 3, 4 }, false)"},
        {"spline",
         {},
         {},
         false,
         ".Curves(ZV_CurveType.BEZIER, 2, new int[0], new int[0], new int[] {}, false)"},
        {"nurbs",
         {"2"},
         {"0", "0.5", "1e-05"},
         false,
         ".Curves(ZV_CurveType.NURBS, 2, new int[0], new int[0], new int[] { 2 }, false, new float[]\n"
         "            {\n                0f, 0.5f, 1e-05f\n            })"},
    };
    for (const Case& c : cases) {
        ModelGeometry g;
        g.primitiveKind = c.kind;
        g.pointCount = 2;
        g.orders = c.orders;
        g.knots = c.knots;
        g.closed = c.closed;
        // With no attributes or groups, Commit has to follow the shape call directly.
        EXPECT_EQ(statement(g), std::string("        new Geometry(box1)\n            ") + c.call +
                                    "\n            .Commit();\n")
            << c.kind;
    }
}

TEST(CsGeometry, AttributeCallsAndConstants) {
    struct Case {
        ModelAttribute attribute;
        const char* call;
    };
    // Takes the attribute by value and returns the changed copy, so a case can be written as one
    // expression in the table.
    const auto valued = [](ModelAttribute a, std::vector<std::string> values) {
        a.values = std::move(values);
        return a;
    };
    // Owner and type words match by exact case: "Point" falls back to PRIM, and "Int" and "double"
    // fall back to Float. Int values are rounded with halves away from zero, so 2.5 gives 3 and
    // -2.5 gives -3. The int64 value is 2^53 + 1, which a double cannot hold, so it shows that the
    // digits do not pass through one. String calls carry no type info argument.
    const Case cases[] = {
        {valued(attribute("vertex", "uv", "float", "texture"), {"1"}),
         ".Float(ZV_AttributeOwner.VERTEX, \"uv\", 1, ZV_AttributeTypeInfo.TEXTURE, new float[]\n            "
         "{\n"
         "                1f\n            })"},
        {attribute("vertex", "P", "float"),
         ".Float(ZV_AttributeOwner.VERTEX, \"P\", 1, ZV_AttributeTypeInfo.INVALID, new float[0])"},
        {attribute("point", "P", "float", "vector"),
         ".Float(ZV_AttributeOwner.POINT, \"P\", 1, ZV_AttributeTypeInfo.VECTOR, new float[0])"},
        {attribute("Point", "w", "double", "odd"),
         ".Float(ZV_AttributeOwner.PRIM, \"w\", 1, ZV_AttributeTypeInfo.INVALID, new float[0])"},
        {attribute("detail", "w", "Int"),
         ".Float(ZV_AttributeOwner.DETAIL, \"w\", 1, ZV_AttributeTypeInfo.INVALID, new float[0])"},
        {valued(attribute("primitive", "i", "int"), {"7.0", "2.5", "-2.5", "1e3", "12"}),
         ".Int(ZV_AttributeOwner.PRIM, \"i\", 1, ZV_AttributeTypeInfo.INVALID, new int[]\n            {\n"
         "                7, 3, -3, 1000, 12\n            })"},
        {valued(attribute("detail", "l", "int64"), {"9007199254740993"}),
         ".Int64(ZV_AttributeOwner.DETAIL, \"l\", 1, ZV_AttributeTypeInfo.INVALID, new long[]\n            "
         "{\n"
         "                9007199254740993\n            })"},
        {valued(attribute("point", "d", "float64"), {"0.1", "3"}),
         ".Float64(ZV_AttributeOwner.POINT, \"d\", 1, ZV_AttributeTypeInfo.INVALID, new double[]\n           "
         " {\n"
         "                0.1, 3\n            })"},
        {valued(attribute("primitive", "s", "string"), {"a\"b", "\n"}),
         ".String(ZV_AttributeOwner.PRIM, \"s\", 1, new string[]\n            {\n"
         "                \"a\\\"b\", \"\\n\"\n            })"},
        {attribute("primitive", "s", "string"), ".String(ZV_AttributeOwner.PRIM, \"s\", 1, new string[0])"},
    };
    for (const Case& c : cases) {
        ModelGeometry g;
        // Only the attribute is set, so each expected text still starts with an empty Mesh call
        // ahead of the attribute call.
        g.attributes = {c.attribute};
        EXPECT_EQ(statement(g),
                  std::string("        new Geometry(box1)\n            .Mesh(0, new int[0], new "
                              "int[0])\n            ") +
                      c.call + "\n            .Commit();\n")
            << c.call;
    }
}

TEST(CsGeometry, GroupsAndLongArrays) {
    ModelGeometry g;
    // Edge members stay one flat list. The owner "vertex" has no group constant of its own here
    // and is written as PRIM, and empty groups are still written, with new int[0].
    g.groups = {{"edge", "rim", {"0", "1", "1", "2"}}, {"primitive", "p", {}}, {"vertex", "v", {}}};
    // Searches for the three calls as one piece, which also fixes their order, and leaves the text
    // around them unchecked.
    EXPECT_NE(statement(g).find(
                  ".Group(ZV_GroupType.EDGE, \"rim\", new int[]\n            {\n                0, 1, "
                  "1, 2\n            })\n            .Group(ZV_GroupType.PRIM, \"p\", new int[0])\n"
                  "            .Group(ZV_GroupType.PRIM, \"v\", new int[0])\n"),
              std::string::npos);
    SceneModel model;
    const CsEmitter emitter(&model);
    const std::vector<std::string> many(40, "1234");
    // Forty values are enough to force wrapping. Each takes six characters with its comma and
    // space, after an indent of eight.
    const std::string text = emitter.arrayLiteral("int", many, "    ", false, true);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "new int[]");
    std::getline(lines, line);
    EXPECT_EQ(line, "    {");
    std::size_t rows = 0;
    // The loop ends on the closing brace and leaves it in line, so the last check can tell a
    // closed literal from text that simply ran out.
    while (std::getline(lines, line) && line != "    }") {
        EXPECT_LE(line.size(), 116u);
        // Each row must start with a value at the deeper indent, never with a separator, and that
        // value must be followed by a comma.
        EXPECT_EQ(line.rfind("        1234,", 0), 0u);
        ++rows;
    }
    // Two rows would need at least 20 values in one of them, about 8 + 20 * 6 - 1 = 127
    // characters, which is over the limit of 116. More than three rows would mean that lines break
    // too early.
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(line, "    }");
}

TEST(CsGeometry, TypeInfoConstants) {
    // The default of POINT needs both the point owner and the name P, and applies only when no
    // type info is given: with "odd" the same attribute becomes INVALID. Type info words match by
    // exact case, so "Box2" is not "box2".
    const std::pair<ModelAttribute, const char*> cases[] = {
        {attribute("point", "P", "float"), "ZV_AttributeTypeInfo.POINT"},
        {attribute("vertex", "P", "float"), "ZV_AttributeTypeInfo.INVALID"},
        {attribute("point", "N", "float"), "ZV_AttributeTypeInfo.INVALID"},
        {attribute("point", "N", "float", "normal"), "ZV_AttributeTypeInfo.NORMAL"},
        {attribute("point", "m", "float", "matrix3"), "ZV_AttributeTypeInfo.MATRIX3"},
        {attribute("point", "m", "float", "box2"), "ZV_AttributeTypeInfo.BOX2"},
        {attribute("point", "m", "float", "Box2"), "ZV_AttributeTypeInfo.INVALID"},
        {attribute("point", "P", "float", "odd"), "ZV_AttributeTypeInfo.INVALID"},
    };
    for (const auto& [a, constant] : cases) {
        EXPECT_EQ(csTypeInfoConstant(a), constant) << a.name << " " << a.typeInfo;
    }
}

TEST(CsGeometry, JoinedCalls) {
    // Without calls the semicolon goes straight after the head. With calls, each gets its own line
    // one step deeper than the given indent, and only the last one carries the semicolon.
    EXPECT_EQ(joinChainedCalls("    x", {}, "    "), "    x;\n");
    EXPECT_EQ(joinChainedCalls("    x", {".a()", ".b()"}, "    "), "    x\n        .a()\n        .b();\n");
}

}  // namespace
}  // namespace codegen
