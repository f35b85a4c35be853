/*
 * Checks the cutting of primitives by a plane, from signed point distances to the records of the
 * resulting pieces. classifyPrimitives marks each primitive as kept, dropped or cut and enters cut
 * points for crossed edges; buildPieces then turns these into vertex records and into pieces that
 * point at runs of them, so it has to run second on the same ClipScratch. Most tests set the
 * distances directly and leave the positions at zero, while the last ones compute distances from a
 * plane. Strips and mixed meshes of about 3000 primitives check that the order of the records does
 * not depend on threads or on how the selection is given.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/clip/clip_cut.h"
#include "geo/clip/clip_plane.h"
#include "geo/clip/clip_scratch.h"
#include "geo/merge/merge_test_geometry.h"

namespace zv::geo::clip {

// These operators stand outside the unnamed namespace so that the vector comparisons and
// GoogleTest find them by argument-dependent lookup. The t values are compared exactly, so
// expected fractions must be the very floats the code produces.
bool operator==(const CutPoint& a, const CutPoint& b) {
    return a.pointA == b.pointA && a.pointB == b.pointB && a.t == b.t;
}
bool operator==(const ClipVertex& a, const ClipVertex& b) {
    return a.point == b.point && a.sourceA == b.sourceA && a.sourceB == b.sourceB && a.t == b.t;
}
bool operator==(const ClipPiece& a, const ClipPiece& b) {
    return a.sourcePrim == b.sourcePrim && a.closed == b.closed && a.cut == b.cut && a.side == b.side &&
           a.firstVertex == b.firstVertex && a.vertexCount == b.vertexCount;
}
std::ostream& operator<<(std::ostream& o, const CutPoint& c) {
    return o << "{" << c.pointA << " " << c.pointB << " " << c.t << "}";
}
std::ostream& operator<<(std::ostream& o, const ClipVertex& v) {
    return o << "{" << v.point << " " << v.sourceA << " " << v.sourceB << " " << v.t << "}";
}
std::ostream& operator<<(std::ostream& o, const ClipPiece& p) {
    // One-byte integers print as characters in a stream, so the flags and the side are widened to
    // int first.
    return o << "{" << p.sourcePrim << " " << int{p.closed} << " " << int{p.cut} << " " << int{p.side} << " "
             << p.firstVertex << " " << p.vertexCount << "}";
}

namespace {

using test::addPoints;
using test::addPolygon;

// Cut vertex of cut point c.
constexpr int32_t cut(int32_t c) {
    // The complement keeps cut points apart from points in one signed field: cut(0) is -1 and
    // cut(2) is -3, while points are zero or more. Applying ~ again gives the index back.
    return ~c;
}

// Polygons over points whose distances the case gives directly.
struct Polygon {
    std::vector<int64_t> points;
    bool closed = true;
};

// One input and everything expected of it. Distances are listed per point, and the last four lists
// are compared whole, so the order of the records counts as well as their content.
struct RecordCase {
    const char* what;
    std::vector<double> distances;
    std::vector<Polygon> polygons;
    int32_t keep;
    // Primitives of the selection; empty selects all.
    std::vector<int64_t> selected;
    std::vector<CutPoint> cutPoints;
    std::vector<ClipVertex> vertices;
    std::vector<ClipPiece> keptPieces;
    std::vector<ClipPiece> cutPieces;
};

std::ostream& operator<<(std::ostream& o, const RecordCase& c) {
    return o << c.what;
}

// Points 0 and 3 lie below the plane, 1 and 2 above. Edge 0-1 crosses at 1 / (1 + 3) = 0.25 from
// point 0, and edge 2-3 at 3 / (3 + 1) = 0.75 from point 2.
const std::vector<double> kSquare = {-1, 3, 3, -1};

// A corner record holds its point, its input vertex, -1 and 0; a cut record holds cut(c), the two
// vertices of the walked edge and the fraction from the first. A piece holds its primitive,
// closed, cut, side, first record and record count. For the first square, keeping above leaves
// corners 1 and 2, then the cut on edge 2-3, then the one on 0-1 that closes the outline. Uncut
// pieces have side 0, and an unselected polygon moves to the cut pieces once a neighbour's cut
// point is inserted into it.
const RecordCase kRecordCases[] = {
    {"square keeping above: two corners and two cut points",
     kSquare,
     {{{0, 1, 2, 3}}},
     kKeepAbove,
     {},
     {{0, 1, 0.25f}, {2, 3, 0.75f}},
     {{1, 1, -1, 0}, {2, 2, -1, 0}, {cut(1), 2, 3, 0.75f}, {cut(0), 0, 1, 0.25f}},
     {},
     {{0, 1, 1, 1, 0, 4}}},
    {"square keeping both: the side of the first corner first",
     kSquare,
     {{{0, 1, 2, 3}}},
     kKeepBoth,
     {},
     {{0, 1, 0.25f}, {2, 3, 0.75f}},
     {{0, 0, -1, 0},
      {cut(0), 0, 1, 0.25f},
      {cut(1), 2, 3, 0.75f},
      {3, 3, -1, 0},
      {1, 1, -1, 0},
      {2, 2, -1, 0},
      {cut(1), 2, 3, 0.75f},
      {cut(0), 0, 1, 0.25f}},
     {},
     {{0, 1, 1, -1, 0, 4}, {0, 1, 1, 1, 4, 4}}},
    {"a neighbour walking the cut edge backwards measures from its own end",
     {-1, 3, 3, -1, 3, -1},
     {{{0, 1, 2, 3}}, {{1, 0, 5, 4}}},
     kKeepBelow,
     {},
     {{0, 1, 0.25f}, {2, 3, 0.75f}, {5, 4, 0.25f}},
     {{0, 0, -1, 0},
      {cut(0), 0, 1, 0.25f},
      {cut(1), 2, 3, 0.75f},
      {3, 3, -1, 0},
      {0, 5, -1, 0},
      {5, 6, -1, 0},
      {cut(2), 6, 7, 0.25f},
      {cut(0), 4, 5, 0.75f}},
     {},
     {{0, 1, 1, -1, 0, 4}, {1, 1, 1, -1, 4, 4}}},
    {"a triangle touching the plane is cut whole",
     {0, 1, 1},
     {{{0, 1, 2}}},
     kKeepAbove,
     {},
     {},
     {{0, 0, -1, 0}, {1, 1, -1, 0}, {2, 2, -1, 0}},
     {},
     {{0, 1, 1, 1, 0, 3}}},
    {"a triangle touching the plane from below is dropped",
     {0, -1, -1},
     {{{0, 1, 2}}},
     kKeepAbove,
     {},
     {},
     {},
     {},
     {}},
    {"a two-gon touching the plane leaves no piece", {0, 1}, {{{0, 1}}}, kKeepAbove, {}, {}, {}, {}, {}},
    {"a quad in the plane is dropped keeping both",
     {0, 0, 0, 0},
     {{{0, 1, 2, 3}}},
     kKeepBoth,
     {},
     {},
     {},
     {},
     {}},
    {"an unselected neighbour gets the cut point, an unselected crossing quad stays",
     {-1, 3, 3, -1, -1, 3, -2, 2},
     {{{0, 1, 2, 3}}, {{4, 5, 1, 0}}, {{6, 7, 7, 6}}},
     kKeepAbove,
     {0},
     {{0, 1, 0.25f}, {2, 3, 0.75f}},
     {{1, 1, -1, 0},
      {2, 2, -1, 0},
      {cut(1), 2, 3, 0.75f},
      {cut(0), 0, 1, 0.25f},
      {4, 4, -1, 0},
      {5, 5, -1, 0},
      {1, 6, -1, 0},
      {cut(0), 6, 7, 0.75f},
      {0, 7, -1, 0},
      {6, 8, -1, 0},
      {7, 9, -1, 0},
      {7, 10, -1, 0},
      {6, 11, -1, 0}},
     {{2, 1, 0, 0, 9, 4}},
     {{0, 1, 1, 1, 0, 4}, {1, 1, 0, 0, 4, 5}}},
    {"a polyline crossing twice keeps its stretches above",
     {1, -1, 1},
     {{{0, 1, 2}, false}},
     kKeepAbove,
     {},
     {{0, 1, 0.5f}, {1, 2, 0.5f}},
     {{0, 0, -1, 0}, {cut(0), 0, 1, 0.5f}, {cut(1), 1, 2, 0.5f}, {2, 2, -1, 0}},
     {},
     {{0, 0, 1, 1, 0, 2}, {0, 0, 1, 1, 2, 2}}},
    {"a polyline crossing twice keeping both gives three pieces",
     {1, -1, 1},
     {{{0, 1, 2}, false}},
     kKeepBoth,
     {},
     {{0, 1, 0.5f}, {1, 2, 0.5f}},
     {{0, 0, -1, 0},
      {cut(0), 0, 1, 0.5f},
      {cut(0), 0, 1, 0.5f},
      {1, 1, -1, 0},
      {cut(1), 1, 2, 0.5f},
      {cut(1), 1, 2, 0.5f},
      {2, 2, -1, 0}},
     {},
     {{0, 0, 1, 1, 0, 2}, {0, 0, 1, -1, 2, 3}, {0, 0, 1, 1, 5, 2}}},
    {"a polyline through a point in the plane splits there",
     {1, 0, -1},
     {{{0, 1, 2}, false}},
     kKeepBoth,
     {},
     {},
     {{0, 0, -1, 0}, {1, 1, -1, 0}, {1, 1, -1, 0}, {2, 2, -1, 0}},
     {},
     {{0, 0, 1, 1, 0, 2}, {0, 0, 1, -1, 2, 2}}},
    {"a primitive without vertices is kept", {1}, {{{}}}, kKeepAbove, {}, {}, {}, {{0, 1, 0, 0, 0, 0}}, {}},
};

class ClipRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(ClipRecordTest, ClassifiesAndCutsIntoTheseRecords) {
    const RecordCase& c = GetParam();
    StringsTable strings;
    Detail in(&strings);
    // All points sit at the origin, so that only the distances given by the case can decide the
    // result.
    addPoints(in, std::vector<test::V3>(c.distances.size(), test::V3{0, 0, 0}));
    for (const Polygon& p : c.polygons) {
        addPolygon(in, p.points, p.closed);
    }
    ClipScratch s;
    s.distances.assign(c.distances.begin(), c.distances.end());
    s.selection.resize(in.primitiveCount());
    for (const int64_t p : c.selected) {
        s.selection.add(p);
    }
    // A null selection means every primitive, which is how a case with an empty list is run.
    const ElementGroup* selection = c.selected.empty() ? nullptr : &s.selection;
    // The records refer to cut points by index, so the classification that enters those must come
    // first.
    classifyPrimitives(in, selection, c.keep, s);
    buildPieces(in, selection, c.keep, s);
    EXPECT_EQ(std::vector<CutPoint>(s.cutPoints.begin(), s.cutPoints.end()), c.cutPoints);
    EXPECT_EQ(std::vector<ClipVertex>(s.vertices.begin(), s.vertices.end()), c.vertices);
    EXPECT_EQ(std::vector<ClipPiece>(s.keptPieces.begin(), s.keptPieces.end()), c.keptPieces);
    EXPECT_EQ(std::vector<ClipPiece>(s.cutPieces.begin(), s.cutPieces.end()), c.cutPieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipRecordTest, testing::ValuesIn(kRecordCases));

// A cubic NURBS curve over four points.
void addCurve(Detail& d) {
    // Eight knots are the four points plus the order of four that a cubic has. Repeating each end
    // value four times makes a single span that starts and ends at the outer points.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const int64_t start = d.vertexCount();
    // The counts grow before the new vertices are set. The vertices refer to points 0 to 3, so the
    // Detail must already have four points.
    d.setVertexAndPrimitiveCounts(start + 4, d.primitiveCount() + 1);
    for (int64_t k = 0; k < 4; ++k) {
        d.setVertexPoint(start + k, k);
    }
    d.setCurvePrimitive(d.primitiveCount() - 1, 1, start, 4, false, 4, knots, 8);
}

TEST(ClipClassification, CurvesAreKeptOrDroppedWhole) {
    StringsTable strings;
    Detail in(&strings);
    addPoints(in, std::vector<test::V3>(4, test::V3{0, 0, 0}));
    addCurve(in);
    // One point on the wanted side is enough to keep the whole curve, as with {-1, 1, -1, -1} for
    // either side. A curve entirely on the other side is dropped, and so is one lying in the plane
    // when keeping below. No cut point is entered, even where the points lie on both sides.
    const struct {
        std::vector<double> distances;
        int32_t keep;
        PrimitiveClass expected;
    } cases[] = {
        {{-1, 1, -1, -1}, kKeepAbove, PrimitiveClass::Keep},
        {{-1, 1, -1, -1}, kKeepBelow, PrimitiveClass::Keep},
        {{-1, -1, -1, -1}, kKeepAbove, PrimitiveClass::Drop},
        {{0, 0, 0, 0}, kKeepBelow, PrimitiveClass::Drop},
        {{-1, -1, -1, -1}, kKeepBoth, PrimitiveClass::Keep},
    };
    for (const auto& c : cases) {
        ClipScratch s;
        s.distances.assign(c.distances.begin(), c.distances.end());
        classifyPrimitives(in, nullptr, c.keep, s);
        ASSERT_EQ(s.primClass.size(), 1u);
        EXPECT_EQ(static_cast<PrimitiveClass>(s.primClass[0]), c.expected) << c.keep;
        EXPECT_TRUE(s.cutPoints.empty());
    }
}

TEST(ClipClassification, SharedEdgesGiveOneCutPoint) {
    // Two triangles on the edge 0-1, which crosses the plane.
    StringsTable strings;
    Detail in(&strings);
    addPoints(in, std::vector<test::V3>(4, test::V3{0, 0, 0}));
    addPolygon(in, {0, 1, 2});
    addPolygon(in, {1, 0, 3});
    ClipScratch s;
    s.distances = {-2, 2, 1, 1};
    classifyPrimitives(in, nullptr, kKeepAbove, s);
    // The first triangle walks 0 to 1, from -2 to 2, which crosses at 0.5, and 2 to 0, from 1 to
    // -2, at 1/3. The second meets the shared edge again without a new entry and adds 0 to 3 at
    // 2/3. Each entry keeps the direction in which its edge was first walked.
    const std::vector<CutPoint> expected = {{0, 1, 0.5f}, {2, 0, 1.0f / 3.0f}, {0, 3, 2.0f / 3.0f}};
    EXPECT_EQ(std::vector<CutPoint>(s.cutPoints.begin(), s.cutPoints.end()), expected);
    // The key ignores the order of the two points: the lower one goes into the upper 32 bits and
    // the higher one into the lower. An edge that does not cross, such as 1-3, has no entry.
    EXPECT_EQ(s.cutEdges.find(edgeKey(1, 0)), 0);
    EXPECT_EQ(s.cutEdges.find(edgeKey(3, 0)), 2);
    EXPECT_EQ(s.cutEdges.find(edgeKey(1, 3)), std::nullopt);
    EXPECT_EQ(edgeKey(7, 3), (int64_t{3} << 32) | 7);
}

// A strip of 3000 triangles: triangle i over points i, i + 1, i + 2, whose
// distances alternate in sign (+1 even, -3 odd), so every triangle crosses
// and every edge (i, i + 1) crosses; every fifth one is outside the
// selection.
constexpr int64_t kTriangles = 3000;

void buildStrip(Detail& in, ClipScratch& s) {
    // Triangle i reaches point i + 2, so the strip needs two points more than it has triangles.
    addPoints(in, std::vector<test::V3>(kTriangles + 2, test::V3{0, 0, 0}));
    s.selection.resize(kTriangles);
    for (int64_t i = 0; i < kTriangles; ++i) {
        addPolygon(in, {i, i + 1, i + 2});
        if (i % 5 != 0) {
            s.selection.add(i);
        }
    }
    for (int64_t p = 0; p < kTriangles + 2; ++p) {
        // Points i and i + 2 have the same parity and so the same sign, which means that the third
        // edge of a triangle never crosses. The values are appended, so the scratch must come in
        // with no distances.
        s.distances.push_back(p % 2 == 0 ? 1.0 : -3.0);
    }
}

TEST(ClipClassification, ManyPagesOfPrimitivesCountAndCutInPrimitiveOrder) {
    StringsTable strings;
    Detail in(&strings);
    ClipScratch s;
    buildStrip(in, s);
    classifyPrimitives(in, &s.selection, kKeepAbove, s);
    ASSERT_EQ(s.primClass.size(), static_cast<size_t>(kTriangles));
    for (int64_t i = 0; i < kTriangles; ++i) {
        EXPECT_EQ(static_cast<PrimitiveClass>(s.primClass[static_cast<size_t>(i)]),
                  i % 5 == 0 ? PrimitiveClass::Keep : PrimitiveClass::Cut)
            << i;
    }
    // Each cut triangle enters its edges (i, i + 1) and (i + 1, i + 2) on
    // first sight, in primitive order.
    int64_t expected = 0;
    for (int64_t i = 0; i < kTriangles; ++i) {
        if (i % 5 == 0) {
            continue;
        }
        for (const int64_t a : {i, i + 1}) {
            const std::optional<int64_t> index = s.cutEdges.find(edgeKey(a, a + 1));
            ASSERT_TRUE(index.has_value()) << a;
            // An index equal to the running count is an edge seen for the first time, and its
            // point A must then be the lower point. Triangle 1 enters edges 1-2 and 2-3; triangle
            // 2 finds 2-3 already there and enters only 3-4.
            if (*index == expected) {
                EXPECT_EQ(s.cutPoints[static_cast<size_t>(expected)].pointA, a);
                ++expected;
            }
        }
    }
    // A cut point that was entered out of order, or for an edge no selected triangle has, would
    // leave the two counts different.
    EXPECT_EQ(expected, static_cast<int64_t>(s.cutPoints.size()));
}

TEST(ClipPieces, ManyPagesOfPrimitivesGiveRecordsInPrimitiveOrder) {
    StringsTable strings;
    Detail in(&strings);
    ClipScratch s;
    buildStrip(in, s);
    classifyPrimitives(in, &s.selection, kKeepAbove, s);
    buildPieces(in, &s.selection, kKeepAbove, s);
    // Cut triangles starting on an even point keep 4 records, the others 3;
    // triangles outside the selection stay whole with the cut points of
    // their edges inserted (the first triangle's edge 0-1 is no other's, so
    // it has none). All of them go to cutPieces, in primitive order.
    EXPECT_TRUE(s.keptPieces.empty());
    ASSERT_EQ(s.cutPieces.size(), static_cast<size_t>(kTriangles));
    // Where the next piece must start. Each piece has to begin right behind the one before it,
    // without gap or overlap.
    int32_t next = 0;
    for (int64_t i = 0; i < kTriangles; ++i) {
        const ClipPiece& piece = s.cutPieces[static_cast<size_t>(i)];
        EXPECT_EQ(piece.sourcePrim, i);
        EXPECT_EQ(piece.firstVertex, next) << i;
        std::vector<int64_t> points;
        for (int32_t k = 0; k < piece.vertexCount; ++k) {
            const ClipVertex& r = s.vertices[static_cast<size_t>(piece.firstVertex + k)];
            // The complement turns a negative reference back into the index of its cut point. The
            // -1 for ordinary points is not used, as the next line then takes the point itself.
            const int64_t cutOf = r.point < 0 ? ~r.point : -1;
            points.push_back(r.point >= 0 ? r.point : -1 - s.cutPoints[static_cast<size_t>(cutOf)].pointA);
        }
        // A cut point shows as -1 - its first point: the edge (a, a + 1).
        const int64_t a = -1 - i;
        // The second edge runs from i + 1 to i + 2, so it shows as -1 - (i + 1).
        const int64_t b = -2 - i;
        // Triangle 2 has its points 2 and 4 above and keeps 2, both cuts and 4. Triangle 1 has
        // only point 2 above, so its piece starts there and goes on with the cut on 2-3 and then
        // the one on 1-2. Triangle 5 is unselected and keeps its three corners with a cut after
        // each of the first two.
        const std::vector<int64_t> expected = i == 0       ? std::vector<int64_t>{0, 1, b, 2}
                                              : i % 5 == 0 ? std::vector<int64_t>{i, a, i + 1, b, i + 2}
                                              : i % 2 == 0 ? std::vector<int64_t>{i, a, b, i + 2}
                                                           : std::vector<int64_t>{i + 1, b, a};
        EXPECT_EQ(points, expected) << i;
        next += piece.vertexCount;
    }
    // No record may be left over behind the last piece. The triangles add up to 4 + 599 * 5 + 1200
    // * 4 + 1200 * 3 = 11,399.
    EXPECT_EQ(static_cast<size_t>(next), s.vertices.size());
}

// Triangles, quads and open polylines over three pages whose points lie
// above, below and on the plane; a stretch of points all above and one all
// below leave long runs of primitives kept and dropped.
std::vector<double> buildMixed(Detail& in) {
    constexpr int64_t kPoints = 3000;
    addPoints(in, std::vector<test::V3>(kPoints, test::V3{0, 0, 0}));
    std::vector<double> distances;
    for (int64_t p = 0; p < kPoints; ++p) {
        // Outside the two uniform stretches the distances repeat as -2, 0, 2, -1, 1, so points in
        // the plane occur among those above and below it.
        distances.push_back(p >= 1024 && p < 2048 ? 1.0 : (p >= 2048 && p < 2600 ? -1.0 : (p * 7) % 5 - 2.0));
    }
    // The bound keeps i + 3 a valid point and gives 2997 primitives, 999 of each kind.
    for (int64_t i = 0; i + 3 < kPoints; ++i) {
        if (i % 3 == 0) {
            addPolygon(in, {i, i + 1, i + 2});
        } else if (i % 3 == 1) {
            // The quad ends with the edge from i + 1 back to i, which the triangle before it walks
            // the other way, so shared edges are met in both directions.
            addPolygon(in, {i, i + 2, i + 3, i + 1});
        } else {
            addPolygon(in, {i, i + 1, i + 3}, false);
        }
    }
    return distances;
}

// Copies of one run's results, so that they can still be compared after the scratch they came from
// has been used again.
struct RecordLists {
    std::vector<uint8_t> classes;
    std::vector<CutPoint> cutPoints;
    std::vector<ClipVertex> vertices;
    std::vector<ClipPiece> keptPieces;
    std::vector<ClipPiece> cutPieces;
};

RecordLists recordsOf(const Detail& in, const std::vector<double>& distances, bool selectAll, int32_t keep,
                      ClipScratch& s) {
    // The scratch may come from an earlier call, so the distances are replaced and the selection
    // is emptied before it is filled. The other lists are left as they are, which puts it on the
    // two calls below to start them afresh.
    s.distances.assign(distances.begin(), distances.end());
    s.selection.resize(in.primitiveCount());
    s.selection.clear();
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        s.selection.add(p);
    }
    // The group is filled in either case; only the pointer decides which way is taken.
    const ElementGroup* selection = selectAll ? &s.selection : nullptr;
    classifyPrimitives(in, selection, keep, s);
    buildPieces(in, selection, keep, s);
    return {{s.primClass.begin(), s.primClass.end()},
            {s.cutPoints.begin(), s.cutPoints.end()},
            {s.vertices.begin(), s.vertices.end()},
            {s.keptPieces.begin(), s.keptPieces.end()},
            {s.cutPieces.begin(), s.cutPieces.end()}};
}

// Without a selection the kept primitives are counted while they are
// classified; a selection of every primitive takes the general way. Both
// give the same records, on one thread or several, also from a scratch that
// served the other way.
TEST(ClipPieces, NoSelectionAndEveryPrimitiveSelectedGiveTheSameRecords) {
    StringsTable strings;
    Detail in(&strings);
    const std::vector<double> distances = buildMixed(in);
    ClipScratch reused;
    for (const int32_t keep : {kKeepAbove, kKeepBelow, kKeepBoth}) {
        RecordLists all;
        {
            // The limit holds while this object lives. The block ends it, so the runs further down
            // may use several threads.
            const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
            ClipScratch fresh;
            all = recordsOf(in, distances, false, keep, fresh);
        }
        // Large numbers of both kinds are required, since equal but nearly empty lists would prove
        // little.
        ASSERT_GT(all.keptPieces.size(), 300u) << keep;
        ASSERT_GT(all.cutPieces.size(), 300u) << keep;
        // One scratch serves all these runs, so each change of the flag starts from the lists the
        // other way left behind.
        for (const bool selectAll : {true, false, true}) {
            const RecordLists other = recordsOf(in, distances, selectAll, keep, reused);
            EXPECT_EQ(other.classes, all.classes) << keep << selectAll;
            EXPECT_EQ(other.cutPoints, all.cutPoints) << keep << selectAll;
            EXPECT_EQ(other.vertices, all.vertices) << keep << selectAll;
            EXPECT_EQ(other.keptPieces, all.keptPieces) << keep << selectAll;
            EXPECT_EQ(other.cutPieces, all.cutPieces) << keep << selectAll;
        }
    }
}

TEST(ClipPieces, CutVerticesMeasureFromTheWalkedEnd) {
    StringsTable strings;
    Detail in(&strings);
    addPoints(in, std::vector<test::V3>(3, test::V3{0, 0, 0}));
    addPolygon(in, {0, 1, 2});
    addPolygon(in, {1, 0, 2});
    ClipScratch s;
    // The edge and its cut point are entered by hand, so no classification is needed before the
    // call.
    s.cutEdges.insert(edgeKey(0, 1), 0);
    s.cutPoints.push_back({0, 1, 0.125f});
    // Vertices 0 and 1 walk the edge from point 0 as it was stored, so t stays 0.125. Vertices 3
    // and 4 of the second triangle walk it from point 1, which gives 1 - 0.125 = 0.875, exact in a
    // float.
    EXPECT_EQ(makeCutVertex(in, s, 0, 1), (ClipVertex{cut(0), 0, 1, 0.125f}));
    EXPECT_EQ(makeCutVertex(in, s, 3, 4), (ClipVertex{cut(0), 3, 4, 0.875f}));
}

TEST(ClipPieces, FlushKeepsTwoRecordsOnAKeptSide) {
    const struct {
        int32_t records;
        int8_t side;
        int32_t keep;
        bool kept;
    } cases[] = {
        {1, 1, kKeepAbove, false}, {2, 1, kKeepAbove, true},  {2, -1, kKeepAbove, false},
        {2, -1, kKeepBelow, true}, {2, 0, kKeepAbove, false}, {2, 0, kKeepBelow, false},
        {2, 0, kKeepBoth, true},   {3, -1, kKeepBoth, true},
    };
    for (const auto& c : cases) {
        ClipScratch s;
        // A record that is already there makes the new piece start at 1, so a start wrongly left
        // at 0 would show.
        s.vertices.push_back({9, 9, -1, 0});
        for (int32_t i = 0; i < c.records; ++i) {
            s.pieceVertices.push_back({i, i, -1, 0});
        }
        // The start and count are passed as 0 and filled in by the call. The collected records are
        // emptied whether or not the piece is kept, so that the next piece starts without them.
        flushPiece(s, c.keep, {4, 0, 1, c.side, 0, 0});
        EXPECT_TRUE(s.pieceVertices.empty());
        if (!c.kept) {
            EXPECT_EQ(s.vertices.size(), 1u);
            EXPECT_TRUE(s.cutPieces.empty());
            continue;
        }
        ASSERT_EQ(s.cutPieces.size(), 1u);
        EXPECT_EQ(s.cutPieces[0], (ClipPiece{4, 0, 1, c.side, 1, c.records}));
        ASSERT_EQ(s.vertices.size(), static_cast<size_t>(c.records) + 1);
        // The last record is the last one collected, so the order was kept when they were moved
        // over.
        EXPECT_EQ(s.vertices.back(), (ClipVertex{c.records - 1, c.records - 1, -1, 0}));
    }
}

TEST(ClipDistances, SnapWithinTheToleranceAndKeepNaN) {
    StringsTable strings;
    Detail in(&strings);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    addPoints(in, {{0.25, 0, 0}, {1.25, 0, 0}, {0.75, 0, 0}, {1, 9, 9}, {nan, 0, 0}, {1.000005, 0, 0}});
    // The plane x = 1: through x = 0.5, moved by 0.5 along +x.
    const float dir[3] = {2, 0, 0};
    // The direction of length 2 is normalized before the offset is applied: 0.5 + 0.5 * 1 = 1.
    // With the raw length the plane would end up at x = 1.5.
    const float origin[3] = {0.5f, 7, 7};
    ClipPlane plane;
    ASSERT_TRUE(makeClipPlane(dir, origin, 0.5f, plane));
    EXPECT_EQ(plane.normal[0], 1.0);
    TrackedVector<double> distances;
    computeClipDistances(*in.P(), plane, 0.25, distances);
    // Positions are held as floats, so the expected distance starts from the float nearest to
    // 1.000005.
    const double small = static_cast<double>(1.000005f) - 1.0;
    // The tolerance includes its own bound: 1.25 and 0.75 lie exactly 0.25 from the plane and
    // become 0, while 0.25 keeps its -0.75.
    const std::vector<double> snapped = {-0.75, 0, 0, 0, nan, 0};
    const std::vector<double> exact = {-0.75, 0.25, -0.25, 0, nan, small};
    ASSERT_EQ(distances.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // NaN is unequal to itself, so it needs its own check. Keeping it matters because a NaN
        // turned into 0 would pass for a point in the plane.
        if (i == 4) {
            EXPECT_TRUE(std::isnan(distances[i]));
            continue;
        }
        EXPECT_EQ(distances[i], snapped[i]) << i;
    }
    // With a tolerance of 0 nothing is snapped. The same list is passed again and its values are
    // overwritten.
    computeClipDistances(*in.P(), plane, 0.0, distances);
    for (size_t i = 0; i < 6; ++i) {
        if (i != 4) {
            EXPECT_EQ(distances[i], exact[i]) << i;
        }
    }
}

TEST(ClipDistances, DirectionsWithoutLengthOrFiniteLengthAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float origin[3] = {0, 0, 0};
    // The length is zero, NaN or infinite here, so dividing by it would give no unit normal.
    // Negative zero counts as zero.
    const float bad[][3] = {{0, 0, 0}, {nan, 0, 1}, {0, inf, 0}, {-0.0f, 0, 0}};
    for (const auto& dir : bad) {
        ClipPlane plane;
        EXPECT_FALSE(makeClipPlane(dir, origin, 0, plane));
        // A refused direction leaves its mark nowhere in this component: it is still 1.0, even for
        // a direction along y.
        EXPECT_EQ(plane.normal[0], 1.0);
    }
    // The square, 9e60, is beyond the range of a float but fits a double, so a length computed in
    // single precision would become infinite and this valid direction would be refused.
    const float huge[3] = {0, 0, 3e30f};
    ClipPlane plane;
    ASSERT_TRUE(makeClipPlane(huge, origin, 0, plane));
    EXPECT_EQ(plane.normal[2], 1.0);
}

}  // namespace
}  // namespace zv::geo::clip
