// Documents the reader refuses, with the message of their first problem.
#include <gtest/gtest.h>

#include <string>

#include "geo/io/geometry_json_reader_support.h"

namespace zv::geo {
namespace {

// Feeds the geometry JSON reader documents it has to refuse and compares the reported message with
// the expected text. Each table pairs documents with messages, and one parameterised test runs
// over every table through the instantiation that follows it. The tables after the first start
// their documents with a macro holding the shared opening text, so an entry supplies the rest
// together with the closing brackets. A last test checks that a refusal leaves the container
// empty.
struct Refused {
    const char* json;
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so a
// failing case shows its document. It has to stay in the namespace of Refused to be found.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.json;
}

class GeometryJsonRefusedTest : public GeometryJsonReaderTest,
                                public ::testing::WithParamInterface<Refused> {};

// The whole message is compared, so rewording one in the reader means changing the matching
// entries in the tables.
TEST_P(GeometryJsonRefusedTest, FailsWithItsMessage) {
    EXPECT_EQ(failure(GetParam().json), GetParam().message);
}

// Four points and the prefix of a document with one primitive entry.
#define ONE_ENTRY R"({"points": 4, "primitives": [)"

// Without "points" the element count comes from the values of P. Seven values at three per point
// give 7 / 3 = 2 points, so 6 entries are expected and the odd one is refused. With two P entries
// the last one sets the count: its 6 values make 2 points, and the first entry, with 3 values, is
// the one that fails. The count 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer,
// and gets the same message as a negative one.
const Refused kTopLevel[] = {
    {"5", "geometry must be an object."},
    {"[]", "geometry must be an object."},
    {R"({"points": 2.5})", R"("points" must be a non-negative integer.)"},
    {R"({"points": -1})", R"("points" must be a non-negative integer.)"},
    {R"({"points": "3"})", R"("points" must be a non-negative integer.)"},
    {R"({"points": 18446744073709551615})", R"("points" must be a non-negative integer.)"},
    {R"({"attributes": {"point": [{"name": "P", "values": [0, 0, 0, 1, 1, 1, 2]}]}})",
     R"(point attribute 0: "values" must have 6 entries (2 elements x 3).)"},
    {R"({"attributes": {"point": [{"name": "P", "values": [0, 0, 0]}, {"name": "P", "values": [1, 1, 1, 2, 2, 2]}]}})",
     R"(point attribute 0: "values" must have 6 entries (2 elements x 3).)"},
    {R"({"primitives": {}})", R"("primitives" must be an array.)"},
    {R"({"attributes": {"point": {}}})", "attributes.point must be an array."},
    {R"({"attributes": {"detail": 3}})", "attributes.detail must be an array."},
    {R"({"groups": {"point": {}}})", "groups.point must be an array."},
    {R"({"groups": {"edge": 1}})", "groups.edge must be an array."},
};
// Cases are numbered by their position in the table, so an entry inserted in the middle shifts the
// test names of those after it. A table without such an instantiation adds no tests.
INSTANTIATE_TEST_SUITE_P(TopLevel, GeometryJsonRefusedTest, ::testing::ValuesIn(kTopLevel));

// The number after "primitives" is the index of the entry in the array, not of a primitive. A
// missing array and one with a wrong element share a message, as do "knots" of the wrong length
// and "knots" that are no array. The two counts of 9223372036854775807 check that the sum stops at
// the largest 64-bit value: wrapping around would give -2. Point references are checked against
// the 4 points of the macro, so 5 and -1 both fail.
const Refused kPrimitiveEntries[] = {
    {ONE_ENTRY "5]}", R"(primitives 0: no "counts" array of integers.)"},
    {ONE_ENTRY "{}]}", R"(primitives 0: no "counts" array of integers.)"},
    {ONE_ENTRY R"({"counts": [3], "vertices": [0, 1, 2]}, {"type": "mesh"}]})",
     R"(primitives 1: unknown type "mesh".)"},
    {ONE_ENTRY R"({"type": "nurbs", "order": 12, "counts": [4], "vertices": [0, 1, 2, 3]}]})",
     "primitives 0: the order must be 2..11."},
    {ONE_ENTRY R"({"type": "bezier", "order": 1, "counts": [4], "vertices": [0, 1, 2, 3]}]})",
     "primitives 0: the order must be 2..11."},
    {ONE_ENTRY R"({"order": 3.5, "counts": [3], "vertices": [0, 1, 2]}]})", "primitives 0: invalid order."},
    {ONE_ENTRY R"({"type": "nurbs", "order": "4", "counts": [4], "vertices": [0, 1, 2, 3]}]})",
     "primitives 0: invalid order."},
    {ONE_ENTRY R"({"counts": [2.5], "vertices": [0, 1]}]})",
     R"(primitives 0: no "counts" array of integers.)"},
    {ONE_ENTRY R"({"counts": [3]}]})", R"(primitives 0: no "vertices" array of integers.)"},
    {ONE_ENTRY R"({"counts": [3], "vertices": [0, 1, null]}]})",
     R"(primitives 0: no "vertices" array of integers.)"},
    {ONE_ENTRY R"({"counts": [3, 0], "vertices": [0, 1, 2]}]})",
     "primitives 0: a primitive has no vertices."},
    {ONE_ENTRY R"({"counts": [3], "vertices": [0, 1]}]})",
     R"(primitives 0: "counts" add up to 3 vertices, "vertices" has 2.)"},
    {ONE_ENTRY R"({"counts": [9223372036854775807, 9223372036854775807], "vertices": [0]}]})",
     R"(primitives 0: "counts" add up to 9223372036854775807 vertices, "vertices" has 1.)"},
    {ONE_ENTRY R"({"counts": [4], "vertices": [0, 1, 2, 5]}]})",
     "primitives 0: vertex refers to point 5 of 4."},
    {ONE_ENTRY R"({"counts": [4], "vertices": [0, -1, 2, 3]}]})",
     "primitives 0: vertex refers to point -1 of 4."},
    {ONE_ENTRY
     R"({"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3], "knots": [[0, 0, 0, 0, 1, 1, 1, 1], []]}]})",
     R"(primitives 0: "knots" must have an array per curve.)"},
    {ONE_ENTRY R"({"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3], "knots": 5}]})",
     R"(primitives 0: "knots" must have an array per curve.)"},
    {ONE_ENTRY R"({"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3], "knots": [[0, 0, "a"]]}]})",
     "primitives 0: knots must be arrays of numbers."},
};
INSTANTIATE_TEST_SUITE_P(PrimitiveEntries, GeometryJsonRefusedTest, ::testing::ValuesIn(kPrimitiveEntries));

// These entries are well formed but describe impossible curves, and their messages number the
// primitive, not the entry. The order is 4 when none is given, so an open Bezier curve takes 4, 7
// or 10 CVs and a closed one 3, 6 or 9; that is why 5 open and 4 closed CVs fail. A NURBS curve of
// 4 CVs and order 4 takes 8 knots, and the case with 8 fails because they fall from 2 to 1. In the
// last case both curves have the 4 knots they need, but those of the second are all equal and span
// no range.
const Refused kCurves[] = {
    {ONE_ENTRY R"({"type": "bezier", "counts": [5], "vertices": [0, 1, 2, 3, 0]}]})",
     "primitive 0: a Bezier curve of order 4 with 5 CVs (an open one needs k * (order - 1) + 1, a closed one "
     "k * (order - 1))."},
    {ONE_ENTRY R"({"type": "bezier", "closed": true, "counts": [4], "vertices": [0, 1, 2, 3]}]})",
     "primitive 0: a Bezier curve of order 4 with 4 CVs (an open one needs k * (order - 1) + 1, a closed one "
     "k * (order - 1))."},
    {ONE_ENTRY R"({"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3], "knots": [[]]}]})",
     "primitive 0: a curve without knots."},
    {ONE_ENTRY
     R"({"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3], "knots": [[0, 0, 0, 0, 2, 1, 1, 1]]}]})",
     "primitive 0: invalid curve (too few CVs for its order, a CV count that does not fit Bezier segments, "
     "or "
     "wrong knots)."},
    {ONE_ENTRY R"({"type": "nurbs", "counts": [3], "vertices": [0, 1, 2]}]})",
     "primitive 0: invalid curve (too few CVs for its order, a CV count that does not fit Bezier segments, "
     "or "
     "wrong knots)."},
    // Primitive numbers count the primitives of every run before.
    {ONE_ENTRY R"({"counts": [3, 3], "vertices": [0, 1, 2, 1, 2, 3]}, )"
               R"({"type": "bezier", "order": 3, "counts": [3, 4], "vertices": [0, 1, 2, 0, 1, 2, 3]}]})",
     "primitive 3: a Bezier curve of order 3 with 4 CVs (an open one needs k * (order - 1) + 1, a closed one "
     "k * (order - 1))."},
    {ONE_ENTRY
     R"({"counts": [3, 3], "vertices": [0, 1, 2, 1, 2, 3]}, {"type": "nurbs", "order": 2, "counts": [2, 2], )"
     R"("vertices": [0, 1, 2, 3], "knots": [[0, 0, 1, 1], [0, 0, 0, 0]]}]})",
     "primitive 3: invalid curve (too few CVs for its order, a CV count that does not fit Bezier segments, "
     "or "
     "wrong knots)."},
};
INSTANTIATE_TEST_SUITE_P(Curves, GeometryJsonRefusedTest, ::testing::ValuesIn(kCurves));

// Two points and no primitives, then the attributes object.
#define ATTRIBUTES R"({"points": 2, "attributes": )"

// With 2 points, no vertices and no primitives, a point attribute needs 2 x size values, a detail
// attribute 1 x size and a vertex attribute none, so even a single vertex value is too many. The
// size is 1 when not given, except for the point attribute P, which has 3. The size 4294967297 is
// 2^32 + 1 and would pass as 1 if it were cut to 32 bits before the check. A name may occur once
// per owner, whatever the type of the second entry. "values" that are no array get the message
// about the number of entries.
const Refused kAttributes[] = {
    {ATTRIBUTES R"({"point": [{"name": "1abc"}]}})", "point attribute 0: no valid name."},
    {ATTRIBUTES R"({"point": [{"name": "P"}, {"name": "a-b"}]}})", "point attribute 1: no valid name."},
    {ATTRIBUTES R"({"vertex": [{"name": ""}]}})", "vertex attribute 0: no valid name."},
    {ATTRIBUTES R"({"primitive": [{"size": 2}]}})", "primitive attribute 0: no valid name."},
    {ATTRIBUTES R"({"detail": [5]}})", "detail attribute 0: no valid name."},
    {ATTRIBUTES R"({"vertex": [{"name": "w", "type": "half"}]}})",
     R"(vertex attribute 0: unknown type "half".)"},
    {ATTRIBUTES R"({"point": [{"name": "w", "size": 0}]}})", "point attribute 0: invalid size."},
    {ATTRIBUTES R"({"point": [{"name": "w", "size": 1.5}]}})", "point attribute 0: invalid size."},
    {ATTRIBUTES R"({"point": [{"name": "w", "size": "3"}]}})", "point attribute 0: invalid size."},
    // Beyond what a paged store holds per element.
    {ATTRIBUTES R"({"point": [{"name": "w", "size": 4294967297}]}})", "point attribute 0: invalid size."},
    {ATTRIBUTES R"({"point": [{"name": "P", "size": 4}]}})",
     "point attribute 0: P must be numeric of size 3."},
    {ATTRIBUTES R"({"point": [{"name": "P", "type": "string"}]}})",
     "point attribute 0: P must be numeric of size 3."},
    {ATTRIBUTES R"({"vertex": [{"name": "Cd", "size": 3, "typeinfo": "vec"}]}})",
     R"(vertex attribute 0: unknown typeinfo "vec".)"},
    {ATTRIBUTES R"({"detail": [{"name": "s", "type": "string", "defaults": ["x"]}]}})",
     R"(detail attribute 0: "defaults" must have 1 numbers.)"},
    {ATTRIBUTES R"({"point": [{"name": "w", "size": 3, "defaults": [1, 2]}]}})",
     R"(point attribute 0: "defaults" must have 3 numbers.)"},
    {ATTRIBUTES R"({"primitive": [{"name": "w"}, {"name": "w", "type": "int"}]}})",
     R"(primitive attribute 1: "w" is given twice.)"},
    {ATTRIBUTES R"({"point": [{"name": "P"}, {"name": "w", "values": [1, "2"]}]}})",
     "point attribute 1: values must be numbers."},
    {ATTRIBUTES R"({"point": [{"name": "w", "values": [1, null]}]}})",
     "point attribute 0: values must be numbers."},
    {ATTRIBUTES R"({"point": [{"name": "s", "type": "string", "values": ["a", 2]}]}})",
     "point attribute 0: values must be strings."},
    {ATTRIBUTES R"({"detail": [{"name": "w", "size": 2, "values": [1]}]}})",
     R"(detail attribute 0: "values" must have 2 entries (1 elements x 2).)"},
    {ATTRIBUTES R"({"point": [{"name": "w", "values": 3}]}})",
     R"(point attribute 0: "values" must have 2 entries (2 elements x 1).)"},
    {ATTRIBUTES R"({"vertex": [{"name": "w", "values": [1]}]}})",
     R"(vertex attribute 0: "values" must have 0 entries (0 elements x 1).)"},
};
INSTANTIATE_TEST_SUITE_P(Attributes, GeometryJsonRefusedTest, ::testing::ValuesIn(kAttributes));

// Three points and one closed triangle, then the groups object.
#define GROUPS R"({"points": 3, "primitives": [{"counts": [3], "vertices": [0, 1, 2]}], "groups": )"

// The macro gives 3 points, 3 vertices and 1 primitive, so primitive element 1 is already one past
// the end. A group is named in its message once its name is known to be valid; before that only
// its owner is given. Edges are a flat list of point pairs: three numbers leave half a pair and
// are refused as such, while [0, 1, 0, 7] is split into 0-1 and 0-7 and fails on point 7. Repeated
// names are refused even when both groups are empty.
const Refused kGroups[] = {
    {GROUPS R"({"point": [{"elements": [0]}]}})", "point group without a valid name."},
    {GROUPS R"({"edge": [{"name": "9x", "edges": []}]}})", "edge group without a valid name."},
    {GROUPS R"({"primitive": [7]}})", "primitive group without a valid name."},
    {GROUPS R"({"point": [{"name": "g", "elements": [0, 9]}]}})", R"(point group "g": element 9 of 3.)"},
    {GROUPS R"({"vertex": [{"name": "g", "elements": [-1]}]}})", R"(vertex group "g": element -1 of 3.)"},
    {GROUPS R"({"primitive": [{"name": "g", "elements": [1]}]}})", R"(primitive group "g": element 1 of 1.)"},
    {GROUPS R"({"point": [{"name": "g", "elements": []}, {"name": "g", "elements": []}]}})",
     R"(point group "g": a repeated name or no "elements" array.)"},
    {GROUPS R"({"point": [{"name": "g"}]}})", R"(point group "g": a repeated name or no "elements" array.)"},
    {GROUPS R"({"point": [{"name": "g", "elements": [0.5]}]}})",
     R"(point group "g": a repeated name or no "elements" array.)"},
    {GROUPS R"({"edge": [{"name": "e", "edges": [0, 1, 2]}]}})",
     R"(edge group "e": a repeated name or no "edges" pairs.)"},
    {GROUPS R"({"edge": [{"name": "e"}]}})", R"(edge group "e": a repeated name or no "edges" pairs.)"},
    {GROUPS R"({"edge": [{"name": "e", "edges": []}, {"name": "e", "edges": []}]}})",
     R"(edge group "e": a repeated name or no "edges" pairs.)"},
    {GROUPS R"({"edge": [{"name": "e", "edges": [0, 1, 0, 7]}]}})",
     R"(edge group "e": an edge refers to a missing point.)"},
};
INSTANTIATE_TEST_SUITE_P(Groups, GeometryJsonRefusedTest, ::testing::ValuesIn(kGroups));

// The first entry is valid and the second has no "vertices", so the reader has to check the whole
// array before it writes the first primitive. Writing entry by entry would leave a triangle
// behind.
TEST_F(GeometryJsonReaderTest, RefusedPrimitivesLeaveTheContainerUnwritten) {
    Detail d(&strings);
    std::string message;
    ASSERT_FALSE(
        read(R"({"points": 4, "primitives": [{"counts": [3], "vertices": [0, 1, 2]}, {"counts": [5]}]})", d,
             message));
    // Not even the 4 points, which are valid by themselves, may have been applied.
    EXPECT_EQ(d.pointCount(), 0);
    EXPECT_EQ(d.vertexCount(), 0);
    EXPECT_EQ(d.primitiveCount(), 0);
}

}  // namespace
}  // namespace zv::geo
