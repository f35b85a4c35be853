/*
 * Cooks a Grid node and checks its lattice point by point: positions, the points of each
 * primitive, whether primitives are closed, and facing. Points are numbered along a row first, so
 * a point's index is row * cols + col, and the expected values rest on that. The fixture's cook
 * returns the node's own output, so a later cook shows through a reference taken earlier.
 * Parameterised suites vary the plane, the connectivity mode and the rotation; single tests cover
 * defaults, degenerate lattices and parameters that must have no effect.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "sops/generators/grid.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::expectNear;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;
using Points = std::vector<int64_t>;

class GridTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        grid.cook();
        return *grid.outputGeo(0);
    }

    void setLattice(int surftype, int rows, int cols) {
        setParm(grid, "surftype", 0, surftype);
        setParm(grid, "rows", 0, rows);
        setParm(grid, "cols", 0, cols);
    }

    StringsTable strings;
    // Keeps the address of strings, so the order of these two members matters.
    Grid grid{7, TrackedString("grid1"), &strings, 0};
};

TEST_F(GridTest, DefaultsMakeTenByTenQuadsInTheZXPlane) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 100);
    ASSERT_EQ(d.primitiveCount(), 81);
    EXPECT_EQ(d.vertexCount(), 324);
    EXPECT_FALSE(d.hasCurveData());
    expectNear(position(d, 0), {-5, 0, -5}, 1e-6);
    // Point 9 ends the first row and point 90 starts the last, so columns advance along x and rows
    // along z.
    expectNear(position(d, 9), {5, 0, -5}, 1e-6);
    expectNear(position(d, 90), {-5, 0, 5}, 1e-6);
    expectNear(position(d, 99), {5, 0, 5}, 1e-6);
    // Point 11 is row 1, column 1, one step of 10 / 9 from the corner on each axis: ten points
    // span nine intervals.
    expectNear(position(d, 11), {-5 + 10.0 / 9, 0, -5 + 10.0 / 9}, 1e-5);
    EXPECT_EQ(primPoints(d, 0), (Points{0, 1, 11, 10}));
    // Primitive 80 is the cell at row 8, column 8, whose first corner is 8 * 10 + 8 = 88.
    EXPECT_EQ(primPoints(d, 80), (Points{88, 89, 99, 98}));
    for (int64_t prim = 0; prim < 81; ++prim) {
        EXPECT_TRUE(d.primitiveInfo(prim).closed);
        EXPECT_EQ(d.primitiveInfo(prim).start, 4 * prim);
    }
    EXPECT_EQ(grid.cookCount(), 1);
}

// Points 0, 9 and 90 are the first corner and the far ends of the first row and first column,
// which is enough to fix both axes and their directions.
struct PlaneCase {
    int orient;
    math::Vec3<double> normal;
    math::Vec3<double> point0;
    math::Vec3<double> point9;
    math::Vec3<double> point90;
};

class GridPlaneTest : public GridTest, public testing::WithParamInterface<PlaneCase> {};

TEST_P(GridPlaneTest, PlaneSetsAxesAndFacing) {
    setParm(grid, "orient", 0, GetParam().orient);
    // The two sizes differ so that swapped axes would show in the positions.
    setParm(grid, "size", 0, 4);
    setParm(grid, "size", 1, 2);
    const geo::Detail& d = cook();
    expectNear(position(d, 0), GetParam().point0, 1e-6, "point 0");
    expectNear(position(d, 9), GetParam().point9, 1e-6, "point 9");
    expectNear(position(d, 90), GetParam().point90, 1e-6, "point 90");
    geo::normals::NormalScratch scratch;
    TrackedVector<double> normals;
    geo::normals::computePointNormals(d, 0, normals, scratch);
    // The grid is flat, so its points share one normal; the array holds three numbers for each
    // point.
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        EXPECT_NEAR(normals[3 * p], GetParam().normal.x, 1e-6);
        EXPECT_NEAR(normals[3 * p + 1], GetParam().normal.y, 1e-6);
        EXPECT_NEAR(normals[3 * p + 2], GetParam().normal.z, 1e-6);
    }
}

// The normal is opposite to the row direction crossed with the column direction in the
// right-handed sense: in plane 0 a row runs along +x and a column along +y, whose product is +z,
// and the grid faces -z.
INSTANTIATE_TEST_SUITE_P(Planes, GridPlaneTest,
                         testing::Values(PlaneCase{0, {0, 0, -1}, {-2, -1, 0}, {2, -1, 0}, {-2, 1, 0}},
                                         PlaneCase{1, {1, 0, 0}, {0, -1, -2}, {0, -1, 2}, {0, 1, -2}},
                                         PlaneCase{2, {0, 1, 0}, {-2, 0, -1}, {2, 0, -1}, {-2, 0, 1}}));

struct ConnectivityCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int surftype, rows, cols;
    int64_t prims, vertices;
    // Leading primitives and their points, then whether every primitive is closed.
    std::vector<Points> first;
    bool closed;
};

class GridConnectivityTest : public GridTest, public testing::WithParamInterface<ConnectivityCase> {};

TEST_P(GridConnectivityTest, BuildsThePrimitivesOfTheMode) {
    const ConnectivityCase& c = GetParam();
    setLattice(c.surftype, c.rows, c.cols);
    const geo::Detail& d = cook();
    // Points are made for the full lattice even in modes that build no primitives from it.
    EXPECT_EQ(d.pointCount(), int64_t{c.rows} * c.cols);
    ASSERT_EQ(d.primitiveCount(), c.prims);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
        EXPECT_EQ(primPoints(d, static_cast<int64_t>(i)), c.first[i]) << "primitive " << i;
    }
    // Vertices must be packed in primitive order without gaps: each primitive starts where the one
    // before it ended, and the last ends at the total.
    int64_t next = 0;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const geo::PrimitiveInfo info = d.primitiveInfo(prim);
        EXPECT_EQ(info.closed, c.closed) << prim;
        EXPECT_EQ(info.start, next) << prim;
        next += info.vertexCount;
    }
    EXPECT_EQ(next, d.vertexCount());
}

// RowCol with 3 rows and 4 columns gives 3 curves of 4 points and then 4 curves of 3, so 7
// primitives and 24 vertices. A row or column of one point makes no curve, and a lattice one point
// wide has no cells. Where the primitive count is 0, the closed flag is not tested.
INSTANTIATE_TEST_SUITE_P(
    Modes, GridConnectivityTest,
    testing::Values(
        ConnectivityCase{
            "Quads", 4, 3, 3, 4, 16, {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}}, true},
        ConnectivityCase{"Triangles", 3, 3, 3, 8, 24, {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}, true},
        ConnectivityCase{"RevTriangles", 6, 3, 3, 8, 24, {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}}, true},
        ConnectivityCase{
            "AltTriangles",
            5,
            3,
            3,
            8,
            24,
            {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4}, {3, 4, 6}, {4, 7, 6}, {4, 5, 8}, {4, 8, 7}},
            true},
        ConnectivityCase{"Rows", 0, 3, 4, 3, 12, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, false},
        ConnectivityCase{"Cols", 1, 3, 4, 4, 12, {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}}, false},
        ConnectivityCase{
            "RowCol",
            2,
            3,
            4,
            7,
            24,
            {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}},
            false},
        ConnectivityCase{"RowsOfOneColumn", 0, 4, 1, 0, 0, {}, false},
        ConnectivityCase{"ColsOfOneRow", 1, 1, 4, 0, 0, {}, false},
        ConnectivityCase{"RowColOfOneRow", 2, 1, 4, 1, 4, {{0, 1, 2, 3}}, false},
        ConnectivityCase{"QuadsOfOneRow", 4, 1, 5, 0, 0, {}, true},
        ConnectivityCase{"TrianglesOfOneColumn", 3, 5, 1, 0, 0, {}, true}),
    [](const testing::TestParamInfo<ConnectivityCase>& info) { return info.param.name; });

// Every cell of a lattice whose vertex table spans many pages, pages
// starting inside cells: corners a, b on one row, c, d on the next.
TEST_F(GridTest, LargeLatticesGiveEveryCellItsCorners) {
    // This makes 40 * 66 = 2640 cells. As 66 is even, alternating by a running cell number would
    // repeat the same pattern in each row, so surftype 5 is seen to depend on row plus column.
    const int rows = 41;
    const int cols = 67;
    for (const int surftype : {3, 4, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "surftype " << surftype);
        setLattice(surftype, rows, cols);
        const geo::Detail& d = cook();
        int64_t prim = 0;
        for (int64_t row = 0; row + 1 < rows; ++row) {
            for (int64_t col = 0; col + 1 < cols; ++col) {
                const int64_t a = row * cols + col;
                const int64_t b = a + 1;
                const int64_t c = a + cols;
                // The fourth corner, called d in the comment above the test, is e here because d
                // is the cooked geometry.
                const int64_t e = c + 1;
                // Decides the diagonal: reversed cells are split between b and c, the others
                // between a and e. Surftype 5 reverses the cells whose row and column add up to an
                // odd number.
                const bool reversed = surftype == 6 || (surftype == 5 && (row + col) % 2 == 1);
                std::vector<Points> expected;
                if (surftype == 4) {
                    expected = {{a, b, e, c}};
                } else if (reversed) {
                    expected = {{a, b, c}, {b, e, c}};
                } else {
                    expected = {{a, b, e}, {a, e, c}};
                }
                for (const Points& points : expected) {
                    // Stops at the first mismatch, since one misplaced primitive would shift the
                    // comparisons that follow.
                    ASSERT_EQ(primPoints(d, prim), points) << "primitive " << prim;
                    ++prim;
                }
            }
        }
        // Catches surplus primitives after the last cell.
        EXPECT_EQ(prim, d.primitiveCount());
    }
}

TEST_F(GridTest, SingleRowLiesOnTheEdgeOfTheSizeRectangle) {
    // A single row is not centred across its missing direction: z stays at the low edge, -5, while
    // x still spans the full size, -5 to 5, moved by the translation of 1.
    setLattice(4, 1, 3);
    setParm(grid, "t", 0, 1);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.primitiveCount(), 0);
    expectNear(position(d, 0), {-4, 0, -5}, 1e-6);
    expectNear(position(d, 1), {1, 0, -5}, 1e-6);
    expectNear(position(d, 2), {6, 0, -5}, 1e-6);

    // With one point both directions collapse to their low edges, so it lies where point 0 of the
    // longer row did.
    setLattice(4, 1, 1);
    const geo::Detail& one = cook();
    ASSERT_EQ(one.pointCount(), 1);
    expectNear(position(one, 0), {-4, 0, -5}, 1e-6);
}

struct RotationCase {
    math::Vec3<double> degrees;
    math::Vec3<double> point0;
    math::Vec3<double> point9;
    math::Vec3<double> point90;
};

class GridRotationTest : public GridTest, public testing::WithParamInterface<RotationCase> {};

// For 90, 90, 0 the corner (-5, 0, -5) goes to (-5, 5, 0) about x and then to (0, 5, 5) about y,
// as its row expects.
TEST_P(GridRotationTest, RotatesAboutXThenYThenZ) {
    for (int i = 0; i < 3; ++i) {
        setParm(grid, "r", i, GetParam().degrees[i]);
    }
    // The translation is added to the expected points unrotated, so this also checks that it is
    // applied after the rotation; otherwise a turn about z would send it along x.
    setParm(grid, "t", 1, 2);
    const geo::Detail& d = cook();
    const math::Vec3<double> t{0, 2, 0};
    expectNear(position(d, 0), GetParam().point0 + t, 1e-5, "point 0");
    expectNear(position(d, 9), GetParam().point9 + t, 1e-5, "point 9");
    expectNear(position(d, 90), GetParam().point90 + t, 1e-5, "point 90");
}

// The first two rows fix the sense of single turns. The last two combine axes, where the order
// matters: for 0, 90, 90 turning about z before y would put point 0 at (-5, -5, 0), not (0, -5,
// 5).
INSTANTIATE_TEST_SUITE_P(Angles, GridRotationTest,
                         testing::Values(RotationCase{{0, 0, 90}, {0, -5, -5}, {0, 5, -5}, {0, -5, 5}},
                                         RotationCase{{90, 0, 0}, {-5, 5, 0}, {5, 5, 0}, {-5, -5, 0}},
                                         RotationCase{{90, 90, 0}, {0, 5, 5}, {0, 5, -5}, {0, -5, 5}},
                                         RotationCase{{0, 90, 90}, {0, -5, 5}, {0, -5, -5}, {0, 5, 5}}));

TEST_F(GridTest, UnreadParametersLeaveTheOutputAlone) {
    const geo::Detail& d = cook();
    // The signature and data id are copied before the second cook, because d refers to the output
    // that this cook could change.
    const geo::TopologySignature topology = d.topologySignature();
    const int64_t pointId = d.P()->dataId();
    setParm(grid, "orderu", 0, 7);
    setParm(grid, "orderv", 0, 2);
    setParm(grid, "interpu", 0, 0);
    setParm(grid, "interpv", 0, 0);
    cook();
    EXPECT_EQ(d.topologySignature(), topology);
    EXPECT_EQ(d.P()->dataId(), pointId);
    // The second cook did run, so the unchanged ids come from reuse of the output and not from a
    // skipped cook.
    EXPECT_EQ(grid.cookCount(), 2);
}

}  // namespace
}  // namespace zv
