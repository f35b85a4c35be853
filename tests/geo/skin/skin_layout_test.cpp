/*
 * Checks how a grid of samples is laid out as geometry: how many points, primitives and vertices
 * each connectivity makes, and which sample each vertex refers to. The tests run layOutGrid on a
 * grid before they ask gridPrimitive or gridVertexSample about it. The single-vertex lookup is
 * pinned down by written lists of faces, and then serves as the reference for forEachVertexSample,
 * which walks a run of vertices. The last test covers the lookup of the grid that owns an element.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geo/skin/skin_layout.h"

namespace zv::geo::skin {
namespace {

// rows x columns source samples numbered row-major.
Grid plainGrid(int32_t rows, int32_t columns, bool closedU, bool wrapV) {
    Grid g;
    g.rows = rows;
    g.columns = columns;
    g.closedU = closedU;
    g.wrapV = wrapV;
    for (int32_t i = 0; i < rows * columns; ++i) {
        g.indices.push_back(i);
        // The two -1 entries are the parents, which a source sample lacks. Position x is the
        // column and y the row, so sample 6 of a 3 by 4 grid lies at (2, 1).
        g.samples.push_back({i, i, -1, -1, true});
        g.positions.push_back({static_cast<float>(i % columns), static_cast<float>(i / columns), 0});
    }
    return g;
}

// One connectivity with its closing flags, and the primitives and vertices expected from a grid of
// 3 rows and 4 columns.
struct CountCase {
    const char* name;
    Connectivity connectivity;
    bool closedU, wrapV;
    int64_t primitives, vertices;
};

class SkinLayoutCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(SkinLayoutCounts, OfA3By4Grid) {
    const CountCase& c = GetParam();
    Grid g = plainGrid(3, 4, c.closedU, c.wrapV);
    const ElementCounts counts = layOutGrid(g, c.connectivity);
    EXPECT_EQ(counts.points, 12);
    EXPECT_EQ(counts.primitives, c.primitives);
    EXPECT_EQ(counts.vertices, c.vertices);
    EXPECT_EQ(g.sourceSamples, 12);
    // The primitives tile the vertices in order.
    int64_t next = 0;
    for (int64_t j = 0; j < counts.primitives; ++j) {
        const PrimitiveInfo info = gridPrimitive(g, j, c.connectivity);
        EXPECT_EQ(info.start, next) << j;
        next += info.vertexCount;
    }
    EXPECT_EQ(next, counts.vertices);
}

// Open cells number (3 - 1) * (4 - 1) = 6. Closing U adds a column of cells for 2 * 4 = 8, and
// wrapping V as well gives 3 * 4 = 12. Triangles double the cell count, so a grid wrapped in V
// alone has 3 * 3 * 2 = 18. Closing a row adds no vertex: it still has 4. Rows and columns
// together give 3 * 4 + 4 * 3 = 24 vertices.
INSTANTIATE_TEST_SUITE_P(
    Connectivities, SkinLayoutCounts,
    ::testing::Values(
        CountCase{"Rows", Connectivity::Rows, false, false, 3, 12},
        CountCase{"RowsClosed", Connectivity::Rows, true, false, 3, 12},
        CountCase{"Columns", Connectivity::Columns, false, false, 4, 12},
        CountCase{"RowsAndColumns", Connectivity::RowsAndColumns, false, true, 7, 24},
        CountCase{"Quads", Connectivity::Quads, false, false, 6, 24},
        CountCase{"QuadsClosedU", Connectivity::Quads, true, false, 8, 32},
        CountCase{"QuadsClosedAndWrapped", Connectivity::Quads, true, true, 12, 48},
        CountCase{"Triangles", Connectivity::Triangles, false, false, 12, 36},
        CountCase{"ReverseTrianglesWrapped", Connectivity::ReverseTriangles, false, true, 18, 54},
        CountCase{"AlternatingClosedU", Connectivity::AlternatingTriangles, true, false, 16, 48}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

std::vector<std::vector<int32_t>> faces(const Grid& g, Connectivity c) {
    // layOutGrid writes to the grid it is given, so a copy lets one const grid serve several
    // connectivities.
    Grid copy = g;
    const ElementCounts counts = layOutGrid(copy, c);
    std::vector<std::vector<int32_t>> out;
    for (int64_t j = 0; j < counts.primitives; ++j) {
        const PrimitiveInfo info = gridPrimitive(copy, j, c);
        std::vector<int32_t> samples;
        for (int64_t w = info.start; w < info.start + info.vertexCount; ++w) {
            samples.push_back(gridVertexSample(copy, w, c));
        }
        out.push_back(samples);
    }
    return out;
}

using Faces = std::vector<std::vector<int32_t>>;

TEST(SkinLayout, VertexListsOfEveryConnectivity) {
    // 2 x 2 samples: (0,0) 0, (0,1) 1, (1,0) 2, (1,1) 3.
    const Grid g = plainGrid(2, 2, false, false);
    // Triangles cut the cell along the diagonal 0-3 and ReverseTriangles along 1-2. The quad goes
    // around the cell, which puts sample 3 before 2.
    EXPECT_EQ(faces(g, Connectivity::Triangles), (Faces{{0, 1, 3}, {0, 3, 2}}));
    EXPECT_EQ(faces(g, Connectivity::ReverseTriangles), (Faces{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(faces(g, Connectivity::Quads), (Faces{{0, 1, 3, 2}}));
    EXPECT_EQ(faces(g, Connectivity::Rows), (Faces{{0, 1}, {2, 3}}));
    EXPECT_EQ(faces(g, Connectivity::Columns), (Faces{{0, 2}, {1, 3}}));
    EXPECT_EQ(faces(g, Connectivity::RowsAndColumns), (Faces{{0, 1}, {2, 3}, {0, 2}, {1, 3}}));
}

// In a 3 by 3 grid the four cell diagonals all meet in the middle sample 4: 0-4, 2-4, 4-6 and 4-8.
TEST(SkinLayout, AlternatingTrianglesMakeACheckerboard) {
    const Grid g = plainGrid(3, 3, false, false);
    // Cells v-major; odd cells (u + v odd) split like reverse triangles.
    EXPECT_EQ(
        faces(g, Connectivity::AlternatingTriangles),
        (Faces{{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4}, {3, 4, 6}, {4, 7, 6}, {4, 5, 8}, {4, 8, 7}}));
}

TEST(SkinLayout, ClosedAndWrappedCellsConnectBackToTheFirstColumnAndRow) {
    const Grid g = plainGrid(3, 4, true, true);
    const Faces quads = faces(g, Connectivity::Quads);
    ASSERT_EQ(quads.size(), 12u);
    // The last cell of row 0 takes its right side from column 0, giving 3, 0, 4, 7. The last cell
    // of all also takes its lower side from row 0, so 11 and 8 are followed by 0 and 3.
    EXPECT_EQ(quads[3], (std::vector<int32_t>{3, 0, 4, 7}));
    EXPECT_EQ(quads[11], (std::vector<int32_t>{11, 8, 0, 3}));
}

TEST(SkinLayout, WalkingFromAnyVertexGivesTheSamplesOfEachVertex) {
    // The connectivities are visited by number, so an enumerator above 6 would need a higher bound
    // here and in the next test.
    for (int32_t c = 0; c <= 6; ++c) {
        const auto connectivity = static_cast<Connectivity>(c);
        for (const bool closed : {false, true}) {
            // Each pass closes exactly one direction, U or V, so both kinds of wrapping are
            // walked, though not together.
            Grid g = plainGrid(3, 4, closed, !closed);
            const int64_t vertices = layOutGrid(g, connectivity).vertices;
            for (int64_t w = 0; w < vertices; ++w) {
                std::vector<int32_t> walked;
                forEachVertexSample(g, w, vertices - w, connectivity, [&](int64_t k, int32_t sample) {
                    EXPECT_EQ(k, static_cast<int64_t>(walked.size()));
                    walked.push_back(sample);
                });
                // The size is asserted first because the loop below indexes walked up to this
                // length.
                ASSERT_EQ(static_cast<int64_t>(walked.size()), vertices - w) << c << " from " << w;
                for (int64_t k = 0; k < vertices - w; ++k) {
                    ASSERT_EQ(walked[static_cast<size_t>(k)], gridVertexSample(g, w + k, connectivity))
                        << "connectivity " << c << " closed " << closed << " from " << w << " vertex "
                        << w + k;
                }
            }
        }
    }
}

TEST(SkinLayout, WalkingAWindowGivesExactlyItsVertices) {
    for (int32_t c = 0; c <= 6; ++c) {
        const auto connectivity = static_cast<Connectivity>(c);
        for (const bool closed : {false, true}) {
            Grid g = plainGrid(3, 4, closed, !closed);
            const int64_t vertices = layOutGrid(g, connectivity).vertices;
            for (int64_t w = 0; w < vertices; ++w) {
                // Windows that reach the last vertex are left out, since the test above walks to
                // the end from every start.
                for (int64_t count = 1; w + count < vertices; ++count) {
                    int64_t next = 0;
                    forEachVertexSample(g, w, count, connectivity, [&](int64_t k, int32_t sample) {
                        // A failed ASSERT leaves only the lambda and not the test, so the number
                        // of calls is checked again after the walk.
                        ASSERT_EQ(k, next++);
                        ASSERT_EQ(sample, gridVertexSample(g, w + k, connectivity))
                            << "connectivity " << c << " closed " << closed << " from " << w << " count "
                            << count;
                    });
                    ASSERT_EQ(next, count) << c << " from " << w;
                }
            }
        }
    }
}

// Grid 1 is empty, as its range runs from 5 to 5. Element 5 therefore belongs to grid 2, and a
// search that stopped at the first offset equal to 5 would name the wrong owner.
TEST(SkinLayout, ElementsOfAGridAreFoundByTheRunningSums) {
    const TrackedVector<long long> offsets = {0, 5, 5, 9};
    const int64_t owners[] = {0, 0, 0, 0, 0, 2, 2, 2, 2};
    for (int64_t i = 0; i < 9; ++i) {
        EXPECT_EQ(gridOf(offsets, i), static_cast<size_t>(owners[i])) << i;
    }
}

}  // namespace
}  // namespace zv::geo::skin
