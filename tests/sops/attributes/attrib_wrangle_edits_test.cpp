/*
 * Cooks small wrangle programs that add, remove and write points, primitives, vertices and
 * attributes, and checks the geometry that comes out. Each test fills the input with rig.in(),
 * runs a snippet with rig.cook(), asserts on the failure text it returns, and only then reads
 * rig.out() or the node's buffers. Tests driven by a table build a new rig for each row, so no
 * attribute or warning carries over from one row to the next. Several expectations rest on batches
 * of 1024 lanes and on edits being applied in batch order, then lane order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/type_info.h"
#include "geo/io/geometry_json.h"
#include "sops/attributes/wrangle_node_rig.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::primPoints;
using wrangle_test::addTexts;
using wrangle_test::addValues;
using wrangle_test::kDetail;
using wrangle_test::kNoFailure;
using wrangle_test::kPoints;
using wrangle_test::pointLine;
using wrangle_test::quad;
using wrangle_test::twoTriangles;
using wrangle_test::WrangleNodeRig;

// The whole geometry becomes one string, so a single comparison covers counts, topology and
// attributes together. The tracked text is copied into a std::string, which leaves no tracked
// memory behind in the result.
std::string geometryJson(const geo::Detail& d) {
    TrackedString text;
    geo::writeGeometryJson(text, d);
    return std::string(text);
}

// The three components are widened to double, so callers can compare exactly as long as they
// expect values a float holds exactly, such as small whole numbers.
std::vector<double> positionOf(const geo::Detail& d, int64_t point) {
    return {d.P()->getAsDouble(point, 0), d.P()->getAsDouble(point, 1), d.P()->getAsDouble(point, 2)};
}

// Points, primitives, writes and removals from lanes of three parallel
// batches: one thread and all cores give the same geometry, byte for byte.
TEST(WrangleEdits, NumberingDoesNotDependOnTheSchedule) {
    // 3000 points make batches of 1024, 1024 and 952 lanes, so the last batch is not full.
    WrangleNodeRig rig;
    pointLine(rig.in(), 3000);
    addTexts(rig.in(), AttributeOwner::Point, "name", {"a", "b", "c"});
    // Lanes differ in how much they add: @ptnum % 3 gives 0, 1 or 2 rounds of two points and one
    // polyline. That makes the numbering depend on the lanes before it. The addvertex call and the
    // removal of every seventh point mix the other kinds of edit into the same log.
    const char* snippet = R"(
        int n = @ptnum % 3;
        for (int i = 0; i < n; i++) {
            int p = addpoint(0, @P + {0, 1, 0} * (i + 1));
            setpointattrib(0, "src", p, @ptnum);
            int q = addpoint(0, @ptnum);
            int pr = addprim(0, "polyline", @ptnum, p, q);
            setprimattrib(0, "owner", pr, @ptnum);
            addvertex(0, pr, @ptnum);
        }
        if (@ptnum % 7 == 0) removepoint(0, @ptnum);
    )";
    // The text of the one-thread cook is the reference for the cooks below.
    std::string serial;
    {
        // The limit lasts as long as this object, so the inner braces end it before the parallel
        // cooks start.
        const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        ASSERT_EQ(rig.cook(snippet), kNoFailure);
        serial = geometryJson(rig.out());
    }
    // Guards against an empty comparison: two empty results would also be equal. The snippet asks
    // for 1000 * 1 + 1000 * 2 = 3000 primitives before the removals.
    ASSERT_GT(rig.out().primitiveCount(), 1000);
    // Threads take the batches in a different order from run to run, so one matching cook would
    // prove little; ten make a dependence on the order likely to show.
    for (int cook = 0; cook < 10; ++cook) {
        ASSERT_EQ(rig.cook(snippet), kNoFailure);
        ASSERT_EQ(geometryJson(rig.out()), serial) << "cook " << cook;
    }
}

TEST(WrangleEdits, AddedPointsAreNumberedByBatchThenLane) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 2048);
    // Picks lanes 0 and 5 of both batches. Each adds two points that carry the source number in x
    // and the call order in y, so the position alone tells who made a point: 2048 + 4 * 2 = 2056
    // points in the end.
    ASSERT_EQ(rig.cook("if (@ptnum % 1024 == 0 || @ptnum % 1024 == 5) {"
                       "  i@first = addpoint(0, set(@ptnum, 1, 0)); addpoint(0, set(@ptnum, 2, 0)); }"),
              kNoFailure);
    ASSERT_EQ(rig.out().pointCount(), 2056);
    const double sources[] = {0, 5, 1024, 1029};
    for (int k = 0; k < 8; ++k) {
        // For k = 5 the source is sources[2] = 1024 and y is 1 + 1 = 2: point 2053 is the second
        // point of lane 0 in the second batch.
        EXPECT_EQ(positionOf(rig.out(), 2048 + k), (std::vector<double>{sources[k / 2], 1.0 + k % 2, 0}))
            << k;
    }
    // The provisional number of a lane's first point is the start count.
    EXPECT_EQ(rig.value(AttributeOwner::Point, "first", 1029), 2048);
}

// The order of the vertices must follow the calls: the points given to addprim come first, then
// each addvertex. The table also checks that "poly" gives a closed primitive and "polyline" an
// open one.
TEST(WrangleEdits, AddprimPointsComeBeforeAddvertexCalls) {
    const struct {
        const char* type;
        bool closed;
    } rows[] = {{"poly", true}, {"polyline", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        WrangleNodeRig rig;
        quad(rig.in());
        // The points go in as 2, 1, 0 rather than ascending, so a result sorted by point number
        // would fail.
        const std::string snippet = std::string("int pr = addprim(0, \"") + row.type +
                                    "\", 2, 1, 0); i@pr = pr; i@vx = addvertex(0, pr, 3);";
        ASSERT_EQ(rig.cook(snippet, kDetail), kNoFailure);
        ASSERT_EQ(rig.out().primitiveCount(), 2);
        EXPECT_EQ(primPoints(rig.out(), 1), (std::vector<int64_t>{2, 1, 0, 3}));
        EXPECT_EQ(rig.out().primitiveInfo(1).closed, row.closed);
        EXPECT_EQ(rig.value(AttributeOwner::Detail, "pr", 0), 1);
        // The quad owns vertices 0 to 3 and addprim takes 4 to 6, so the added vertex is number 7,
        // counted over the whole geometry and not within the primitive.
        EXPECT_EQ(rig.value(AttributeOwner::Detail, "vx", 0), 4 + 3);
        EXPECT_TRUE(rig.messages(kMessageWarning).empty());
    }
}

TEST(WrangleEdits, AddvertexToAnOldPrimitiveWarnsOnce) {
    WrangleNodeRig rig;
    quad(rig.in());
    // Four points with two calls each make eight refused calls, which must leave a single warning
    // and not fail the cook.
    ASSERT_EQ(rig.cook("addvertex(0, 0, @ptnum); addvertex(0, 0, 0);"), kNoFailure);
    EXPECT_EQ(rig.messages(kMessageWarning),
              std::vector<std::string>{
                  "addvertex() to a primitive that was not created by this node is not supported"});
    // The refused calls must leave the old primitive as it was, both in vertex count and in point
    // order.
    EXPECT_EQ(rig.out().vertexCount(), 4);
    EXPECT_EQ(primPoints(rig.out(), 0), (std::vector<int64_t>{0, 1, 2, 3}));
}

// The triangles 0 1 2 and 0 2 3 share points 0 and 2. Removing points 0 to 2 with their connected
// elements drops the first triangle and leaves the second with point 3 alone; with a last argument
// of 0 the emptied first triangle stays, with no vertices. Removing the first triangle with its
// points takes only point 1, as the second still uses 0 and 2.
TEST(WrangleEdits, RemovalsWithAndWithoutConnectedElements) {
    const struct {
        const char* label;
        const char* snippet;
        int runOver;
        int64_t points;
        std::vector<std::vector<int64_t>> prims;
    } rows[] = {
        {"points with connected elements", "removepoint(0, @ptnum);", kPoints, 1, {{3}}},
        {"points alone", "removepoint(0, @ptnum, 0);", kPoints, 1, {{}, {3}}},
        {"a triangle with its own point", "removeprim(0, 0, 1);", kDetail, 3, {{0, 2, 3}}},
        {"a triangle alone", "removeprim(0, 0, 0);", kDetail, 4, {{0, 2, 3}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        WrangleNodeRig rig;
        twoTriangles(rig.in());
        // Removals renumber the points that stay, so each one carries its input number plus 10.
        // After the point runs the old point 3 is point 0, but its id is still 13.
        addValues(rig.in(), AttributeOwner::Point, "id", Storage::Int, 1, {10, 11, 12, 13});
        // The point runs remove the points of triangle 0 1 2; point 3 stays.
        ASSERT_EQ(rig.cook(row.runOver == kPoints ? std::string("if (@ptnum < 3) { ") + row.snippet + " }"
                                                  : std::string(row.snippet),
                           row.runOver),
                  kNoFailure);
        ASSERT_EQ(rig.out().pointCount(), row.points);
        ASSERT_EQ(rig.out().primitiveCount(), static_cast<int64_t>(row.prims.size()));
        for (size_t p = 0; p < row.prims.size(); ++p) {
            std::vector<int64_t> ids;
            for (const int64_t point : primPoints(rig.out(), static_cast<int64_t>(p))) {
                // Turns the id back into the input number, which is what the table lists.
                ids.push_back(static_cast<int64_t>(rig.value(AttributeOwner::Point, "id", point)) - 10);
            }
            EXPECT_EQ(ids, row.prims[p]) << p;
        }
    }
}

// Both attributes start at known values, k = 2 and f = 1.5, and one call writes to point 0. On an
// int attribute the sum is made before rounding: 2 + 0.6 = 2.6 gives 3, where rounding down would
// leave 2. Mode names are matched with their case, so "Add" is no known mode and simply sets.
TEST(WrangleEdits, WriteModesCombineWithTheCurrentValue) {
    const struct {
        const char* label;
        const char* call;
        double expected;
    } rows[] = {
        {"add rounds half up", "setpointattrib(0, \"k\", 0, 0.6, \"add\");", 3},
        {"min keeps the smaller", "setpointattrib(0, \"k\", 0, 5, \"min\");", 2},
        {"min takes the smaller", "setpointattrib(0, \"k\", 0, -4, \"min\");", -4},
        {"max", "setpointattrib(0, \"k\", 0, 5, \"max\");", 5},
        {"multiply", "setpointattrib(0, \"k\", 0, 3, \"multiply\");", 6},
        {"a capital letter sets", "setpointattrib(0, \"k\", 0, 7, \"Add\");", 7},
        {"float add", "setpointattrib(0, \"f\", 0, 0.25, \"add\");", 1.75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        WrangleNodeRig rig;
        pointLine(rig.in(), 2);
        addValues(rig.in(), AttributeOwner::Point, "k", Storage::Int, 1, {2, 2});
        addValues(rig.in(), AttributeOwner::Point, "f", Storage::Float, 1, {1.5, 1.5});
        ASSERT_EQ(rig.cook(row.call, kDetail), kNoFailure);
        // The attribute to read is found from the quoted name in the call, so a row for a third
        // attribute would need this line extended.
        const char* name = std::string(row.call).find("\"f\"") != std::string::npos ? "f" : "k";
        EXPECT_DOUBLE_EQ(rig.value(AttributeOwner::Point, name, 0), row.expected);
        // The neighbouring point must keep its start value, which shows that the write reached
        // point 0 alone.
        EXPECT_DOUBLE_EQ(rig.value(AttributeOwner::Point, name, 1), name[0] == 'f' ? 1.5 : 2);
    }
}

TEST(WrangleEdits, AppendJoinsTextsAndLaterLanesWin) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 3);
    addTexts(rig.in(), AttributeOwner::Point, "t", {"ab", "x", "y"});
    // All three lanes write to the same points. Each lane appends "cd" once, so "ab" grows by
    // three pieces; "last" keeps the number of the last lane, 2; and the second of two plain
    // writes in a lane replaces the first.
    ASSERT_EQ(rig.cook("setpointattrib(0, \"t\", 0, \"cd\", \"append\");"
                       "setpointattrib(0, \"last\", 0, @ptnum);"
                       "setpointattrib(0, \"t\", 1, \"one\"); setpointattrib(0, \"t\", 1, \"two\");"),
              kNoFailure);
    EXPECT_EQ(rig.text(AttributeOwner::Point, "t", 0), "abcdcdcd");
    EXPECT_EQ(rig.text(AttributeOwner::Point, "t", 1), "two");
    EXPECT_EQ(rig.text(AttributeOwner::Point, "t", 2), "y");
    EXPECT_EQ(rig.value(AttributeOwner::Point, "last", 0), 2);
}

// Attributes that bindings make: storage, tuple size, type info and default by type and name.
TEST(WrangleEdits, CreatedAttributesTakeTheirTypeInfoAndDefault) {
    // Each snippet assigns an attribute to itself, which creates it without changing its default.
    // Name and size decide the type info together: "orient" with four floats is a quaternion even
    // when bound as a 2 by 2 matrix, while "transform" with four floats gets none.
    const struct {
        const char* snippet;
        const char* name;
        Storage storage;
        int64_t tuple;
        int32_t typeInfo;
        // The value expected in each component; the string row has -1 here, which is never read,
        // since texts are compared with "" instead.
        double fill;
    } rows[] = {
        {"v@N = v@N;", "N", Storage::Float, 3, geo::kTypeInfoNormal, 0},
        {"v@Cd = v@Cd;", "Cd", Storage::Float, 3, geo::kTypeInfoColor, 1},
        {"f@Alpha = f@Alpha;", "Alpha", Storage::Float, 1, geo::kTypeInfoNone, 1},
        {"v@v = v@v;", "v", Storage::Float, 3, geo::kTypeInfoVector, 0},
        {"v@up = v@up;", "up", Storage::Float, 3, geo::kTypeInfoVector, 0},
        {"v@force = v@force;", "force", Storage::Float, 3, geo::kTypeInfoVector, 0},
        {"v@trans = v@trans;", "trans", Storage::Float, 3, geo::kTypeInfoVector, 0},
        {"v@uv = v@uv;", "uv", Storage::Float, 3, geo::kTypeInfoTexture, 0},
        {"p@orient = p@orient;", "orient", Storage::Float, 4, geo::kTypeInfoQuaternion, 0},
        {"2@orient = 2@orient;", "orient", Storage::Float, 4, geo::kTypeInfoQuaternion, 0},
        {"3@transform = 3@transform;", "transform", Storage::Float, 9, geo::kTypeInfoMatrix3, 0},
        {"4@transform = 4@transform;", "transform", Storage::Float, 16, geo::kTypeInfoMatrix, 0},
        {"p@transform = p@transform;", "transform", Storage::Float, 4, geo::kTypeInfoNone, 0},
        {"u@w2 = u@w2;", "w2", Storage::Float, 2, geo::kTypeInfoNone, 0},
        {"v@other = v@other;", "other", Storage::Float, 3, geo::kTypeInfoNone, 0},
        {"i@count = i@count;", "count", Storage::Int, 1, geo::kTypeInfoNone, 0},
        {"s@label = s@label;", "label", Storage::String, 1, geo::kTypeInfoNone, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.snippet);
        WrangleNodeRig rig;
        pointLine(rig.in(), 2);
        ASSERT_EQ(rig.cook(row.snippet), kNoFailure);
        const geo::Attribute* a = rig.out().findAttribute(AttributeOwner::Point, row.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->storage, row.storage);
        EXPECT_EQ(a->tupleSize, row.tuple);
        EXPECT_EQ(a->typeInfo, row.typeInfo);
        if (row.storage == Storage::String) {
            EXPECT_EQ(rig.text(AttributeOwner::Point, row.name, 1), "");
        } else {
            for (int64_t c = 0; c < row.tuple; ++c) {
                EXPECT_EQ(a->getAsDouble(1, c), row.fill) << c;
            }
        }
    }
}

TEST(WrangleEdits, AttributesAddedByTheProgramTakeTheFirstDefault) {
    WrangleNodeRig rig;
    quad(rig.in());
    addValues(rig.in(), AttributeOwner::Point, "Cd", Storage::Float, 3, {0, 0, 0});
    // The second addpointattrib finds "w" already there, so its default of 9.0 has no effect and
    // points that nobody wrote read 2.5.
    ASSERT_EQ(rig.cook("addpointattrib(0, \"w\", 2.5); addpointattrib(0, \"w\", 9.0);"
                       "setvertexattrib(0, \"Cd\", 0, 1, {0.25, 0.5, 0.75});",
                       kDetail),
              kNoFailure);
    EXPECT_EQ(rig.value(AttributeOwner::Point, "w", 3), 2.5);
    EXPECT_EQ(rig.out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    // Vertex 0 was not written and shows the default of a new "Cd", which is 1 in each component;
    // vertex 1 holds the written value.
    const double expected[2][3] = {{1, 1, 1}, {0.25, 0.5, 0.75}};
    for (int64_t v = 0; v < 2; ++v) {
        for (int64_t c = 0; c < 3; ++c) {
            EXPECT_EQ(rig.value(AttributeOwner::Vertex, "Cd", v, c), expected[v][c]) << v << " " << c;
        }
    }
}

TEST(WrangleEdits, AddpointCopiesEveryPointAttributeOfAnOldPoint) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 2);
    addTexts(rig.in(), AttributeOwner::Point, "name", {"a", "b"});
    addValues(rig.in(), AttributeOwner::Point, "f", Storage::Float, 1, {0.25, 0.5});
    // Two components per point: point 1 holds {3, 4}, so component 1 of its copy must be 4.
    addValues(rig.in(), AttributeOwner::Point, "k", Storage::Int64, 2, {1, 2, 3, 4});
    // Run once over the detail, the three calls make points 2, 3 and 4 in that order: a copy of
    // input point 1, a point at a position, and a copy of a point that exists only in this cook's
    // edits.
    ASSERT_EQ(rig.cook("addpoint(0, 1); int p = addpoint(0, {5, 5, 5}); addpoint(0, p);", kDetail),
              kNoFailure);
    ASSERT_EQ(rig.out().pointCount(), 5);
    EXPECT_EQ(positionOf(rig.out(), 2), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(rig.text(AttributeOwner::Point, "name", 2), "b");
    EXPECT_EQ(rig.value(AttributeOwner::Point, "f", 2), 0.5);
    EXPECT_EQ(rig.value(AttributeOwner::Point, "k", 2, 1), 4);
    EXPECT_EQ(positionOf(rig.out(), 3), (std::vector<double>{5, 5, 5}));
    // A copy of a point of this cook is a point at the origin with defaults.
    EXPECT_EQ(positionOf(rig.out(), 4), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(rig.text(AttributeOwner::Point, "name", 4), "");
    EXPECT_EQ(rig.value(AttributeOwner::Point, "f", 4), 0);
}

TEST(WrangleEdits, ProgramsWithoutEditsKeepNoLog) {
    WrangleNodeRig rig;
    twoTriangles(rig.in());
    // Printing and writing @P change no topology, so the batch must carry neither an edit log nor
    // elements, while the position write still arrives: point 2 moves from y = 1 to y = 2.
    ASSERT_EQ(rig.cook("printf(\"%d\\n\", @ptnum); @P.y += 1;"), kNoFailure);
    const wrangle::CookBuffers* buffers = rig.node.cookBuffers();
    ASSERT_NE(buffers, nullptr);
    ASSERT_EQ(buffers->batchResults.size(), 1u);
    EXPECT_EQ(buffers->batchResults[0].edits, nullptr);
    EXPECT_TRUE(buffers->batchResults[0].elements.empty());
    EXPECT_EQ(primPoints(rig.out(), 1), (std::vector<int64_t>{0, 2, 3}));
    EXPECT_EQ(positionOf(rig.out(), 2), (std::vector<double>{1, 2, 0}));
}

}  // namespace
}  // namespace zv
