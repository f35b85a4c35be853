/*
 * Checks how a Detail is divided into parts and when the cached view of those parts is rebuilt.
 * Each table row is laid out by fill, divided by buildParts and compared by expectPart, which
 * reads the part's counts and lists and maps its elements back to the Detail. Separate tests read
 * fan-split vertex lists in windows and look at curve weights. The cache tests call
 * capi::partsView on a node whose output they edit directly, and compare shared pointers to tell a
 * reused view from a new one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "capi/part_view.h"
#include "capi_internal/primitive_fill.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv::geo {
namespace {

using test::fill;
using test::Prim;

std::vector<int64_t> iota(int64_t n, int64_t from = 0) {
    std::vector<int64_t> out(static_cast<size_t>(n));
    std::iota(out.begin(), out.end(), from);
    return out;
}

// What one part must show. Empty points or vertices mean the identity over
// the part's points or vertices.
struct PartExpect {
    // 0 is a mesh part, which also carries loose points; 1 is a curve part.
    int32_t type;
    // Where the part's elements come from: the Detail's own order, a computed fan split, or stored
    // lists.
    PartMapping mapping;
    int64_t pointCount;
    int32_t curveType;
    bool closed;
    // 2 for meshes and linear curves, and 0 when the curves of the part differ in order; orders
    // then holds one entry per curve and is otherwise empty.
    int32_t order;
    std::vector<int32_t> orders;
    // The knots of the part's curves, one curve after the other. Linear curves have none.
    std::vector<float> knots;
    std::vector<std::vector<int32_t>> faces;  // part points of each face's vertices
    // The Detail primitive each face came from; the pieces of a split polygon repeat it.
    std::vector<int64_t> facePrimitives;
    // Written out even when it equals 0, 1, 2 and so on if the part must not report its points as
    // an identity; see the last check of expectPart.
    std::vector<int64_t> points = {};    // Detail point of each part point
    std::vector<int64_t> vertices = {};  // Detail vertex of each part vertex
};

// One row of the table. The name becomes the test's name, so it must be unique and hold only
// characters that GoogleTest accepts.
struct SplitCase {
    std::string name;
    int64_t pointCount;
    // Each entry gives the type (0 polygon or polyline, 1 NURBS, 2 Bezier), whether it is closed,
    // its points and, for curves, the order and knots.
    std::vector<Prim> prims;
    // Limits below 3 leave polygons whole, as the rows with 0 and 2 show.
    int32_t maxFaceSize;
    // In the order buildParts must return them: mesh, then linear curves, then other curves,
    // whatever the order of the primitives.
    std::vector<PartExpect> parts;
};

// GoogleTest finds this by its name and signature and prints the row's name in failures instead of
// its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr PartMapping kId = PartMapping::Identity;
// Expected when the split polygons all have the same size, so that positions can be computed. A
// split of mixed sizes, such as a quad and a pentagon, expects Explicit.
constexpr PartMapping kFan = PartMapping::FanSplit;
constexpr PartMapping kExp = PartMapping::Explicit;

const Prim kQuad{0, true, {0, 1, 2, 3}};
const Prim kPentagon{0, true, {0, 1, 2, 3, 4}};
const Prim kQuadThenPentagon[] = {{0, true, {0, 1, 2, 3}}, {0, true, {4, 5, 6, 7, 8}}};
// Fits a closed order 4 curve on five vertices: 12 knots - order 4 = 8 control points, so the
// first three vertices are repeated at the end.
const std::vector<double> kTwelveKnots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

std::vector<Prim> quadAndPentagon() {
    return {kQuadThenPentagon[0], kQuadThenPentagon[1]};
}

// Curve parts have one point per vertex, so a point shared by two curves appears twice: Polylines
// turns 4 points into 5. A closed Bezier repeats its first vertex once. Its breakpoints are
// expanded into full knots, the end ones repeated order times and the inner ones order - 1 times:
// with order 4, {0, 1, 2} gives 4 + 3 + 4 = 11 knots, matching 7 control points + 4. A NURBS whose
// knots don't fit falls back to a linear curve that is open and without knots.
const SplitCase kSplitCases[] = {
    {"Empty", 0, {}, 3, {}},
    {"PointsOnly", 4, {}, 3, {{0, kId, 4, 0, false, 2, {}, {}, {}, {}}}},
    {"QuadMax3",
     4,
     {kQuad},
     3,
     {{0, kFan, 4, 0, false, 2, {}, {}, {{0, 1, 2}, {0, 2, 3}}, {0, 0}, {}, {0, 1, 2, 0, 2, 3}}}},
    {"QuadMax4", 4, {kQuad}, 4, {{0, kId, 4, 0, false, 2, {}, {}, {{0, 1, 2, 3}}, {0}}}},
    {"QuadNoLimit", 4, {kQuad}, 0, {{0, kId, 4, 0, false, 2, {}, {}, {{0, 1, 2, 3}}, {0}}}},
    {"PentagonMax3",
     5,
     {kPentagon},
     3,
     {{0,
       kFan,
       5,
       0,
       false,
       2,
       {},
       {},
       {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}},
       {0, 0, 0},
       {},
       {0, 1, 2, 0, 2, 3, 0, 3, 4}}}},
    {"PentagonMax4",
     5,
     {kPentagon},
     4,
     {{0, kFan, 5, 0, false, 2, {}, {}, {{0, 1, 2, 3}, {0, 3, 4}}, {0, 0}, {}, {0, 1, 2, 3, 0, 3, 4}}}},
    {"PentagonNoLimit", 5, {kPentagon}, 2, {{0, kId, 5, 0, false, 2, {}, {}, {{0, 1, 2, 3, 4}}, {0}}}},
    {"QuadAndPentagonMax3",
     9,
     quadAndPentagon(),
     3,
     {{0,
       kExp,
       9,
       0,
       false,
       2,
       {},
       {},
       {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {4, 7, 8}},
       {0, 0, 1, 1, 1},
       {},
       {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 7, 8}}}},
    {"QuadAndPentagonMax4",
     9,
     quadAndPentagon(),
     4,
     {{0,
       kExp,
       9,
       0,
       false,
       2,
       {},
       {},
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 7, 8}},
       {0, 1, 1},
       {},
       {0, 1, 2, 3, 4, 5, 6, 7, 4, 7, 8}}}},
    {"QuadAndPentagonNoLimit",
     9,
     quadAndPentagon(),
     0,
     {{0, kId, 9, 0, false, 2, {}, {}, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}}, {0, 1}}}},
    // Vertex i of the quad names point 3 - i: faces are in Detail points.
    {"TriangleAndReversedQuadMax3",
     7,
     {{0, true, {0, 1, 2}}, {0, true, {6, 5, 4, 3}}},
     3,
     {{0,
       kExp,
       7,
       0,
       false,
       2,
       {},
       {},
       {{0, 1, 2}, {6, 5, 4}, {6, 4, 3}},
       {0, 1, 1},
       {},
       {0, 1, 2, 3, 4, 5, 3, 5, 6}}}},
    {"Polylines",
     4,
     {{0, false, {0, 1, 2}}, {0, false, {2, 3}}},
     3,
     {{1, kId, 5, 0, false, 2, {}, {}, {{0, 1, 2}, {3, 4}}, {0, 1}, {0, 1, 2, 2, 3}}}},
    {"ClosedNurbsOrder4",
     5,
     {{1, true, {0, 1, 2, 3, 4}, 4, kTwelveKnots}},
     3,
     {{1,
       kExp,
       8,
       1,
       true,
       4,
       {},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {{0, 1, 2, 3, 4, 5, 6, 7}},
       {0},
       {0, 1, 2, 3, 4, 0, 1, 2},
       {0, 1, 2, 3, 4, 0, 1, 2}}}},
    {"ClosedNurbsOrders3And4",
     9,
     {{1, true, {0, 1, 2, 3}, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {1, true, {4, 5, 6, 7, 8}, 4, kTwelveKnots}},
     3,
     {{1,
       kExp,
       14,
       1,
       true,
       0,
       {3, 4},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, 12, 13}},
       {0, 1},
       {0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 8, 4, 5, 6},
       {0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 8, 4, 5, 6}}}},
    {"ClosedBezierOrder4",
     6,
     {{2, true, {0, 1, 2, 3, 4, 5}, 4, {0, 1, 2}}},
     3,
     {{1,
       kExp,
       7,
       2,
       true,
       4,
       {},
       {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
       {{0, 1, 2, 3, 4, 5, 6}},
       {0},
       {0, 1, 2, 3, 4, 5, 0},
       {0, 1, 2, 3, 4, 5, 0}}}},
    {"ClosedBezierOrders3And4",
     10,
     {{2, true, {0, 1, 2, 3}, 3, {0, 1, 2}}, {2, true, {4, 5, 6, 7, 8, 9}, 4, {0, 1, 2}}},
     3,
     {{1,
       kExp,
       12,
       2,
       true,
       0,
       {3, 4},
       {0, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
       {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11}},
       {0, 1},
       {0, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 4},
       {0, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 4}}}},
    {"OpenBezierOrder3",
     5,
     {{2, false, {0, 1, 2, 3, 4}, 3, {0, 1, 2}}},
     3,
     {{1,
       kExp,
       5,
       2,
       false,
       3,
       {},
       {0, 0, 0, 1, 1, 2, 2, 2},
       {{0, 1, 2, 3, 4}},
       {0},
       {0, 1, 2, 3, 4},
       {0, 1, 2, 3, 4}}}},
    // Eleven knots leave 7 control points, fewer than the 8 vertices.
    {"ClosedNurbsTooFewKnotsIsLinear",
     8,
     {{1, true, iota(8), 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
     3,
     {{1, kExp, 8, 0, false, 2, {}, {}, {{0, 1, 2, 3, 4, 5, 6, 7}}, {0}, iota(8)}}},
    {"ClosedNurbsDecreasingKnotsIsLinear",
     5,
     {{1, true, {0, 1, 2, 3, 4}, 4, {0, 1, 2, 3, 4, 5, 4, 7, 8, 9, 10, 11}}},
     3,
     {{1, kExp, 5, 0, false, 2, {}, {}, {{0, 1, 2, 3, 4}}, {0}, iota(5)}}},
    // With curve data present a closed polygon still goes to the mesh part.
    {"MeshLinearAndCurveInOrder",
     9,
     {{1, true, {4, 5, 6, 7, 8}, 4, kTwelveKnots}, {0, false, {0, 4}}, {0, true, {0, 1, 2, 3}}},
     0,
     {{0, kExp, 9, 0, false, 2, {}, {}, {{0, 1, 2, 3}}, {2}, {}, {7, 8, 9, 10}},
      {1, kExp, 2, 0, false, 2, {}, {}, {{0, 1}}, {1}, {0, 4}, {5, 6}},
      {1,
       kExp,
       8,
       1,
       true,
       4,
       {},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {{0, 1, 2, 3, 4, 5, 6, 7}},
       {0},
       {4, 5, 6, 7, 8, 4, 5, 6},
       {0, 1, 2, 3, 4, 0, 1, 2}}}},
};

// Cuts the flat vertex list into one list per face using the face counts, so that both copy
// functions are checked against each other as well as against the row.
std::vector<std::vector<int32_t>> facesOf(const Detail& d, const GeoPart& part) {
    const int64_t faces = part.elementCount(AttributeOwner::Primitive);
    const int64_t vertices = part.elementCount(AttributeOwner::Vertex);
    std::vector<int32_t> counts(static_cast<size_t>(faces));
    std::vector<int32_t> list(static_cast<size_t>(vertices));
    part.copyFaceCounts(d, counts.data(), 0, faces);
    part.copyVertexList(d, list.data(), 0, vertices);
    std::vector<std::vector<int32_t>> out;
    size_t at = 0;
    for (int32_t n : counts) {
        // Counts that add up to too much would make the iterators below run past the end of the
        // list, so the mismatch is reported and the loop stops.
        if (at + static_cast<size_t>(n) > list.size()) {
            ADD_FAILURE() << "face counts exceed the vertex list";
            break;
        }
        out.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(at),
                         list.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(n)));
        at += static_cast<size_t>(n);
    }
    // Catches the opposite mismatch, where the counts cover fewer vertices than the part lists.
    EXPECT_EQ(at, list.size()) << "vertices left over after the last face";
    return out;
}

void expectPart(const Detail& d, const GeoPart& part, const PartExpect& e) {
    EXPECT_EQ(part.type, e.type);
    EXPECT_EQ(part.mapping, e.mapping);
    EXPECT_EQ(part.pointCount, e.pointCount);
    EXPECT_EQ(part.elementCount(AttributeOwner::Point), e.pointCount);
    EXPECT_EQ(part.curveType, e.curveType);
    EXPECT_EQ(part.closed, e.closed);
    // Holds for every row because none of them has a weight attribute; weights have their own test
    // below.
    EXPECT_FALSE(part.rational);
    EXPECT_EQ(part.order, e.order);
    EXPECT_EQ(std::vector<int32_t>(part.orders.begin(), part.orders.end()), e.orders);
    EXPECT_EQ(std::vector<float>(part.knots.begin(), part.knots.end()), e.knots);
    EXPECT_EQ(facesOf(d, part), e.faces);

    const int64_t faces = part.elementCount(AttributeOwner::Primitive);
    std::vector<int64_t> prims;
    // Elements are mapped back one at a time, which tests the single lookup apart from the bulk
    // copies above.
    for (int64_t f = 0; f < faces; ++f) {
        prims.push_back(part.detailElement(d, AttributeOwner::Primitive, f));
    }
    EXPECT_EQ(prims, e.facePrimitives);

    std::vector<int64_t> points;
    for (int64_t p = 0; p < part.pointCount; ++p) {
        points.push_back(part.detailElement(d, AttributeOwner::Point, p));
    }
    EXPECT_EQ(points, e.points.empty() ? iota(e.pointCount) : e.points);

    const int64_t vertexCount = part.elementCount(AttributeOwner::Vertex);
    std::vector<int64_t> vertices;
    for (int64_t v = 0; v < vertexCount; ++v) {
        vertices.push_back(part.detailElement(d, AttributeOwner::Vertex, v));
    }
    EXPECT_EQ(vertices, e.vertices.empty() ? iota(vertexCount) : e.vertices);
    // An Explicit part can still have identity vertices, as in the rows with unfit knots, but a
    // fan split can't, because its pieces repeat source vertices.
    EXPECT_EQ(part.isIdentity(AttributeOwner::Vertex), e.vertices.empty() && e.mapping != kFan);
    // Tests the flag, not the values: the unfit-knot rows list their points as iota(n), equal to
    // an identity, yet expect false here.
    EXPECT_EQ(part.isIdentity(AttributeOwner::Point), e.points.empty());
}

class PartSplit : public ::testing::TestWithParam<SplitCase> {
protected:
    // The Detail made in the test keeps a pointer to this table, so the table must outlive it.
    StringsTable strings;
};

TEST_P(PartSplit, PartsCountsAndLists) {
    const SplitCase& c = GetParam();
    Detail d(&strings);
    fill(d, c.pointCount, c.prims);
    const PartList parts = buildParts(d, c.maxFaceSize);
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        expectPart(d, parts[i], c.parts[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Details, PartSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return info.param.name; });

// Vertex lists read in windows that start and end inside fan-split sources.
TEST(PartSplitWindows, FanSplitWindowsMatchTheWholeList) {
    StringsTable strings;
    Detail d(&strings);
    std::vector<Prim> hexagons;
    // Hexagon k uses points 6k to 6k + 5, so a value in the list tells which hexagon it came from.
    for (int64_t k = 0; k < 5; ++k) {
        hexagons.push_back({0, true, iota(6, 6 * k)});
    }
    fill(d, 30, hexagons);
    const PartList parts = buildParts(d, 4);
    ASSERT_EQ(parts.size(), 1u);
    const GeoPart& part = parts[0];
    ASSERT_EQ(part.mapping, kFan);
    // With a limit of 4 each hexagon becomes two quads, so 6 source vertices give 8 part vertices.
    ASSERT_EQ(part.vertexCount, 5 * 8);
    std::vector<int32_t> whole(40);
    part.copyVertexList(d, whole.data(), 0, 40);
    std::vector<int32_t> expected;
    for (int32_t k = 0; k < 5; ++k) {
        // The second quad starts again at the fan's first corner and at the last corner of the
        // first quad.
        for (int32_t i : {0, 1, 2, 3, 0, 3, 4, 5}) {
            expected.push_back(6 * k + i);
        }
    }
    EXPECT_EQ(whole, expected);
    // With 8 vertices per hexagon, 0 and 8 start on a source polygon, 3 on the last corner of a
    // piece, and 13 inside the second piece of the second hexagon.
    for (int64_t start : {0, 3, 8, 13}) {
        for (int64_t count : {1, 5, 8, 19}) {
            if (start + count > 40) {
                continue;
            }
            // Filled with -1, which is no valid point, so a slot the copy misses shows up.
            std::vector<int32_t> window(static_cast<size_t>(count), -1);
            part.copyVertexList(d, window.data(), start, count);
            EXPECT_EQ(window, std::vector<int32_t>(whole.begin() + start, whole.begin() + start + count))
                << "start " << start << " count " << count;
        }
    }
}

// One weight that differs from 1 is enough, while an attribute that holds only ones leaves the
// part non-rational.
TEST(PartSplitWeights, AWeightOtherThanOneMakesTheCurvePartRational) {
    struct Case {
        double weight;
        bool rational;
    };
    for (const Case c : {Case{1.0, false}, Case{0.5, true}}) {
        StringsTable strings;
        Detail d(&strings);
        fill(d, 5, {{1, true, {0, 1, 2, 3, 4}, 4, kTwelveKnots}});
        const double one = 1.0;
        // The default of 1 gives every point a neutral weight, so only point 3, set below, can
        // make a difference.
        Attribute* pw = d.addAttribute(AttributeOwner::Point, "Pw", Storage::Float, 1, 0, &one);
        ASSERT_NE(pw, nullptr);
        pw->setFromDouble(3, 0, c.weight);
        const PartList parts = buildParts(d, 3);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].rational, c.rational) << "weight " << c.weight;
    }
}

// A bare node that is never cooked here; the tests write straight into its output.
class ViewSop : public SopNode {
public:
    explicit ViewSop(StringsTable* strings) : SopNode(1, TrackedString("view"), strings, 0, 0, 1) {}
};

class PartsViewCache : public ::testing::Test {
protected:
    PartsViewCache() { fill(*sop.output(), 4, {kQuad}); }

    // Declared before sop, which takes its address: it is built first and destroyed last.
    StringsTable strings;
    ViewSop sop{&strings};
};

TEST_F(PartsViewCache, ReusedUntilTopologyOrOptionsChange) {
    const std::shared_ptr<PartsView> first = capi::partsView(sop);
    ASSERT_EQ(first->parts.size(), 1u);
    // Under the default options the quad is cut into two triangles.
    EXPECT_EQ(first->parts[0].faceCount, 2);
    EXPECT_EQ(first->refinedDetail, nullptr);
    // The old view is still held by first, so a rebuilt one couldn't reuse its address and pass as
    // equal.
    EXPECT_EQ(capi::partsView(sop), first);
    EXPECT_EQ(sop.cachedView(), first);

    // Attribute values are read live: the view stays.
    sop.output()->P()->setFromDouble(2, 1, 5.0);
    EXPECT_EQ(capi::partsView(sop), first);

    // A new maximum face size rebuilds it.
    {
        // Options are changed under the node's mutex, and the block releases it before partsView
        // is called.
        std::lock_guard<std::mutex> lock(sop.nodeMutex());
        sop.cookOptions().maxFaceSize = 4;
    }
    const std::shared_ptr<PartsView> quads = capi::partsView(sop);
    EXPECT_NE(quads, first);
    ASSERT_EQ(quads->parts.size(), 1u);
    // A limit of 4 leaves the quad whole.
    EXPECT_EQ(quads->parts[0].faceCount, 1);
    EXPECT_EQ(capi::partsView(sop), quads);

    // So does a topology change: the quad becomes an open polyline.
    sop.output()->setPrimitive(0, 0, 4, false);
    const std::shared_ptr<PartsView> curve = capi::partsView(sop);
    EXPECT_NE(curve, quads);
    ASSERT_EQ(curve->parts.size(), 1u);
    EXPECT_EQ(curve->parts[0].type, 1);
    EXPECT_EQ(sop.cachedView(), curve);

    // Rewiring a vertex to another point is a topology change too.
    sop.output()->setVertexPoint(3, 0);
    const std::shared_ptr<PartsView> rewired = capi::partsView(sop);
    EXPECT_NE(rewired, curve);
    // In a curve part each vertex has its own point, so part point 3 follows vertex 3 to Detail
    // point 0. A stale view would still give 3.
    EXPECT_EQ(rewired->parts[0].detailPoint(*sop.output(), 3), 0);
}

TEST_F(PartsViewCache, ADroppedOutputGivesAViewWithoutParts) {
    ASSERT_EQ(capi::partsView(sop)->parts.size(), 1u);
    // Releases the node's Detail, so the view cached just above describes geometry that is gone.
    sop.output().reset();
    const std::shared_ptr<PartsView> none = capi::partsView(sop);
    EXPECT_TRUE(none->parts.empty());
    // The empty view is cached like any other: a second call returns the same object.
    EXPECT_EQ(capi::partsView(sop), none);
}

}  // namespace
}  // namespace zv::geo
