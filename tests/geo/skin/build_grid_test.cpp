/*
 * Checks how cross sections of different lengths become the rows of one grid. The fixture builds a
 * source detail from point lists and calls buildGrid, which fills an index table, a list of
 * samples and their positions. Samples are numbered with the sources first, row after row, then
 * the made ones, and the tests rely on that numbering throughout. Short rows grow by halving their
 * longest segment until they reach the common column count. The remaining cases cover closed
 * sections, points that coincide or are not finite, and runs on one thread or several.
 */
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/skin/build_grid.h"

namespace zv::geo::skin {
namespace {

using curve_test::Prim;

// The index table is stored row after row, so row r starts at r * columns. The values are sample
// numbers, not point numbers.
std::vector<int32_t> rowOf(const Grid& grid, int32_t r) {
    return {grid.indices.begin() + r * grid.columns, grid.indices.begin() + (r + 1) * grid.columns};
}

// Positions are stored as floats; widening them to double is exact, so tests may compare without a
// tolerance when the expected value fits a float.
std::vector<math::Vec3d> rowPositions(const Grid& grid, int32_t r) {
    std::vector<math::Vec3d> out;
    for (const int32_t s : rowOf(grid, r)) {
        const math::Vec3f& p = grid.positions[static_cast<size_t>(s)];
        out.push_back({p.x, p.y, p.z});
    }
    return out;
}

// Cross sections made of the given point lists, all polygons.
class SkinGridBuild : public ::testing::Test {
protected:
    // Returns whether the grid is closed. Sections share no points: each appends its own, so point
    // numbers run on from one section to the next.
    bool build(const std::vector<std::vector<math::Vec3d>>& sections, const std::vector<bool>& closed,
               bool mayClose = true) {
        std::vector<math::Vec3d> points;
        std::vector<Prim> prims;
        for (size_t i = 0; i < sections.size(); ++i) {
            Prim prim{0, closed[i], {}};
            for (const math::Vec3d& p : sections[i]) {
                prim.points.push_back(static_cast<int64_t>(points.size()));
                points.push_back(p);
            }
            prims.push_back(prim);
            // The list is not cleared first, so a second call in one test would add its sections
            // to those of the first.
            list.push_back(static_cast<int32_t>(i));
        }
        curve_test::build(source, points, prims);
        return buildGrid(grid, source, list, mayClose);
    }

    std::vector<math::Vec3d> onX(int n) { return curve_test::pointsOnX(n); }

    StringsTable strings;
    Detail source{&strings};
    std::vector<int32_t> list;
    Grid grid;
};

TEST_F(SkinGridBuild, RowsOfEqualLengthAreTheVerticesInOrder) {
    EXPECT_FALSE(build({onX(3), onX(3)}, {false, false}));
    ASSERT_EQ(grid.rows, 2);
    ASSERT_EQ(grid.columns, 3);
    EXPECT_EQ(std::vector<int32_t>(grid.indices.begin(), grid.indices.end()),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(grid.samples.size(), 6u);
    for (int32_t s = 0; s < 6; ++s) {
        EXPECT_EQ(grid.samples[s].point, s);
        EXPECT_EQ(grid.samples[s].vertex, s);
        EXPECT_TRUE(grid.samples[s].primary);
    }
}

TEST_F(SkinGridBuild, MadeSamplesOfTheExampleRowFollowAllSources) {
    build({onX(5), {{0, 0, 0}, {1, 0, 0}}}, {false, false});
    ASSERT_EQ(grid.columns, 5);
    // Sources 0 .. 4 and A = 5, B = 6; made M1 = 7, M2 = 8, M3 = 9.
    EXPECT_EQ(rowOf(grid, 1), (std::vector<int32_t>{5, 8, 7, 9, 6}));
    ASSERT_EQ(grid.samples.size(), 10u);
    // The parents are the neighbours at the moment of the split. Sample 7 halves the whole piece
    // between 5 and 6; two equal halves remain, so 8 splits the earlier one, between 5 and 7, and
    // 9 the later. In the finished row the neighbours of 7 are 8 and 9, but its parents stay 5 and
    // 6.
    const struct {
        int32_t id, a, b;
        float x;
    } made[] = {{7, 5, 6, 0.5f}, {8, 5, 7, 0.25f}, {9, 7, 6, 0.75f}};
    for (const auto& m : made) {
        const GridSample& s = grid.samples[m.id];
        EXPECT_EQ(s.point, -1);
        EXPECT_EQ(s.vertex, -1);
        EXPECT_EQ(s.parentA, m.a) << m.id;
        EXPECT_EQ(s.parentB, m.b) << m.id;
        EXPECT_FALSE(s.primary);
        EXPECT_EQ(grid.positions[m.id].x, m.x) << m.id;
    }
}

// One short row and the row expected after it has grown to target columns. Coordinates are
// compared exactly, so the expected values must be ones that halving gives without rounding, such
// as 0.25 or 1.75.
struct LengthenCase {
    const char* name;
    std::vector<math::Vec3d> row;
    bool closed;
    int target;
    std::vector<math::Vec3d> expected;
};

class SkinLengthening : public SkinGridBuild, public ::testing::WithParamInterface<LengthenCase> {};

TEST_P(SkinLengthening, SplitsTheLongestSegmentsInRowOrder) {
    const LengthenCase& c = GetParam();
    // A first section of target points sets the column count, so the row under test has to grow to
    // it.
    std::vector<math::Vec3d> longest;
    for (int i = 0; i < c.target; ++i) {
        longest.push_back({0, 0, 5.0 + i});
    }
    // Both sections get the same closed flag. A closed row beside an open one would repeat its
    // first point and so take up a column.
    build({longest, c.row}, {c.closed, c.closed});
    ASSERT_EQ(grid.columns, c.target);
    const std::vector<math::Vec3d> row = rowPositions(grid, 1);
    ASSERT_EQ(row.size(), c.expected.size());
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(row[i].x, c.expected[i].x) << i;
        EXPECT_EQ(row[i].y, c.expected[i].y) << i;
        EXPECT_EQ(row[i].z, c.expected[i].z) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SkinLengthening,
    ::testing::Values(LengthenCase{"Corner",
                                   {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                   false,
                                   6,
                                   {{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}}},
                      LengthenCase{"ClosedSquare",
                                   {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                   true,
                                   6,
                                   {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0, 1, 0}}},
                      LengthenCase{"EqualSegmentsInRowOrder",
                                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                   false,
                                   6,
                                   {{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}}},
                      LengthenCase{"LongerSegmentFirst",
                                   {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}},
                                   false,
                                   5,
                                   {{0, 0, 0}, {1, 0, 0}, {1.75, 0, 0}, {2.5, 0, 0}, {4, 0, 0}}}),
    [](const ::testing::TestParamInfo<LengthenCase>& info) { return std::string(info.param.name); });

TEST_F(SkinGridBuild, CoincidentPointsFinishThroughTheScan) {
    // Sources 0 .. 99, A = 100, B = 101; 62 halvings of the first piece make
    // 102 .. 163 (each before the last), then the scan inserts 164 .. 199
    // after A, each before the one before.
    build({onX(100), {{3, 3, 3}, {3, 3, 3}}}, {false, false});
    const std::vector<int32_t> row = rowOf(grid, 1);
    ASSERT_EQ(row.size(), 100u);
    EXPECT_EQ(row.front(), 100);
    // Positions 1 to 36 hold the scan's samples, 199 down to 164, positions 37 to 98 the halvings,
    // 163 down to 102, and the last is B, 101.
    for (int i = 1; i < 100; ++i) {
        EXPECT_EQ(row[i], 200 - i) << i;
    }
    // 100 sources in the first row and 2 in the second, plus 98 made ones.
    EXPECT_EQ(grid.samples.size(), 200u);
}

TEST_F(SkinGridBuild, RowsThroughNonFinitePointsStillReachTheTarget) {
    // A NaN compares false with everything, so a search for the longest segment may find none; the
    // rows must be filled all the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    build({onX(90),
           {{0, 0, 0}, {nan, 0, 0}, {1, 0, 0}},
           {{0, 0, 0}, {inf, 0, 0}},
           {{0, 0, 0}, {nan, nan, nan}}},
          {false, false, false, false});
    ASSERT_EQ(grid.columns, 90);
    EXPECT_EQ(grid.indices.size(), 4u * 90u);
    // Counts the places of each sample in the grid: none may be left out and none used twice.
    std::vector<int> seen(grid.samples.size(), 0);
    for (const int32_t s : grid.indices) {
        ++seen[static_cast<size_t>(s)];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    // Source samples keep their places at the ends of the rows.
    EXPECT_EQ(rowOf(grid, 1).front(), 90);
    // The 90 points of row 0 come first, so the three sources of row 1 are 90, 91 and 92.
    EXPECT_EQ(rowOf(grid, 1).back(), 92);
}

TEST_F(SkinGridBuild, ClosedSectionInAnOpenGridRepeatsItsFirstPoint) {
    // One open section keeps the whole grid open. The closed triangle then needs 3 + 1 = 4
    // columns, just the width of the other row, so no sample has to be made.
    EXPECT_FALSE(build({onX(4), {{0, 1, 0}, {1, 1, 0}, {1, 2, 0}}}, {false, true}));
    ASSERT_EQ(grid.columns, 4);
    // Row 1: vertices 4, 5, 6 and again 4, not primary.
    const std::vector<int32_t> row = rowOf(grid, 1);
    EXPECT_EQ(row, (std::vector<int32_t>{4, 5, 6, 7}));
    EXPECT_EQ(grid.samples[7].point, 4);
    EXPECT_EQ(grid.samples[7].vertex, 4);
    EXPECT_FALSE(grid.samples[7].primary);
    EXPECT_TRUE(grid.samples[6].primary);
}

TEST_F(SkinGridBuild, AllClosedSectionsCloseTheGridWithoutRepeats) {
    // The grid wraps round, so no row needs a repeated point: 7 source samples, and one made to
    // bring the row of 3 up to 4.
    EXPECT_TRUE(build({onX(3), onX(4)}, {true, true}));
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.samples.size(), 8u);
    EXPECT_TRUE(std::all_of(grid.samples.begin(), grid.samples.begin() + 7,
                            [](const GridSample& s) { return s.primary; }));
    // Without mayClose the same sections repeat their first points.
    Grid open;
    EXPECT_FALSE(buildGrid(open, source, list, false));
    // The longer section now takes 4 + 1 columns.
    EXPECT_EQ(open.columns, 5);
}

TEST_F(SkinGridBuild, ParallelRowsGiveTheSerialGrid) {
    std::vector<std::vector<math::Vec3d>> sections;
    std::vector<bool> closed;
    for (int i = 0; i < 120; ++i) {
        std::vector<math::Vec3d> row;
        // Lengths run from 2 to 60. Section 51 has 60 points, as 51 * 37 % 59 = 58, and is closed;
        // the grid is open, so its repeated point brings the width to 61 columns.
        const int n = 2 + (i * 37) % 59;
        for (int k = 0; k < n; ++k) {
            row.push_back(
                {static_cast<double>((k * k + i) % 17), static_cast<double>(k), static_cast<double>(i)});
        }
        sections.push_back(row);
        closed.push_back(i % 3 == 0);
    }
    build(sections, closed);
    // 120 rows of 61 columns make 7,320 entries. Widening the first factor keeps the product from
    // being formed in 32 bits.
    ASSERT_GT(int64_t{grid.rows} * grid.columns, 4095);
    Grid serial;
    // An arena of one thread gives the reference that the grid built above must match, down to the
    // sample numbers.
    tbb::task_arena one(1);
    one.execute([&] { buildGrid(serial, source, list, true); });
    EXPECT_EQ(serial.indices, grid.indices);
    // The loop indexes both lists by the same s, so a difference in size has to end the test
    // first.
    ASSERT_EQ(serial.samples.size(), grid.samples.size());
    for (size_t s = 0; s < grid.samples.size(); ++s) {
        EXPECT_EQ(serial.samples[s].parentA, grid.samples[s].parentA) << s;
        EXPECT_EQ(serial.samples[s].parentB, grid.samples[s].parentB) << s;
        EXPECT_EQ(serial.positions[s], grid.positions[s]) << s;
    }
}

TEST_F(SkinGridBuild, EverySampleOccursOnceAndParentsComeFirst) {
    build({onX(9), {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}}, {{0, 0, 1}, {1, 0, 1}}}, {false, false, true});
    std::vector<int> seen(grid.samples.size(), 0);
    for (const int32_t s : grid.indices) {
        ++seen[static_cast<size_t>(s)];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    // Once a made sample has been seen, all later ones must be made too: repeated points still
    // name a source point and so belong to the first part.
    bool made = false;
    for (size_t s = 0; s < grid.samples.size(); ++s) {
        const GridSample& sample = grid.samples[s];
        made = made || sample.point < 0;
        EXPECT_EQ(sample.point < 0, made) << s;
        if (sample.point < 0) {
            // Both parents have lower numbers, so a single pass in rising order can work out each
            // made sample from values that are already there.
            EXPECT_LT(sample.parentA, static_cast<int32_t>(s));
            EXPECT_LT(sample.parentB, static_cast<int32_t>(s));
        }
    }
}

}  // namespace
}  // namespace zv::geo::skin
