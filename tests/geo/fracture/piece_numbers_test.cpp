/*
 * These tests check how fractured primitives get their numbers: labels for connected primitives,
 * centroids, piece numbers under the three partition modes, and the piece facing each cut.
 * Geometry goes into a Detail through test::setGeometry, cell data into a CookBuffers, and the
 * result is compared with a list holding one value per primitive. The numbering reads
 * primitiveCells and sites and writes primitivePieces, which the clip search then takes as its
 * input together with the cells and neighbours. The last test runs the numbering with a stop
 * attached.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/piece_numbers.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

using test::Primitive;
using Points = std::vector<std::array<double, 3>>;

// A small triangle whose points average to (x, y, 0).
void addTriangle(Points& points, std::vector<Primitive>& prims, double x, double y) {
    // The index is taken before the points are added, so the primitive refers to its own three new
    // points. No two triangles share a point, which leaves them unconnected even when they lie at
    // the same place.
    const auto first = static_cast<int64_t>(points.size());
    // The three points lie on one line, so the triangle has no area and its centroid is the vertex
    // mean: (x - 0.1 + x + 0.1 + x) / 3 = x.
    points.push_back({x - 0.1, y, 0});
    points.push_back({x + 0.1, y, 0});
    points.push_back({x, y, 0});
    prims.push_back({{first, first + 1, first + 2}});
}

// Copies into a plain vector so that the result compares directly with the expected lists.
std::vector<int32_t> asVector(const TrackedVector<int32_t>& v) {
    return {v.begin(), v.end()};
}

// Points 0, 3 and 6 are the lowest of their connected sets, and the labels 0, 1 and 2 follow their
// order. The primitive without vertices has no point to take a label from and gets 0.
TEST(PieceNumbersTest, LabelsConnectedPrimitivesByRootPoint) {
    StringsTable strings;
    Detail d(&strings);
    // 0 and 2 share point 2; 1 is alone; 3 has no vertices; 4 is a lone
    // point of its own; 5 is a lone vertex on point 1 of primitive 0.
    test::setGeometry(
        d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {9, 0, 0}, {3, 0, 0}},
        {{{0, 1, 2}}, {{3, 4, 5}}, {{2, 7}}, {{}}, {{6}}, {{1}}});
    TrackedVector<int32_t> labels;
    labelConnectedPrimitives(d, labels);
    EXPECT_EQ(asVector(labels), (std::vector<int32_t>{0, 1, 0, 0, 2, 0}));
}

TEST(PieceNumbersTest, LabelsRunsOfPrimitivesOnSeparatePoints) {
    struct Case {
        const char* what;
        int64_t points;
        std::vector<Primitive> prims;
        std::vector<int32_t> expected;
    };
    // Labels count point sets in point order, not primitives in theirs. With {3, 2} before {1, 0},
    // the first primitive gets 1 because its points come later. Unused points count too: with
    // primitives on 0, 1 and 4, 5, the unused points 2 and 3 take labels 1 and 2, so the second
    // primitive gets 3.
    const Case cases[] = {
        {"runs one after another", 6, {{{0, 1}}, {{2, 3}}, {{4, 5}}}, {0, 1, 2}},
        {"a later primitive joins the first run", 4, {{{0, 1}}, {{2, 3}}, {{3, 0}}}, {0, 0, 0}},
        {"roots at the higher point", 4, {{{3, 2}}, {{1, 0}}}, {1, 0}},
        {"unused points between runs", 7, {{{0, 1}}, {{4, 5}}}, {0, 3}},
        {"an empty primitive between runs", 6, {{{1, 0}}, {{}}, {{2, 3}}, {{5, 4}}}, {0, 0, 1, 2}},
        {"a lone vertex and an empty primitive last", 3, {{{0, 1}}, {{2}}, {{}}}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        StringsTable strings;
        Detail d(&strings);
        std::vector<std::array<double, 3>> points;
        for (int64_t i = 0; i < c.points; ++i) {
            // The positions all differ, so two primitives can be joined by a shared point index
            // and by nothing else.
            points.push_back({static_cast<double>(i), 0, 0});
        }
        test::setGeometry(d, points, c.prims);
        TrackedVector<int32_t> labels;
        labelConnectedPrimitives(d, labels);
        EXPECT_EQ(asVector(labels), c.expected) << c.what;
    }
}

TEST(PieceNumbersTest, PrimitiveCentroids) {
    StringsTable strings;
    Detail d(&strings);
    // The first primitive fans out from point 0 into triangles of area 2 and 6 with centres (8/3,
    // 1/3) and (4/3, 4/3). Weighted by area, x is (2 * 8/3 + 6 * 4/3) / 8 = 5/3 and y is (2 * 1/3
    // + 6 * 4/3) / 8 = 13/12. The plain vertex mean would be (2, 1), so the case tells the two
    // methods apart.
    test::setGeometry(d, {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 3, 0}, {1, 0, 0}, {5, 0, 0}},
                      {{{0, 1, 2, 3}}, {{0, 4, 5}}, {{}}, {{0, 1}}});
    struct Case {
        int64_t primitive;
        std::array<float, 3> centre;
    };
    const Case cases[] = {
        {0, {5.0f / 3, 13.0f / 12, 0}},  // fan area
        {1, {2, 0, 0}},                  // collinear: vertex mean
        {2, {0, 0, 0}},                  // no vertices
        {3, {2, 0, 0}},                  // two vertices
    };
    for (const Case& c : cases) {
        const std::array<float, 3> got = primitiveCentroid(d, c.primitive);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], c.centre[k], 1e-6) << "primitive " << c.primitive << " axis " << k;
        }
    }
}

TEST(PieceNumbersTest, NumbersByPartitionMode) {
    // One separate triangle: the cell it was cut into and the x of its centre.
    struct Part {
        int32_t cell;
        double x;
    };
    struct Case {
        const char* what;
        Partition mode;
        std::vector<Part> parts;
        Points sites;
        // When false, primitiveCells stays empty, which is how numberPieces is told that nothing
        // was cut.
        bool cut;
        std::vector<int32_t> expected;
    };
    Points tenSites;
    for (int i = 0; i < 10; ++i) {
        tenSites.push_back({10.0 * i, 0, 0});
    }
    const Points threeSites = {{0, 0, 0}, {50, 0, 0}, {90, 0, 0}};
    // Maintain lets the part nearest its cell's site keep the cell number and adds the site count
    // for each part further out. In cell 3 of ten, with its site at 30, the part at 31 keeps 3 and
    // the one at 36 gets 3 + 10 = 13. In cell 1 of two, with its site at 50, the parts at 51, 53
    // and 55 get 1, 1 + 2 = 3 and 1 + 4 = 5.
    const Case cases[] = {
        {"none keeps a split cell whole",
         Partition::None,
         {{0, 0}, {0, 3}, {1, 10}},
         {{0, 0, 0}, {10, 0, 0}},
         true,
         {0, 0, 1}},
        {"overwrite numbers the parts",
         Partition::Overwrite,
         {{0, 0}, {0, 3}, {1, 10}},
         {{0, 0, 0}, {10, 0, 0}},
         true,
         {0, 1, 2}},
        {"overwrite in cell order",
         Partition::Overwrite,
         {{0, 0}, {1, 10}},
         {{0, 0, 0}, {10, 0, 0}},
         true,
         {0, 1}},
        {"maintain moves the far part beyond the cells",
         Partition::Maintain,
         {{3, 36}, {3, 31}, {4, 40}},
         tenSites,
         true,
         {13, 3, 4}},
        {"maintain orders three parts by distance",
         Partition::Maintain,
         {{1, 55}, {1, 51}, {1, 53}},
         {{0, 0, 0}, {50, 0, 0}},
         true,
         {5, 1, 3}},
        {"maintain without cut pieces uses site 0",
         Partition::Maintain,
         {{0, 4}, {0, 2}},
         threeSites,
         false,
         {3, 0}},
        {"maintain without cut pieces or sites", Partition::Maintain, {{0, 4}, {0, 2}}, {}, false, {0, 0}},
        {"none without cut pieces", Partition::None, {{0, 4}, {0, 2}}, threeSites, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail d(&strings);
        Points points;
        std::vector<Primitive> prims;
        CookBuffers buffers;
        for (const Part& part : c.parts) {
            addTriangle(points, prims, part.x, 0);
            if (c.cut) {
                buffers.primitiveCells.push_back(part.cell);
            }
        }
        test::setGeometry(d, points, prims);
        for (const auto& s : c.sites) {
            // Sites are stored flat, three coordinates after one another, so site c starts at 3 *
            // c.
            buffers.sites.insert(buffers.sites.end(), s.begin(), s.end());
        }
        numberPieces(d, c.mode, buffers);
        EXPECT_EQ(asVector(buffers.primitivePieces), c.expected);
    }
}

TEST(PieceNumbersTest, ClipPiecesNameTheNearestFaceAcross) {
    StringsTable strings;
    Detail d(&strings);
    Points points;
    std::vector<Primitive> prims;
    // 0: cell 0 facing 1; 1 and 2: cell 1 facing 0, 1 on top of 0;
    // 3: cell 2 facing 0, which cut no face of cell 2; 4: outer face.
    for (const double x : {0.0, 0.0, 5.0, 9.0, 1.0}) {
        addTriangle(points, prims, x, 0);
    }
    test::setGeometry(d, points, prims);
    CookBuffers buffers;
    // Primitive 0 has two candidates across, 1 at x = 0 and 2 at x = 5, and takes piece 11 from
    // the nearer. Primitive 2 lies nearer to 4 than to 0, yet gets 10 from primitive 0, because 4
    // does not face cell 1. Primitive 3 finds no face of cell 0 turned towards cell 2 and gets -1.
    buffers.primitiveCells = {0, 1, 1, 2, 0};
    buffers.primitiveNeighbours = {1, 0, 0, 0, -1};
    buffers.primitivePieces = {10, 11, 12, 13, 14};
    TrackedVector<int32_t> clip;
    findClipPieces(d, buffers, clip);
    EXPECT_EQ(asVector(clip), (std::vector<int32_t>{11, 10, 10, -1, -1}));

    // The output vector still holds the earlier answers, so this also shows that they are
    // overwritten.
    buffers.primitiveNeighbours = {-1, -1, -1, -1, -1};
    findClipPieces(d, buffers, clip);
    EXPECT_EQ(asVector(clip), (std::vector<int32_t>(5, -1)));

    // Without cell and neighbour data the result still has one entry per primitive, each -1.
    buffers.primitiveCells.clear();
    buffers.primitiveNeighbours.clear();
    findClipPieces(d, buffers, clip);
    EXPECT_EQ(asVector(clip), (std::vector<int32_t>(5, -1)));
}

// The labels and the maintained numbers look at the stop by the primitives
// and the parts; one never requested changes nothing.
TEST(PieceNumbersTest, ARequestedStopEndsTheNumbering) {
    Points points;
    std::vector<Primitive> prims;
    CookBuffers buffers;
    for (int k = 0; k < 20000; ++k) {
        addTriangle(points, prims, 0.5 * k, 0);
        // Neighbouring triangles go to different cells, so each of the seven cells holds thousands
        // of unconnected parts for Maintain to order.
        buffers.primitiveCells.push_back(k % 7);
    }
    for (int c = 0; c < 7; ++c) {
        buffers.sites.insert(buffers.sites.end(), {100.0 * c, 0.0, 0.0});
    }
    StringsTable strings;
    Detail d(&strings);
    test::setGeometry(d, points, prims);
    for (const Partition mode : {Partition::Overwrite, Partition::Maintain}) {
        const zv::test::StopAfterPolls asked(0);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { numberPieces(d, mode, buffers, asked.stop()); }));
        // This run works on the buffers the stopped one was using. Its result is the reference for
        // the run that carries a stop which is not reached.
        numberPieces(d, mode, buffers);
        const std::vector<int32_t> plain = asVector(buffers.primitivePieces);
        const zv::test::StopAfterPolls never(1 << 30);
        numberPieces(d, mode, buffers, never.stop());
        EXPECT_EQ(asVector(buffers.primitivePieces), plain);
        // Guards against a numbering that gives one value throughout, which would pass the
        // comparison above. Primitives 0 and 1 lie in different cells and must differ in both
        // modes.
        EXPECT_NE(plain[0], plain[1]);
    }
}

}  // namespace
}  // namespace zv::geo::fracture
