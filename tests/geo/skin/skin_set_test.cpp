/*
 * Checks the skinning of one set of cross sections into a grid of samples. SkinCore holds the U
 * and V geometry, and its skin method gathers their primitives, runs skinSet and turns a thrown
 * error into text that can be compared. The tests cover when a grid closes and wraps, the blend of
 * two directions, and the size limit. Row and column insertion is tested without the fixture,
 * against slow versions that rescan the whole grid for each insertion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/skin/skin_set.h"

namespace zv::geo::skin {
namespace {

using curve_test::Prim;

constexpr const char* kWrapMessage =
    "Unable to skin the given primitives:  Cannot wrap with less than 3 rows.";

// One polygon per list of points.
void buildSections(Detail& d, const std::vector<std::vector<math::Vec3d>>& sections,
                   const std::vector<bool>& closed) {
    // Sections share no points: each appends its own to the list, and its primitive refers to them
    // by their running index. The closed list needs one entry per section.
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (size_t i = 0; i < sections.size(); ++i) {
        Prim prim{0, closed[i], {}};
        for (const math::Vec3d& p : sections[i]) {
            prim.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back(p);
        }
        prims.push_back(prim);
    }
    curve_test::build(d, points, prims);
}

// Four points around a square of side 1 at height z.
std::vector<math::Vec3d> square(double z) {
    return {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
}

class SkinCore : public ::testing::Test {
protected:
    // The one set of every section of u, skinned.
    std::string skin(VWrap wrap, bool twoDirection = false) {
        TrackedVector<int32_t> all;
        for (int32_t p = 0; p < u.primitiveCount(); ++p) {
            all.push_back(p);
        }
        sets = {all};
        // The V primitives are appended without clearing, so a second call within one test would
        // list them twice.
        for (int32_t p = 0; p < v.primitiveCount(); ++p) {
            vPrims.push_back(p);
        }
        try {
            skinSet({sets, vPrims, twoDirection, u, twoDirection ? &v : nullptr, wrap}, 0, grid);
        } catch (const CookError& e) {
            // An error becomes the return value, so a test compares success, the empty string, and
            // failure in the same way.
            return e.message ? e.message : "";
        }
        return "";
    }

    // The table is declared before u and v because both are constructed with its address, and
    // members are destroyed in reverse order, so it also outlives them.
    StringsTable strings;
    Detail u{&strings};
    Detail v{&strings};
    TrackedVector<TrackedVector<int32_t>> sets;
    TrackedVector<int32_t> vPrims;
    Grid grid;
};

// One wrap mode applied to a number of squares. The flags closedU and wrapV are compared only when
// the message is empty, so in the failing cases they have no effect.
struct WrapCase {
    const char* name;
    int sections;
    bool closed;
    VWrap wrap;
    const char* message;
    bool closedU, wrapV;
};

class SkinWrapChoice : public SkinCore, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(SkinWrapChoice, ClosesAndWrapsAsAsked) {
    const WrapCase& c = GetParam();
    std::vector<std::vector<math::Vec3d>> sections;
    for (int i = 0; i < c.sections; ++i) {
        sections.push_back(square(i));
    }
    std::vector<bool> closed(static_cast<size_t>(c.sections), c.closed);
    // Only the case of four sections is mixed: three open squares followed by a closed one.
    closed.back() = c.closed || c.sections == 4;
    buildSections(u, sections, closed);
    EXPECT_EQ(skin(c.wrap), c.message);
    if (std::string(c.message).empty()) {
        EXPECT_EQ(grid.closedU, c.closedU);
        EXPECT_EQ(grid.wrapV, c.wrapV);
        EXPECT_EQ(grid.rows, c.sections);
        // When the whole grid is closed in U, a square needs just its 4 points. A closed square in
        // a grid left open must repeat its first point, which makes 5 columns.
        EXPECT_EQ(grid.columns, !c.closedU && closed.back() ? 5 : 4);
    }
}

// On wraps open sections too but refuses two rows. IfPrimitive wraps when every section is closed,
// and then meets the same limit. Off accepts two rows, since nothing wraps.
INSTANTIATE_TEST_SUITE_P(
    Sets, SkinWrapChoice,
    ::testing::Values(WrapCase{"OnWithTwoRows", 2, false, VWrap::On, kWrapMessage, false, false},
                      WrapCase{"OnWithThreeRows", 3, false, VWrap::On, "", false, true},
                      WrapCase{"IfPrimitiveAllClosed", 3, true, VWrap::IfPrimitive, "", true, true},
                      WrapCase{"IfPrimitiveAllClosedTwoRows", 2, true, VWrap::IfPrimitive, kWrapMessage, true,
                               true},
                      WrapCase{"IfPrimitiveOneOpen", 4, false, VWrap::IfPrimitive, "", false, false},
                      WrapCase{"OffAllClosed", 2, true, VWrap::Off, "", true, false}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The insertion as first described: every pass rescans the whole grid.
void insertRowsByRescan(Grid& g, int32_t target) {
    // With fewer than two rows there is no gap to split, and reading row pick + 1 would leave the
    // grid.
    if (g.rows >= target || g.rows < 2) {
        return;
    }
    while (g.rows < target) {
        double best = -1.0;
        int32_t pick = 0;
        // Columns are scanned from the last to the first and rows upwards, and only a strictly
        // longer gap replaces the best. Ties therefore go to the last column and, within it, to
        // the lowest row. Starting best at -1 lets a gap of length 0 be chosen when all are 0.
        for (int32_t c = g.columns - 1; c >= 0; --c) {
            for (int32_t r = 0; r + 1 < g.rows; ++r) {
                const float d = segmentLength(g.positions[g.at(r, c)], g.positions[g.at(r + 1, c)]);
                if (d > best) {
                    best = d;
                    pick = r;
                }
            }
        }
        std::vector<int32_t> row;
        for (int32_t c = 0; c < g.columns; ++c) {
            const int32_t a = g.at(pick, c);
            const int32_t b = g.at(pick + 1, c);
            // Samples and positions grow in step, so the size before the push is the index of the
            // new entry in both. The sample has no source, only its two parents a and b.
            row.push_back(static_cast<int32_t>(g.samples.size()));
            g.samples.push_back({-1, -1, a, b, false});
            g.positions.push_back(midpoint(g.positions[a], g.positions[b]));
        }
        // Indices are row-major, so the new row goes in just before row pick + 1. Sample numbers
        // stay as they are and only their places in the grid shift.
        g.indices.insert(g.indices.begin() + (pick + 1) * g.columns, row.begin(), row.end());
        ++g.rows;
    }
}

// The same insertion with the directions exchanged: rows are scanned from the last to the first,
// so ties go to the last row and, within it, to the leftmost gap.
void insertColumnsByRescan(Grid& g, int32_t target) {
    if (g.columns >= target || g.columns < 2) {
        return;
    }
    while (g.columns < target) {
        double best = -1.0;
        int32_t pick = 0;
        for (int32_t r = g.rows - 1; r >= 0; --r) {
            for (int32_t c = 0; c + 1 < g.columns; ++c) {
                const float d = segmentLength(g.positions[g.at(r, c)], g.positions[g.at(r, c + 1)]);
                if (d > best) {
                    best = d;
                    pick = c;
                }
            }
        }
        // A new column shifts every row, so the indices are rebuilt in a separate list. g.at still
        // reads the old ones until the list is complete.
        decltype(g.indices) indices;
        for (int32_t r = 0; r < g.rows; ++r) {
            const int32_t a = g.at(r, pick);
            const int32_t b = g.at(r, pick + 1);
            for (int32_t c = 0; c < g.columns; ++c) {
                indices.push_back(g.at(r, c));
                if (c == pick) {
                    indices.push_back(static_cast<int32_t>(g.samples.size()));
                    g.samples.push_back({-1, -1, a, b, false});
                    g.positions.push_back(midpoint(g.positions[a], g.positions[b]));
                }
            }
        }
        g.indices = indices;
        ++g.columns;
    }
}

// A grid of rows x columns source samples at small integer positions, so
// that many gaps tie.
Grid integerGrid(int32_t rows, int32_t columns, uint32_t seed) {
    Grid g;
    g.rows = rows;
    g.columns = columns;
    for (int32_t i = 0; i < rows * columns; ++i) {
        // The sequence depends only on the seed, so a failing grid can be built again. Coordinates
        // come from higher bits because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1664525u + 1013904223u;
        g.indices.push_back(i);
        g.samples.push_back({i, i, -1, -1, true});
        g.positions.push_back(
            {static_cast<float>((seed >> 8) % 4), static_cast<float>((seed >> 16) % 3), 0.0f});
    }
    return g;
}

// Grids count as equal when their indices and the parents of each sample agree, so the samples
// must also have been created in the same order.
void expectSameGrid(const Grid& a, const Grid& b) {
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    for (size_t s = 0; s < a.samples.size(); ++s) {
        EXPECT_EQ(a.samples[s].parentA, b.samples[s].parentA) << s;
        EXPECT_EQ(a.samples[s].parentB, b.samples[s].parentB) << s;
    }
}

TEST(SkinInsertion, ChoosesAsTheFullRescanDoes) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        const int32_t rows = 2 + static_cast<int32_t>(seed % 4);
        const int32_t columns = 2 + static_cast<int32_t>(seed % 5);
        Grid fast = integerGrid(rows, columns, seed);
        Grid slow = fast;
        // Rows go in before columns on both sides. The order matters, because the column gaps are
        // then measured on the inserted rows as well.
        insertRows(fast, rows + 9);
        insertColumns(fast, columns + 7);
        insertRowsByRescan(slow, rows + 9);
        insertColumnsByRescan(slow, columns + 7);
        SCOPED_TRACE(seed);
        expectSameGrid(fast, slow);
    }
}

// Three rows already meet the target of 3, and a single column has no gap to split whatever the
// target, so neither call may change the grid.
TEST(SkinInsertion, LeavesGridsThatAreLargeEnoughOrTooSmall) {
    Grid g = integerGrid(3, 1, 5);
    const Grid before = g;
    insertRows(g, 3);
    insertColumns(g, 4);
    expectSameGrid(g, before);
}

TEST_F(SkinCore, TwoDirectionsAverageTheUAndVSkins) {
    // U: 4 sections of 4 points along x at z = 0 .. 3; V: 4 curves of 3
    // points along z at x = 0 .. 3, their rows at z 0, 1 and 3.
    std::vector<std::vector<math::Vec3d>> us;
    for (int i = 0; i < 4; ++i) {
        us.push_back({{0, 0, double(i)}, {1, 0, double(i)}, {2, 0, double(i)}, {3, 0, double(i)}});
    }
    buildSections(u, us, {true, true, true, true});
    std::vector<std::vector<math::Vec3d>> vs;
    for (int c = 0; c < 4; ++c) {
        vs.push_back({{double(c), 2, 0}, {double(c), 2, 1}, {double(c), 2, 3}});
    }
    buildSections(v, vs, {false, false, false, false});
    EXPECT_EQ(skin(VWrap::On, true), "");
    EXPECT_FALSE(grid.closedU);
    EXPECT_FALSE(grid.wrapV);
    // Closed U sections repeat their first points: 4 x 5 cells.
    ASSERT_EQ(grid.rows, 4);
    ASSERT_EQ(grid.columns, 5);
    ASSERT_EQ(grid.blendedPositions.size(), grid.samples.size());
    // The V grid gains a row at z = 2 between its rows at z 1 and 3, and a
    // column at x = 0.5 between its columns 0 and 1 (the first of equal
    // gaps in the last row).
    const struct {
        int32_t r, c;
        math::Vec3f p;
    } cells[] = {
        {0, 0, {0, 1, 0}}, {2, 1, {0.75f, 1, 2}}, {3, 3, {(3 + 2) * 0.5f, 1, 3}}, {1, 4, {1.5f, 1, 1}}};
    // Each expected position is the mean of both skins. Cell (2, 1) is (1, 0, 2) in U and (0.5, 2,
    // 2) in V, giving (0.75, 1, 2). Cell (1, 4) is the repeated first point (0, 0, 1) in U and (3,
    // 2, 1) in V, giving (1.5, 1, 1).
    for (const auto& cell : cells) {
        EXPECT_EQ(grid.blendedPositions[grid.at(cell.r, cell.c)], cell.p) << cell.r << " " << cell.c;
    }
}

// Two rows with wrapping on would give the wrap message in one direction; with a V input the grid
// is simply left unwrapped.
TEST_F(SkinCore, TwoDirectionsMakeNoWrapCheck) {
    buildSections(u, {square(0), square(1)}, {true, true});
    buildSections(v, {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}}, {false, false});
    EXPECT_EQ(skin(VWrap::On, true), "");
    EXPECT_FALSE(grid.wrapV);
    EXPECT_EQ(grid.rows, 2);
}

TEST_F(SkinCore, TooManyCellsFailBeforeTheGridIsBuilt) {
    // 70,000 rows of two points beside one of 40,000: 2.8e9 cells.
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int i = 0; i < 40000; ++i) {
        points.push_back({double(i), 0, 0});
    }
    prims.push_back({0, false, curve_test::range(40000)});
    points.push_back({0, 1, 0});
    points.push_back({1, 1, 0});
    for (int i = 0; i < 70000; ++i) {
        // All the short rows share the points 40000 and 40001, so the input stays small. The grid
        // would need 70,001 * 40,000 cells, more than an int32_t index can number.
        prims.push_back({0, false, {40000, 40001}});
    }
    curve_test::build(u, points, prims);
    EXPECT_EQ(skin(VWrap::Off), "Too many elements.");
    EXPECT_TRUE(grid.samples.empty());
}

}  // namespace
}  // namespace zv::geo::skin
