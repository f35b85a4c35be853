// Reading the geometry of input nodes into one part.
#include <gtest/gtest.h>

#include <string>

#include "codegen/geometry_model.h"

namespace codegen {
namespace {

// What one call gives back, kept together so that a test can look at the result, the geometry and
// the warnings after the call.
struct Read {
    bool ok = false;
    ModelGeometry geometry;
    std::vector<std::string> warnings;
};

// Parses the text and reads it as the geometry of a fixed node, which is why expected warnings
// start with /obj/geo1/in. The budget is a copy, so what is left of it does not reach the caller;
// the budget test calls readModelGeometry itself. The default is far above what the small
// documents here need.
Read readGeometry(const std::string& json, std::size_t budget = 1000000) {
    JsonValue value;
    std::size_t offset = 0;
    EXPECT_TRUE(JsonReader::parseDocument(json, value, offset)) << json;
    Read read;
    read.ok = readModelGeometry(value, "/obj/geo1/in", read.geometry, read.warnings, budget);
    return read;
}

const std::string kSkipped = " \u2014 the geometry is skipped";

// A refusal returns false and leaves exactly one warning, made of the node path, the reason and
// the common ending.
TEST(ReadModelGeometry, RefusedGeometry) {
    // The model keeps numbers as text, so a string let through as a number could not be told from
    // one later. The cases put a string, true or null into each list of numbers in turn: counts,
    // vertices, knots, values, defaults, elements and edges.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"primitives\": [{\"type\": \"sphere\"}]}", ": primitives of type \"sphere\"" + kSkipped},
        {"{\"primitives\": [{\"counts\": [3]}, {\"type\": \"nurbs\"}]}",
         ": the API describes one kind of primitives per part (mesh and nurbs here)" + kSkipped},
        {"{\"primitives\": [{\"type\": \"nurbs\"}, {\"type\": \"nurbs\", \"closed\": true}]}",
         ": open and closed curves in one part" + kSkipped},
        {"{\"primitives\": [{\"counts\": [\"3); abort(); //\"]}]}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"primitives\": [{\"vertices\": [0, true]}]}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"primitives\": [{\"type\": \"nurbs\", \"counts\": [2], \"knots\": [[0, \"x\"]]}]}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"attributes\": {\"point\": [{\"name\": \"a\", \"values\": [1, \"2\"]}]}}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"points\": 1, \"attributes\": {\"point\": [{\"name\": \"a\", \"defaults\": [true]}]}}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"groups\": {\"point\": [{\"name\": \"g\", \"elements\": [0, null]}]}}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"groups\": {\"edge\": [{\"name\": \"g\", \"edges\": [\"0\"]}]}}",
         ": the geometry holds text where a number is expected" + kSkipped},
        {"{\"points\": 2000000000, \"attributes\": {\"point\": [{\"name\": \"a\"}]}}",
         ": attribute \"a\" would need more default values than the document holds" + kSkipped},
    };
    for (const auto& [json, warning] : cases) {
        // The length of the document serves as the budget. The last case asks for defaults on two
        // billion points with a document of less than a hundred characters, so the budget has to
        // refuse it.
        const Read read = readGeometry(json, json.size());
        EXPECT_FALSE(read.ok) << json;
        // An assertion, because the next line reads the first warning.
        ASSERT_EQ(read.warnings.size(), 1u) << json;
        EXPECT_EQ(read.warnings[0], "/obj/geo1/in" + warning) << json;
    }
}

// The budget is passed by reference and shrinks with each fill, so several input nodes draw on the
// same amount.
TEST(ReadModelGeometry, DefaultFillsShareOneBudget) {
    const std::string json =
        "{\"points\": 10, \"attributes\": {\"point\": [{\"name\": \"a\", \"size\": 3}]}}";
    std::size_t budget = 50;
    JsonValue value;
    std::size_t offset = 0;
    ASSERT_TRUE(JsonReader::parseDocument(json, value, offset));
    std::vector<std::string> warnings;
    ModelGeometry first;
    EXPECT_TRUE(readModelGeometry(value, "/a", first, warnings, budget));
    // Ten points of size 3 take 30 values, which leaves 20 of the 50.
    EXPECT_EQ(first.attributes[0].values.size(), 30u);
    EXPECT_EQ(budget, 20u);
    ModelGeometry second;
    // The second geometry needs 30 again and only 20 are left. The first call added no warning, so
    // the one counted below belongs to this refusal.
    EXPECT_FALSE(readModelGeometry(value, "/b", second, warnings, budget));
    EXPECT_EQ(warnings.size(), 1u);
}

// No primitives at all count as a mesh. A polygon is taken as closed unless it says otherwise, and
// an open one becomes a linear curve.
TEST(ReadModelGeometry, PrimitiveKinds) {
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "mesh"},
        {"{\"primitives\": []}", "mesh"},
        {"{\"primitives\": [{\"type\": \"polygon\", \"closed\": false}]}", "linear"},
        {"{\"primitives\": [{\"type\": \"polygon\"}]}", "mesh"},
        {"{\"primitives\": [{\"type\": \"bezier\"}]}", "bezier"},
    };
    for (const auto& [json, kind] : cases) {
        const Read read = readGeometry(json);
        EXPECT_TRUE(read.ok) << json;
        EXPECT_EQ(read.geometry.primitiveKind, kind) << json;
    }
}

// Orders collapse to one entry when the curves agree, and knots are kept only when the curves can
// all have them.
TEST(ReadModelGeometry, OrdersAndKnots) {
    Read same = readGeometry(
        "{\"primitives\": [{\"type\": \"nurbs\", \"counts\": [4, 4]}, {\"type\": \"nurbs\", \"counts\": [5], "
        "\"order\": 4}]}");
    // The first primitive gives no order and counts as 4, the same as the second, so one entry
    // stands for the three curves.
    EXPECT_EQ(same.geometry.orders, (std::vector<std::string>{"4"}));
    Read mixed = readGeometry(
        "{\"primitives\": [{\"type\": \"nurbs\", \"counts\": [4], \"order\": 3}, {\"type\": \"nurbs\", "
        "\"counts\": [5]}]}");
    // Orders that differ are listed per curve, with the missing one again filled in as 4.
    EXPECT_EQ(mixed.geometry.orders, (std::vector<std::string>{"3", "4"}));

    // A NURBS curve has as many knots as vertices plus order: 5 + 4 = 9 here and 6 + 4 = 10 for
    // the next list.
    const std::string knots9 = "[0, 0, 0, 0, 0.5, 1, 1, 1, 1]";
    const std::string knots10 = "[0, 0, 0, 0, 0.30000001192092896, 0.6, 1, 1, 1, 1]";
    Read complete = readGeometry("{\"primitives\": [{\"type\": \"nurbs\", \"counts\": [5, 6], \"knots\": [" +
                                 knots9 + ", " + knots10 + "]}]}");
    EXPECT_TRUE(complete.warnings.empty());
    ASSERT_EQ(complete.geometry.knots.size(), 19u);
    // The lists are joined, so index 13 is the fifth knot of the second curve, after the 9 of the
    // first. Its long decimal is the float nearest to 0.3 and comes out in the short form.
    EXPECT_EQ(complete.geometry.knots[13], "0.3");
    // Two curves but one knot list: the knots are dropped for both and the geometry is still read,
    // with a warning.
    Read missing = readGeometry("{\"primitives\": [{\"type\": \"nurbs\", \"counts\": [5, 6], \"knots\": [" +
                                knots9 + "]}]}");
    EXPECT_TRUE(missing.ok);
    EXPECT_TRUE(missing.geometry.knots.empty());
    ASSERT_EQ(missing.warnings.size(), 1u);
    EXPECT_EQ(missing.warnings[0],
              "/obj/geo1/in: knots of some of the curves only \u2014 uniform knots are used");

    // Evenly spaced knots on a Bezier curve change nothing when dropped, so no warning is given;
    // the uneven 0, 1, 3 below gets one.
    Read uniform = readGeometry(
        "{\"primitives\": [{\"type\": \"bezier\", \"counts\": [4], \"knots\": [[0, 1, 2, 3]]}]}");
    EXPECT_TRUE(uniform.warnings.empty());
    EXPECT_TRUE(uniform.geometry.knots.empty());
    Read fixed =
        readGeometry("{\"primitives\": [{\"type\": \"bezier\", \"counts\": [4], \"knots\": [[0, 1, 3]]}]}");
    ASSERT_EQ(fixed.warnings.size(), 1u);
    EXPECT_EQ(
        fixed.warnings[0],
        "/obj/geo1/in: the knots of Bezier curves are not set through the API (uniform knots are used)");
    Read closed = readGeometry(
        "{\"primitives\": [{\"type\": \"nurbs\", \"closed\": true, \"counts\": [4], \"knots\": [[0, 1, "
        "3]]}]}");
    ASSERT_EQ(closed.warnings.size(), 1u);
    EXPECT_NE(closed.warnings[0].find("closed NURBS"), std::string::npos);
}

TEST(ReadModelGeometry, PointsAttributesAndDefaults) {
    // Without a point count it comes from P: 12 values of size 3 make 4 points.
    const Read derived = readGeometry(
        "{\"attributes\": {\"point\": [{\"name\": \"P\", \"values\": [0,0,0,1,0,0,0,1,0,0,0,1]}]}}");
    EXPECT_EQ(derived.geometry.pointCount, 4);
    EXPECT_EQ(derived.geometry.attributes[0].tupleSize, 3);
    // A count of 0 that is written down wins over the values, so zero is not treated as missing.
    const Read given = readGeometry(
        "{\"points\": 0, \"attributes\": {\"point\": [{\"name\": \"P\", \"values\": "
        "[0,0,0,1,0,0,0,1,0,0,0,1]}]}}");
    EXPECT_EQ(given.geometry.pointCount, 0);

    // One document covers the fills and the number forms; the indexes below follow the order in
    // which the attributes are written.
    const Read fill = readGeometry(
        "{\"points\": 2, \"attributes\": {\"point\": [{\"name\": \"Cd\", \"size\": 3, \"defaults\": [1, "
        "0.5]}], "
        "\"detail\": [{\"name\": \"s\", \"type\": \"string\", \"size\": 2, \"defaults\": [\"x\"]}], "
        "\"primitive\": [{\"name\": \"f\", \"type\": \"float\", \"values\": [0.30000001192092896, true]}, "
        "{\"name\": \"d\", \"type\": \"float64\", \"values\": [0.1]}, {\"name\": \"i\", \"type\": \"int\", "
        "\"values\": [7]}, {\"name\": \"e\", \"values\": []}]}}");
    ASSERT_TRUE(fill.ok);
    const auto& attributes = fill.geometry.attributes;
    ASSERT_EQ(attributes.size(), 6u);
    // Two defaults for size 3 are padded with 0, and the triple is repeated for each of the 2
    // points.
    EXPECT_EQ(attributes[0].values, (std::vector<std::string>{"1", "0.5", "0", "1", "0.5", "0"}));
    // A detail attribute has a single element, so its two components are filled once and the
    // missing one is padded.
    EXPECT_EQ(attributes[1].values, (std::vector<std::string>{"x", ""}));
    // A float attribute gets the short form of its number. Here true is read as 1, although
    // vertices and defaults refuse it.
    EXPECT_EQ(attributes[2].values, (std::vector<std::string>{"0.3", "1"}));
    EXPECT_EQ(attributes[3].values, (std::vector<std::string>{"0.1"}));
    EXPECT_EQ(attributes[4].values, (std::vector<std::string>{"7"}));
    EXPECT_TRUE(attributes[5].values.empty());
}

// An unknown type info or an unsupported kind of group costs only that item and a warning; the
// geometry stays usable.
TEST(ReadModelGeometry, TypeInfoAndGroups) {
    const Read read = readGeometry(
        "{\"attributes\": {\"point\": [{\"name\": \"N\", \"typeinfo\": \"normal\", \"values\": []}, "
        "{\"name\": \"v\", \"typeinfo\": \"VECTOR); abort(\", \"values\": []}]}, \"groups\": {\"vertex\": "
        "[], "
        "\"point\": [{\"name\": \"p\", \"ordered\": true, \"elements\": [0, 2]}], \"edge\": [{\"name\": "
        "\"e\", "
        "\"edges\": [0, 1]}], \"primitive\": 3}}");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.geometry.attributes[0].typeInfo, "normal");
    EXPECT_EQ(read.geometry.attributes[1].typeInfo, "");
    // The whole list is compared, so the order of the warnings counts as well. The primitive
    // entry, a number in place of a list, is passed over without one.
    const std::vector<std::string> warnings = {
        "/obj/geo1/in: unknown type info \"VECTOR); abort(\" on attribute \"v\" \u2014 none is set",
        "/obj/geo1/in: vertex groups are not set through the API \u2014 skipped",
    };
    EXPECT_EQ(read.warnings, warnings);
    ASSERT_EQ(read.geometry.groups.size(), 2u);
    EXPECT_EQ(read.geometry.groups[0].elements, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(read.geometry.groups[1].groupType, "edge");
    // Edges stay a flat list of point numbers, two for each edge.
    EXPECT_EQ(read.geometry.groups[1].elements, (std::vector<std::string>{"0", "1"}));
}

}  // namespace
}  // namespace codegen
