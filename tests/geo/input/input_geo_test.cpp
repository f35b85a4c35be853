/*
 * Exercises InputGeo, the object that receives geometry piece by piece: part info first, then
 * attributes, topology, curve data and groups. The table-driven tests pass lists of operations to
 * runCases, which pins down the exact error text of each refused call and so also the order in
 * which the checks run. The fixture tests after them make several calls on one InputGeo and read
 * the stored state back through geometry(), knots(), curveOrder() and findEdgeGroup(). Order
 * matters throughout, because most setters need setPartInfo first, data needs its attribute or
 * group to exist, and knots need counts and orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "input_geo_test_support.h"

namespace zv::geo::input_test {
namespace {

using Op = std::function<bool(InputGeo&, TrackedString&)>;

// One row of a table test: an operation and the single string its outcome must equal.
struct Case {
    // Shown in the failure trace, so it should identify the row within its test.
    const char* what;
    Op op;
    // Either "ok" or the full error text. The comparison is exact, so changing the wording of a
    // message in InputGeo means changing it here as well.
    std::string expected;
};

// Runs every case on an InputGeo prepared by setup, each on a fresh one.
void runCases(const std::function<void(InputGeo&)>& setup, const std::vector<Case>& cases) {
    // A fresh InputGeo for each row means a row that succeeds, such as deleting a group, cannot
    // change what the next row sees. Rows can be reordered or removed freely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before input because input is given its address; locals are destroyed in
        // reverse order, so the table outlives its user.
        StringsTable strings;
        InputGeo input(&strings);
        setup(input);
        // A marker rather than an empty text, so that both a write on success and a missing write
        // on failure can be detected.
        TrackedString error("untouched");
        const bool ok = c.op(input, error);
        // Folds the result and the error text into one string. Success with the marker intact
        // gives "ok", success that touched the error gives "ok, error written", and failure gives
        // the error itself. A failure that sets no message therefore shows up as "untouched" and
        // matches no expected text.
        EXPECT_EQ(ok ? (error == "untouched" ? std::string("ok") : "ok, error written") : std::string(error),
                  c.expected);
    }
}

// Leaves the InputGeo as constructed, for rows that check what happens before setPartInfo.
void noPart(InputGeo&) {}

// A mesh of 2 faces, 4 vertices and 4 points.
void mesh(InputGeo& g) {
    // A local error keeps the setup's own calls away from the marker that runCases checks
    // afterwards.
    TrackedString error;
    ASSERT_TRUE(g.setPartInfo(part(0, 2, 4, 4), error));
}

// Two curves of 3 vertices on 6 points.
void curvePart(InputGeo& g) {
    // The arguments of part are the type, then the face, vertex and point counts. For a curve part
    // the face count is the number of curves, here 2, which is the limit the curve tests below run
    // into.
    TrackedString error;
    ASSERT_TRUE(g.setPartInfo(part(1, 2, 6, 6), error));
}

// The type is checked against 0 and 1 only, and a part with all counts at zero is valid. The
// negative count rows use one mesh and one curve part, and both get the same message.
TEST(InputGeoOperations, SetPartInfo) {
    runCases(
        noPart,
        {
            {"type 2", [](InputGeo& g, TrackedString& e) { return g.setPartInfo(part(2, 0, 0, 0), e); },
             "Only mesh and curve parts can be set."},
            {"type -1", [](InputGeo& g, TrackedString& e) { return g.setPartInfo(part(-1, 0, 0, 0), e); },
             "Only mesh and curve parts can be set."},
            {"negative points",
             [](InputGeo& g, TrackedString& e) { return g.setPartInfo(part(0, 0, 0, -1), e); },
             "Negative element counts in the part info."},
            {"negative faces",
             [](InputGeo& g, TrackedString& e) { return g.setPartInfo(part(1, -1, 0, 0), e); },
             "Negative element counts in the part info."},
            {"all zero", [](InputGeo& g, TrackedString& e) { return g.setPartInfo(part(0, 0, 0, 0), e); },
             "ok"},
        });
}

// Several rows are wrong in more than one way on purpose, which fixes the order of the checks:
// name, owner, storage, tuple size. The row "empty" has a bad name, owner 9, storage 9 and size 0,
// and must still report the name. Owner 4 with storage 9 must report the owner, and storage 8 with
// size 0 the storage.
TEST(InputGeoOperations, AddAttribute) {
    const auto add = [](const char* name, input::InputAttributeInfo info) {
        // Captures name and info by value because the returned operation runs later, after add has
        // returned. The name is only a pointer, so callers must pass something long-lived such as
        // a literal.
        return [name, info](InputGeo& g, TrackedString& e) {
            return g.addAttribute(name, info, e);
        };
    };
    runCases(noPart, {{"no part", add("a", attr(kPoint, kFloat, 1)), "No part: call zvSetPartInfo first."}});
    // The rule that P is numeric with size 3 binds the point owner only: a vertex P of size 4 is
    // accepted. Storage 7 is the highest one accepted here, and 8 is refused.
    runCases(
        mesh,
        {
            {"digit first", add("1abc", attr(kPoint, kFloat, 1)), "Invalid attribute name \"1abc\"."},
            {"empty", add("", attr(9, 9, 0)), "Invalid attribute name \"\"."},
            {"owner 4", add("a", attr(4, 9, 0)), "Invalid attribute owner."},
            {"storage 8", add("a", attr(kPoint, 8, 0)),
             "Unsupported attribute storage (arrays and dictionaries are not supported)."},
            {"storage -1", add("a", attr(kPoint, -1, 0)),
             "Unsupported attribute storage (arrays and dictionaries are not supported)."},
            {"tuple 0", add("a", attr(kPoint, kFloat, 0)), "The attribute tuple size must be at least 1."},
            {"P of size 4", add("P", attr(kPoint, kFloat, 4)), "P must be a numeric attribute of size 3."},
            {"P string", add("P", attr(kPoint, kString, 3)), "P must be a numeric attribute of size 3."},
            {"P int64", add("P", attr(kPoint, kInt64, 3)), "ok"},
            {"vertex P of size 4", add("P", attr(kVertex, kFloat, 4)), "ok"},
            {"storage 7", add("a", attr(kDetail, 7, 2)), "ok"},
        });
}

// Deleting does not require a part. Without one, a bad owner is reported first, then the ban on
// deleting the point P, then the missing attribute. The ban does not extend to other owners: a
// vertex P that was never added is simply reported as missing.
TEST(InputGeoOperations, DeleteAttribute) {
    const auto del = [](const char* name, int32_t owner) {
        return [name, owner](InputGeo& g, TrackedString& e) {
            return g.deleteAttribute(name, attr(owner, 0, 1), e);
        };
    };
    runCases(noPart, {
                         {"owner -1", del("P", -1), "Invalid attribute owner."},
                         {"P before a part", del("P", kPoint), "P cannot be deleted."},
                         {"other before a part", del("Cd", kPoint), "No attribute \"Cd\" of this owner."},
                     });
    runCases(mesh, {
                       {"missing", del("Cd", kPrim), "No attribute \"Cd\" of this owner."},
                       {"vertex P missing", del("P", kVertex), "No attribute \"P\" of this owner."},
                   });
}

// Covers the checks made before numbers are stored. An attribute is identified by owner and name
// together, so "id" under the primitive owner is missing although the point "id" exists.
TEST(InputGeoOperations, SetNumericData) {
    // One string, one integer and one detail attribute, so the rows can reach the type check, the
    // size check and the different element counts per owner.
    const auto setup = [](InputGeo& g) {
        mesh(g);
        TrackedString e;
        ASSERT_TRUE(g.addAttribute("s", attr(kPoint, kString, 1), e));
        ASSERT_TRUE(g.addAttribute("id", attr(kPoint, kInt, 1), e));
        ASSERT_TRUE(g.addAttribute("d", attr(kDetail, kFloat, 1), e));
    };
    static const float values[8] = {};
    const auto set = [](const char* name, input::InputAttributeInfo info, const float* data, int32_t start,
                        int32_t length) {
        // Writes floats even into the integer attribute "id": the type of the caller's data need
        // not match the storage.
        return [=](InputGeo& g, TrackedString& e) {
            return g.setNumericData<float>(name, info, data, start, length, e);
        };
    };
    runCases(noPart, {{"no part", set("P", attr(kPoint, kFloat, 3), values, 0, 1),
                       "No part: call zvSetPartInfo first."}});
    // Ranges count elements, not single numbers: a point attribute has 4 here and a detail
    // attribute exactly 1. Start 2 with length 3 would end at 5 and is refused. A null pointer is
    // an error only when there is something to read, so null with length 0 succeeds.
    runCases(
        setup,
        {
            {"owner 7", set("id", attr(7, kInt, 1), values, 0, 1), "Invalid attribute owner."},
            {"size", set("id", attr(kPoint, kInt, 2), values, 0, 1),
             "The tuple size 2 does not match the attribute \"id\" (1)."},
            {"missing", set("uv", attr(kPoint, kFloat, 3), values, 0, 1),
             "No attribute \"uv\": add it with zvAddAttribute."},
            {"other owner", set("id", attr(kPrim, kInt, 1), values, 0, 1),
             "No attribute \"id\": add it with zvAddAttribute."},
            {"string", set("s", attr(kPoint, kString, 1), values, 0, 1), "\"s\" is a string attribute."},
            {"range", set("id", attr(kPoint, kInt, 1), values, 2, 3),
             "The range of attribute data is out of bounds: 2 + 3 of 4."},
            {"negative start", set("id", attr(kPoint, kInt, 1), values, -1, 1),
             "The range of attribute data is out of bounds: -1 + 1 of 4."},
            {"null data", set("id", attr(kPoint, kInt, 1), nullptr, 0, 1), "No data for attribute data."},
            {"null and empty", set("id", attr(kPoint, kInt, 1), nullptr, 0, 0), "ok"},
            {"detail of 2", set("d", attr(kDetail, kFloat, 1), values, 0, 2),
             "The range of attribute data is out of bounds: 0 + 2 of 1."},
            {"detail", set("d", attr(kDetail, kFloat, 1), values, 0, 1), "ok"},
        });
}

// The counterpart for strings, on a primitive attribute of 2 elements.
TEST(InputGeoOperations, SetStringData) {
    const auto setup = [](InputGeo& g) {
        mesh(g);
        TrackedString e;
        ASSERT_TRUE(g.addAttribute("name", attr(kPrim, kString, 1), e));
        ASSERT_TRUE(g.addAttribute("id", attr(kPrim, kInt, 1), e));
    };
    // The null entry is deliberate: the row "both" writes the two texts and must succeed, so a
    // null string is valid data.
    static const char* const texts[2] = {"a", nullptr};
    const auto set = [](const char* name, int32_t start, int32_t length) {
        return [=](InputGeo& g, TrackedString& e) {
            // The info passed in claims string storage even for "id". That row still fails, so the
            // decision rests on how the attribute was added and not on what the caller says.
            return g.setStringData(name, attr(kPrim, kString, 1), texts, start, length, e);
        };
    };
    runCases(setup,
             {
                 {"missing", set("n", 0, 1), "No attribute \"n\": add it with zvAddAttribute."},
                 {"numeric", set("id", 0, 1), "\"id\" is not a string attribute."},
                 {"range", set("name", 1, 2), "The range of attribute data is out of bounds: 1 + 2 of 2."},
                 {"both", set("name", 0, 2), "ok"},
             });
}

TEST(InputGeoOperations, SetVertexListAndCounts) {
    // Static, so that the lambdas below can use the arrays without capturing them.
    static const int32_t points[4] = {0, 9, 2, 3};
    static const int32_t counts[2] = {3, 0};
    runCases(noPart, {
                         {"list without part",
                          [](InputGeo& g, TrackedString& e) { return g.setVertexList(points, 0, 1, e); },
                          "No part: call zvSetPartInfo first."},
                         {"counts without part",
                          [](InputGeo& g, TrackedString& e) { return g.setPrimitiveCounts(counts, 0, 1, e); },
                          "No part: call zvSetPartInfo first."},
                     });
    // Errors name the position in the part, not in the passed array. In "bad point" the write
    // starts at vertex 1, so points[0] = 0 goes to vertex 1 and points[1] = 9 to vertex 2, which
    // is the vertex reported. A primitive count of 0 is refused in the same manner, naming
    // primitive 1.
    runCases(
        mesh,
        {
            {"list range", [](InputGeo& g, TrackedString& e) { return g.setVertexList(points, 3, 2, e); },
             "The range of the vertex list is out of bounds: 3 + 2 of 4."},
            {"list null", [](InputGeo& g, TrackedString& e) { return g.setVertexList(nullptr, 0, 2, e); },
             "No data for the vertex list."},
            {"bad point", [](InputGeo& g, TrackedString& e) { return g.setVertexList(points, 1, 3, e); },
             "Vertex 2 refers to point 9 of 4."},
            {"counts range",
             [](InputGeo& g, TrackedString& e) { return g.setPrimitiveCounts(counts, 1, 2, e); },
             "The range of the face / curve counts is out of bounds: 1 + 2 of 2."},
            {"count 0", [](InputGeo& g, TrackedString& e) { return g.setPrimitiveCounts(counts, 0, 2, e); },
             "Primitive 1 has 0 vertices."},
        });
}

// A refused vertex list must leave no partial result, so the whole range has to be checked before
// the first write.
TEST_F(InputGeoTest, BadVertexInTheMiddleWritesNothing) {
    ASSERT_TRUE(input.setPartInfo(part(0, 1, 4, 4), error));
    const int32_t points[4] = {1, 2, 7, 3};
    EXPECT_EQ(outcome(input.setVertexList(points, 0, 4, error)), "Vertex 2 refers to point 7 of 4.");
    // Vertices 0 and 1 had valid points in the refused call, yet they still hold -1, the value of
    // a vertex that was never set.
    EXPECT_EQ(input.vertexList(), TrackedVector<int32_t>({-1, -1, -1, -1}));
    EXPECT_EQ(outcome(input.setVertexList(points, 0, 2, error)), "ok");
    // A shorter valid write fills only its own range; the remaining vertices stay at -1.
    EXPECT_EQ(input.vertexList(), TrackedVector<int32_t>({1, 2, -1, -1}));
}

// Both setters need a curve part, but setCurveOrders does not need setCurveInfo to have been
// called.
TEST(InputGeoOperations, CurveInfoAndOrders) {
    // Order 4 is valid and order 0 is not, so a call with length 1 succeeds and one with length 2
    // fails at curve 1.
    static const int32_t orders[2] = {4, 0};
    const auto info = [](input::InputCurveInfo c) {
        return [c](InputGeo& g, TrackedString& e) {
            return g.setCurveInfo(c, e);
        };
    };
    runCases(noPart, {{"no part", info(curves(1, 0, 4)),
                       "Curve info needs a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE)."},
                      {"orders without part",
                       [](InputGeo& g, TrackedString& e) { return g.setCurveOrders(orders, 0, 1, e); },
                       "Curve orders need a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE)."}});
    runCases(mesh, {{"mesh", info(curves(1, 2, 4)),
                     "Curve info needs a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE)."},
                    {"orders on a mesh",
                     [](InputGeo& g, TrackedString& e) { return g.setCurveOrders(orders, 0, 1, e); },
                     "Curve orders need a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE)."}});
    // An order of 0 is allowed in the curve info, where it defers to per-curve orders, but refused
    // as a per-curve order, where nothing is left to defer to. For curve type 0 the order is not
    // checked at all, hence 40 passes.
    runCases(
        curvePart,
        {
            {"type 3", info(curves(3, 2, 4)), "Invalid curve type."},
            {"count", info(curves(1, 3, 4)), "curveCount (3) must equal the faceCount of the part (2)."},
            {"order 12", info(curves(2, 2, 12)),
             "The curve order must be 2..11 (0 \u2014 set per curve with zvSetCurveOrders)."},
            {"order 1", info(curves(1, 2, 1)),
             "The curve order must be 2..11 (0 \u2014 set per curve with zvSetCurveOrders)."},
            {"linear order 40", info(curves(0, 2, 40)), "ok"},
            {"order 0", info(curves(1, 2, 0)), "ok"},
            {"orders range", [](InputGeo& g, TrackedString& e) { return g.setCurveOrders(orders, 1, 2, e); },
             "The range of the curve orders is out of bounds: 1 + 2 of 2."},
            {"order 0 refused",
             [](InputGeo& g, TrackedString& e) { return g.setCurveOrders(orders, 0, 2, e); },
             "The order of curve 1 must be 2..11."},
            {"orders without curve info",
             [](InputGeo& g, TrackedString& e) { return g.setCurveOrders(orders, 0, 1, e); }, "ok"},
        });
}

// Knots come last because their number follows from the counts and orders of all curves together,
// so each missing prerequisite has its own row.
TEST(InputGeoOperations, CurveKnots) {
    static const float knots[4] = {0, 1, 2, 3};
    const auto set = [](int32_t start, int32_t length) {
        return [=](InputGeo& g, TrackedString& e) {
            return g.setCurveKnots(knots, start, length, e);
        };
    };
    // Builds a setup that stops at a chosen stage: an empty counts list leaves the primitive
    // counts unset, and order 0 in the info leaves the curve orders open.
    const auto withInfo = [](input::InputCurveInfo info, std::vector<int32_t> counts) {
        return [=](InputGeo& g) {
            curvePart(g);
            TrackedString e;
            ASSERT_TRUE(g.setCurveInfo(info, e));
            if (!counts.empty()) {
                ASSERT_TRUE(g.setPrimitiveCounts(counts.data(), 0, static_cast<int32_t>(counts.size()), e));
            }
        };
    };
    const char* needInfo = "Curve knots need a curve part with curve info (zvSetCurveInfo).";
    const char* needCounts = "Set the counts and orders of all curves before their knots.";
    runCases(noPart, {{"no part", set(0, 1), needInfo}});
    runCases(mesh, {{"mesh", set(0, 1), needInfo}});
    runCases(curvePart, {{"no curve info", set(0, 1), needInfo}});
    // The order is known from the info here but the counts are not; the next call is the reverse
    // case. Either gap makes the knot total unknown, and both give the same message.
    runCases(withInfo(curves(1, 2, 3), {}), {{"no counts", set(0, 1), needCounts}});
    runCases(withInfo(curves(1, 2, 0), {3, 3}), {{"no orders", set(0, 1), needCounts}});
    // Each curve has count + order knots, so two curves of 3 vertices and order 3 need 2 * (3 + 3)
    // = 12. Writing 4 from 8 ends exactly at 12 and fits, while 3 from 10 would end at 13.
    runCases(withInfo(curves(1, 2, 3), {3, 3}),
             {{"range", set(10, 3), "The range of the curve knots is out of bounds: 10 + 3 of 12."},
              {"fits", set(8, 4), "ok"}});
    // Linear curves count as order 2, so the total is 2 * (3 + 2) = 10. The info has order 0 and
    // no per-curve orders, yet the call gets as far as the range check, so linear curves need no
    // orders.
    runCases(
        withInfo(curves(0, 2, 0), {3, 3}),
        {{"linear adds 2 each", set(9, 2), "The range of the curve knots is out of bounds: 9 + 2 of 10."}});
}

// Types 0 and 1 are element groups with one value per element; type 2 is an edge group, whose
// values are pairs of point numbers.
TEST(InputGeoOperations, Groups) {
    // Read as flags for element groups and as the edges (1, 0) and (5, 1) for edge groups. Point 5
    // does not exist in the 4-point mesh.
    static const int32_t values[4] = {1, 0, 5, 1};
    const auto add = [](int32_t type, const char* name) {
        return [=](InputGeo& g, TrackedString& e) {
            return g.addGroup(type, name, e);
        };
    };
    const auto del = [](int32_t type, const char* name) {
        return [=](InputGeo& g, TrackedString& e) {
            return g.deleteGroup(type, name, e);
        };
    };
    const auto member = [](int32_t type, const char* name, const int32_t* data, int32_t start,
                           int32_t length) {
        return [=](InputGeo& g, TrackedString& e) {
            return g.setGroupMembership(type, name, data, start, length, e);
        };
    };
    // Deleting is the only operation here that does not ask for a part; it just finds no such
    // group.
    runCases(noPart, {
                         {"add", add(0, "a"), "No part: call zvSetPartInfo first."},
                         {"delete", del(0, "a"), "No group \"a\" of this type."},
                         {"delete edge", del(2, "a"), "No group \"a\" of this type."},
                         {"member", member(0, "a", values, 0, 1), "No part: call zvSetPartInfo first."},
                     });
    // The two groups have different types and names, so looking for "pts" as type 1 or 2 shows
    // that names are kept separately per type.
    const auto withGroups = [](InputGeo& g) {
        mesh(g);
        TrackedString e;
        ASSERT_TRUE(g.addGroup(0, "pts", e));
        ASSERT_TRUE(g.addGroup(2, "edges", e));
    };
    // Adding checks the name before the type. An unknown type is "Invalid group type." for adding
    // and for membership, but a delete merely reports that no such group exists. Edge ranges have
    // no upper limit, so only a negative start or missing data is invalid. In "edge point" the
    // write starts at edge 3, so the second pair, which holds point 5, is reported as edge 4.
    runCases(withGroups,
             {
                 {"bad name", add(0, "1abc"), "Invalid group name \"1abc\"."},
                 {"bad name before type", add(7, "a b"), "Invalid group name \"a b\"."},
                 {"type 3", add(3, "a"), "Invalid group type."},
                 {"delete type 7", del(7, "pts"), "No group \"pts\" of this type."},
                 {"delete other type", del(1, "pts"), "No group \"pts\" of this type."},
                 {"delete point", del(0, "pts"), "ok"},
                 {"delete edge", del(2, "edges"), "ok"},
                 {"no edge group", member(2, "pts", values, 0, 1),
                  "No edge group \"pts\": add it with zvAddGroup."},
                 {"edge start", member(2, "edges", values, -1, 1), "Invalid edge range."},
                 {"edge null", member(2, "edges", nullptr, 0, 1), "Invalid edge range."},
                 {"edge point", member(2, "edges", values, 3, 2), "Edge 4 refers to point 5 of 4."},
                 {"edge empty", member(2, "edges", nullptr, 2, 0), "ok"},
                 {"type 3 member", member(3, "pts", values, 0, 1), "Invalid group type."},
                 {"type -1 member", member(-1, "pts", values, 0, 1), "Invalid group type."},
                 {"no group", member(1, "pts", values, 0, 1), "No group \"pts\": add it with zvAddGroup."},
                 {"range", member(0, "pts", values, 2, 3),
                  "The range of the group membership is out of bounds: 2 + 3 of 4."},
                 {"null", member(0, "pts", nullptr, 0, 1), "No data for the group membership."},
             });
}

// Writes a single value through different source types and reads it back as double, to fix the
// conversion rules for each storage.
TEST_F(InputGeoTest, NumericConversionIntoEachStorage) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 1), error));
    // Hides the outer Case inside this test. Here write must succeed, and the value it leaves
    // behind is what gets checked.
    struct Case {
        const char* what;
        int32_t storage;
        std::function<bool(InputGeo&, const input::InputAttributeInfo&)> write;
        double expected;
    };
    // Far outside the range of both integer storages, so it must clamp to the nearest limit
    // instead of wrapping.
    const double big = 1e30;
    // An integer source too wide for int keeps its low 32 bits instead of clamping: 4294967297
    // becomes 1. That differs from the floating-point sources, which saturate.
    const long long wide = (1LL << 32) + 1;
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and NaN becomes 0. 16777217
    // is 2^24 + 1, one more than the 24 significant bits of a float can hold, so it rounds to
    // 16777216. The 0.1 rows expect the float value widened to double, because comparing with the
    // double 0.1 would fail.
    const std::vector<Case> cases = {
        {"2.9 into int", kInt,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const double v = 2.9;
             return g.setNumericData<double>("a", i, &v, 0, 1, error);
         },
         2},
        {"-2.9f into int", kInt,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const float v = -2.9f;
             return g.setNumericData<float>("a", i, &v, 0, 1, error);
         },
         -2},
        {"2^32 + 1 into int", kInt,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             return g.setNumericData<long long>("a", i, &wide, 0, 1, error);
         },
         1},
        {"1e30 saturates int", kInt,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             return g.setNumericData<double>("a", i, &big, 0, 1, error);
         },
         2147483647.0},
        {"-1e30 saturates int64", kInt64,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const double v = -big;
             return g.setNumericData<double>("a", i, &v, 0, 1, error);
         },
         -9223372036854775808.0},
        {"NaN into int", kInt,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const float v = std::nanf("");
             return g.setNumericData<float>("a", i, &v, 0, 1, error);
         },
         0},
        {"-5 sign-extended", kInt64,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const int v = -5;
             return g.setNumericData<int>("a", i, &v, 0, 1, error);
         },
         -5},
        {"2^32 + 1 into int64", kInt64,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             return g.setNumericData<long long>("a", i, &wide, 0, 1, error);
         },
         4294967297.0},
        {"16777217 rounds into float", kFloat,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const int v = 16777217;
             return g.setNumericData<int>("a", i, &v, 0, 1, error);
         },
         16777216.0},
        {"0.1 rounds into float", kFloat,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const double v = 0.1;
             return g.setNumericData<double>("a", i, &v, 0, 1, error);
         },
         static_cast<double>(0.1f)},
        {"0.1f widens into double", kDouble,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const float v = 0.1f;
             return g.setNumericData<float>("a", i, &v, 0, 1, error);
         },
         static_cast<double>(0.1f)},
        {"storage 6 is int", 6,
         [&](InputGeo& g, const input::InputAttributeInfo& i) {
             const double v = 7.5;
             return g.setNumericData<double>("a", i, &v, 0, 1, error);
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const input::InputAttributeInfo info = attr(kPoint, c.storage, 1);
        // Adds the same name each time with a new storage, which replaces the attribute left by
        // the previous row.
        ASSERT_TRUE(input.addAttribute("a", info, error));
        ASSERT_TRUE(c.write(input, info));
        const Attribute* a = input.geometry().findAttribute(AttributeOwner::Point, "a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getAsDouble(0, 0), c.expected);
    }
    // No successful call in the loop may have written to the shared error.
    EXPECT_EQ(error, "untouched");
}

// An unusable type info such as 99 or -7 is not an error but is replaced by a default. That
// default is 5 for a "Cd" stored as Float or Double, and 0 for an integer "Cd" or for "foo". A
// usable value such as 13 is kept, even where it looks odd for the name or storage. Storages 5 and
// 7 are both held as Int.
TEST_F(InputGeoTest, StoragesAndTypeInfos) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 2), error));
    struct Case {
        const char* name;
        int32_t storage;
        int32_t typeInfo;
        Storage stored;
        int32_t storedTypeInfo;
    };
    const Case cases[] = {
        {"Cd", kFloat, 99, Storage::Float, 5},
        {"Cd", kDouble, -7, Storage::Double, 5},
        {"Cd", kInt, 99, Storage::Int, 0},
        {"Cd", kInt, 13, Storage::Int, 13},
        {"uv", kString, 13, Storage::String, 13},
        {"Cd", 5, 3, Storage::Int, 3},
        {"Cd", 7, 3, Storage::Int, 3},
        {"foo", kFloat, 99, Storage::Float, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.storage << " " << c.typeInfo);
        ASSERT_TRUE(input.addAttribute(c.name, attr(kPoint, c.storage, 3, c.typeInfo), error));
        const Attribute* a = input.geometry().findAttribute(AttributeOwner::Point, c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->storage, c.stored);
        EXPECT_EQ(a->typeInfo, c.storedTypeInfo);
        EXPECT_EQ(a->tupleSize, 3);
    }
}

// The point P exists as soon as the part is set, so it can be written without addAttribute. Adding
// it again with another numeric storage succeeds but changes nothing, neither the Float storage
// nor the values.
TEST_F(InputGeoTest, PointPStaysFloatAndKeepsItsValues) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 1), error));
    const float p[3] = {1, 2, 3};
    ASSERT_TRUE(input.setNumericData<float>("P", attr(kPoint, kFloat, 3), p, 0, 1, error));
    EXPECT_EQ(outcome(input.addAttribute("P", attr(kPoint, kInt64, 3), error)), "ok");
    const Attribute* a = input.geometry().P();
    EXPECT_EQ(a->storage, Storage::Float);
    EXPECT_EQ(a->getAsDouble(0, 2), 3.0);
    // A P on another owner is an ordinary attribute and takes the requested storage and size.
    EXPECT_EQ(outcome(input.addAttribute("P", attr(kVertex, kInt, 2), error)), "ok");
    EXPECT_EQ(input.geometry().findAttribute(AttributeOwner::Vertex, "P")->storage, Storage::Int);
}

// Unlike the point P, other attributes are recreated when added again, so their values return to
// 0. Callers must add first and write afterwards.
TEST_F(InputGeoTest, AddingAgainDiscardsValuesAndDeleteRemoves) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 2), error));
    const input::InputAttributeInfo info = attr(kPoint, kInt, 1);
    const int values[2] = {4, 5};
    ASSERT_TRUE(input.addAttribute("id", info, error));
    ASSERT_TRUE(input.setNumericData<int>("id", info, values, 0, 2, error));
    ASSERT_TRUE(input.addAttribute("id", info, error));
    EXPECT_EQ(input.geometry().findAttribute(AttributeOwner::Point, "id")->getAsDouble(1, 0), 0.0);
    EXPECT_EQ(outcome(input.deleteAttribute("id", info, error)), "ok");
    EXPECT_EQ(input.geometry().findAttribute(AttributeOwner::Point, "id"), nullptr);
    EXPECT_EQ(outcome(input.deleteAttribute("id", info, error)), "No attribute \"id\" of this owner.");
}

// String attributes store numbers that refer to entries of the strings table, which is why the
// values are read with getAsDouble and then looked up.
TEST_F(InputGeoTest, StringValuesAreInternedAndNullIsEmpty) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 2), error));
    const input::InputAttributeInfo info = attr(kPoint, kString, 2);
    ASSERT_TRUE(input.addAttribute("name", info, error));
    // Two points with a tuple size of 2, laid out point by point: point 0 gets entries 0 and 1,
    // point 1 gets entries 2 and 3.
    const char* const texts[4] = {"left", nullptr, "right", "left"};
    ASSERT_TRUE(input.setStringData("name", info, texts, 0, 2, error));
    const Attribute* a = input.geometry().findAttribute(AttributeOwner::Point, "name");
    std::string text;
    ASSERT_TRUE(strings.get(static_cast<int32_t>(a->getAsDouble(1, 0)), text));
    EXPECT_EQ(text, "right");
    ASSERT_TRUE(strings.get(static_cast<int32_t>(a->getAsDouble(0, 1)), text));
    EXPECT_EQ(text, "");
    // Equal texts share one table entry, so both "left" values hold the same number.
    EXPECT_EQ(a->getAsDouble(0, 0), a->getAsDouble(1, 1));
}

// Calling setPartInfo again starts over: added attributes, element groups and edge groups are
// gone. P remains available but is resized and cleared.
TEST_F(InputGeoTest, SecondPartForgetsAttributesButKeepsP) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 2), error));
    const float p[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(input.setNumericData<float>("P", attr(kPoint, kFloat, 3), p, 0, 2, error));
    ASSERT_TRUE(input.addAttribute("Cd", attr(kPoint, kFloat, 3), error));
    ASSERT_TRUE(input.addGroup(0, "g", error));
    ASSERT_TRUE(input.addGroup(2, "e", error));
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 3), error));
    EXPECT_EQ(outcome(input.setNumericData<float>("Cd", attr(kPoint, kFloat, 3), p, 0, 1, error)),
              "No attribute \"Cd\": add it with zvAddAttribute.");
    EXPECT_EQ(outcome(input.setNumericData<float>("P", attr(kPoint, kFloat, 3), p, 0, 1, error)), "ok");
    // Point 1 held 4 before the second part. Only point 0 has been written since, so a 0 here
    // shows that the old values were not carried over.
    EXPECT_EQ(input.geometry().P()->getAsDouble(1, 0), 0.0);
    EXPECT_EQ(input.geometry().pointCount(), 3);
    EXPECT_EQ(input.geometry().groupTables[0].find("g"), nullptr);
    EXPECT_TRUE(input.edgeGroups().empty());
}

// The knot array belongs to one total. When that total changes, the old knots are dropped and
// every slot becomes NaN, which marks it as not set.
TEST_F(InputGeoTest, KnotsResetToNaNWhenCountsChange) {
    ASSERT_TRUE(input.setPartInfo(part(1, 1, 4, 4), error));
    ASSERT_TRUE(input.setCurveInfo(curves(1, 1, 3), error));
    const int32_t four = 4;
    ASSERT_TRUE(input.setPrimitiveCounts(&four, 0, 1, error));
    // One curve with 4 vertices and order 3 has 4 + 3 = 7 knots.
    const float knots[7] = {0, 0, 0, 1, 2, 2, 2};
    ASSERT_TRUE(input.setCurveKnots(knots, 0, 7, error));
    ASSERT_TRUE(input.setCurveKnots(knots, 0, 2, error));
    // The second, partial write left the total at 7, so the later knots survive.
    EXPECT_EQ(input.knots()[6], 2.0f);
    const int32_t order = 4;
    ASSERT_TRUE(input.setCurveOrders(&order, 0, 1, error));
    // Order 4 raises the total to 4 + 4 = 8. The call is refused, since 7 + 2 exceeds 8, but the
    // array has its new size and only NaN afterwards.
    EXPECT_EQ(outcome(input.setCurveKnots(knots, 7, 2, error)),
              "The range of the curve knots is out of bounds: 7 + 2 of 8.");
    ASSERT_EQ(input.knots().size(), 8u);
    for (float k : input.knots()) {
        EXPECT_TRUE(std::isnan(k));
    }
    ASSERT_TRUE(input.setCurveKnots(knots, 1, 2, error));
    EXPECT_TRUE(std::isnan(input.knots()[0]));
    // The write began at knot 1, so knot 2 holds knots[1], while knot 0 before it is still NaN.
    EXPECT_EQ(input.knots()[2], 0.0f);

    // The part has only 4 vertices, yet a count of 5 is accepted: setPrimitiveCounts does not
    // compare the counts with the vertex count.
    const int32_t five = 5;
    ASSERT_TRUE(input.setPrimitiveCounts(&five, 0, 1, error));
    // A write of length 0 stores nothing, but after it the array has the new total of 5 + 4 = 9,
    // and knot 2, set a moment ago, is NaN again.
    ASSERT_TRUE(input.setCurveKnots(knots, 0, 0, error));
    ASSERT_EQ(input.knots().size(), 9u);
    EXPECT_TRUE(std::isnan(input.knots()[2]));
}

// The order of a curve is looked up in steps: linear curves give 2, then the curve's own order if
// set, then the one from the curve info. Without any curve info the answer is 2.
TEST_F(InputGeoTest, CurveOrderFallsBackToTheCurveInfo) {
    ASSERT_TRUE(input.setPartInfo(part(1, 2, 6, 6), error));
    EXPECT_EQ(input.curveOrder(0), 2);
    ASSERT_TRUE(input.setCurveInfo(curves(1, 2, 3), error));
    const int32_t five = 5;
    ASSERT_TRUE(input.setCurveOrders(&five, 1, 1, error));
    EXPECT_EQ(input.curveOrder(0), 3);
    EXPECT_EQ(input.curveOrder(1), 5);
    // A curve number past the end is not an error and gets the order of the curve info.
    EXPECT_EQ(input.curveOrder(7), 3);
    // Switching to linear overrides both the 9 given here and the 5 set earlier for curve 1.
    ASSERT_TRUE(input.setCurveInfo(curves(0, 2, 9), error));
    EXPECT_EQ(input.curveOrder(1), 2);
}

TEST_F(InputGeoTest, GroupsKeepMembersAndFollowValues) {
    ASSERT_TRUE(input.setPartInfo(part(0, 2, 0, 4), error));
    ASSERT_TRUE(input.addGroup(0, "g", error));
    // Any nonzero value means membership, so the 7 puts point 3 into the group.
    const int32_t in[4] = {1, 1, 0, 7};
    ASSERT_TRUE(input.setGroupMembership(0, "g", in, 0, 4, error));
    // Adding an existing group succeeds and keeps its members, unlike adding an existing
    // attribute.
    EXPECT_EQ(outcome(input.addGroup(0, "g", error)), "ok");
    const ElementGroup* g = input.geometry().groupTables[0].find("g");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->contains(0) && g->contains(1) && !g->contains(2) && g->contains(3));
    const int32_t out[1] = {0};
    // Writes only point 1, clearing it; points 0 and 3 lie outside the range and stay members.
    ASSERT_TRUE(input.setGroupMembership(0, "g", out, 1, 1, error));
    EXPECT_TRUE(g->contains(0) && !g->contains(1) && g->contains(3));
    ASSERT_TRUE(input.addGroup(1, "g", error));
    // Group type numbers are not indexes into groupTables: type 1 lands in table 2, while type 0
    // lands in table 0.
    EXPECT_NE(input.geometry().groupTables[2].find("g"), nullptr);
}

// The list of an edge group grows to fit the highest edge written, with two values per edge.
// Writing edge 1 alone gives 2 * (1 + 1) = 4 values, and the skipped edge 0 reads as -1, -1.
TEST_F(InputGeoTest, EdgeListGrowsWithUnsetSlots) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 4), error));
    ASSERT_TRUE(input.addGroup(2, "e", error));
    ASSERT_TRUE(input.addGroup(2, "e", error));
    const int32_t edge[2] = {2, 3};
    ASSERT_TRUE(input.setGroupMembership(2, "e", edge, 1, 1, error));
    const InputGeo::EdgeGroupEntry* entry = input.findEdgeGroup("e");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->edges.size(), 4);
    EXPECT_EQ(entry->edges.value(0), -1);
    EXPECT_EQ(entry->edges.value(1), -1);
    EXPECT_EQ(entry->edges.value(2), 2);
    EXPECT_EQ(entry->edges.value(3), 3);
    ASSERT_TRUE(input.setGroupMembership(2, "e", nullptr, 0, 0, error));
    // An empty write at the start does not shorten the list.
    EXPECT_EQ(entry->edges.size(), 4);
    // Names must match completely and in case.
    EXPECT_EQ(input.findEdgeGroup("ee"), nullptr);
    EXPECT_EQ(input.findEdgeGroup("E"), nullptr);
}

// Values must be stored sparsely, so that a very large start does not allocate everything below
// it. A flat array of 32-bit values would need about 8 GB here.
TEST_F(InputGeoTest, FarEdgeStartCostsOnePage) {
    ASSERT_TRUE(input.setPartInfo(part(0, 0, 0, 4), error));
    ASSERT_TRUE(input.addGroup(2, "e", error));
    // Taken after the group is added, so that only the memory of the edge write is measured.
    const uint64_t before = MemoryTracker::liveBytes();
    const int32_t edge[2] = {0, 1};
    ASSERT_TRUE(input.setGroupMembership(2, "e", edge, 1000000000, 1, error));
    EXPECT_LT(MemoryTracker::liveBytes() - before, uint64_t{1} << 20);
    const InputGeo::EdgeGroupEntry* entry = input.findEdgeGroup("e");
    // Edge 1000000000 occupies values 2000000000 and 2000000001, so the size is 2 * (1000000000 +
    // 1). It counts the unwritten slots as well, and those still read as -1.
    EXPECT_EQ(entry->edges.size(), 2000000002);
    EXPECT_EQ(entry->edges.value(2000000000), 0);
    EXPECT_EQ(entry->edges.value(2000000001), 1);
    EXPECT_EQ(entry->edges.value(1999999999), -1);
}

}  // namespace
}  // namespace zv::geo::input_test
