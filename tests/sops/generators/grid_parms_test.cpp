/*
 * Checks how the Grid node turns its parameters into a shape, by comparing its output with a grid
 * that buildGrid makes directly from the expected values. Out-of-range, non-finite, missing and
 * mistyped parameters must all end in a usable shape. Counts that stay too large after limiting
 * must fail the cook and leave the previous output as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "nodes/node_cook.h"
#include "sops/generators/grid.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;

class GridParmsTest : public testing::Test {
protected:
    // Cooks the grid and expects exactly the grid of that shape.
    void expectCooksAs(const geo::generators::GridShape& shape) {
        grid.cook();
        geo::Detail expected(&strings);
        // The shape goes straight to the builder, so a difference points to the node's reading of
        // its parameters and not to the lattice code, which both sides share.
        geo::generators::buildGrid(expected, shape, nullptr);
        sop_test::expectSameGeometry(*grid.outputGeo(0), expected, 0);
    }
    static geo::generators::GridShape shape(int32_t surftype, int32_t rows, int32_t cols, float sizeX,
                                            float sizeY) {
        // Fields not set below, such as t and orient, keep the values a new GridShape starts with.
        geo::generators::GridShape p;
        p.surftype = surftype;
        p.rows = rows;
        p.cols = cols;
        p.size[0] = sizeX;
        p.size[1] = sizeY;
        return p;
    }

    StringsTable strings;
    // Takes the address of strings, which therefore has to be declared before it.
    Grid grid{7, TrackedString("grid1"), &strings, 0};
};

TEST_F(GridParmsTest, ReadsClampAndLimitTheValues) {
    setParm(grid, "surftype", 0, 9);
    setParm(grid, "rows", 0, -4);
    setParm(grid, "cols", 0, 1);
    setParm(grid, "size", 0, -3);
    setParm(grid, "size", 1, 0);
    setParm(grid, "t", 2, 1.5);
    // Surftype 9 comes down to 6, rows -4 goes up to 1, and sizes -3 and 0 both become 0.0001. The
    // translation is not limited.
    geo::generators::GridShape p = shape(6, 1, 1, 0.0001f, 0.0001f);
    p.t[2] = 1.5f;
    expectCooksAs(p);
    // A single point has no cells, so ten rows and columns are needed for surftype 6 to show in
    // the primitives.
    setParm(grid, "rows", 0, 10);
    setParm(grid, "cols", 0, 10);
    p.rows = p.cols = 10;
    expectCooksAs(p);

    // Stored values that bypass the range checks (a loaded file, say).
    grid.findParm("surftype")->values[0] = -1;
    grid.findParm("orient")->values[0] = 7;
    grid.findParm("size")->values[0] = std::numeric_limits<double>::quiet_NaN();
    // Surftype -1 becomes 0 and orient 7 becomes 2. The NaN size reads as the minimum, so p.size
    // stays at 0.0001.
    p.surftype = 0;
    p.orient = 2;
    expectCooksAs(p);
    // Rows saturate at the 32-bit maximum, which with these columns is too many.
    grid.findParm("rows")->values[0] = 1e300;
    // 2147483647 rows by 200000 columns is about 4.3e14 points, a product that needs 64 bits.
    grid.findParm("cols")->values[0] = 200000;
    EXPECT_EQ(cookFailure(grid), "Too many points.");
}

TEST_F(GridParmsTest, MissingOrMistypedParametersReadAsDefaults) {
    params::Parm* rows = grid.findParm("rows");
    // The lookup by name now finds nothing. Rows then read as 1 and both sizes as 0.0001, the low
    // ends of their ranges, not the 10 rows and size 10 of a new node.
    rows->name = "renamed";
    grid.findParm("size")->type = 0;
    grid.findParm("surftype")->type = 1;
    expectCooksAs(shape(0, 1, 10, 0.0001f, 0.0001f));
}

TEST_F(GridParmsTest, HugeCountsFailTheCookAndKeepTheOutput) {
    grid.cook();
    const int64_t pointDataId = grid.outputGeo(0)->P()->dataId();
    setParm(grid, "rows", 0, 1e300);
    setParm(grid, "cols", 0, 1e300);
    EXPECT_EQ(cookFailure(grid), "Too many points.");
    EXPECT_EQ(grid.outputGeo(0)->pointCount(), 100);
    // An unchanged data id shows that the positions were not even rewritten, which the point count
    // alone could not tell. The failed cook is not counted either.
    EXPECT_EQ(grid.outputGeo(0)->P()->dataId(), pointDataId);
    EXPECT_EQ(grid.cookCount(), 1);

    setParm(grid, "rows", 0, 4);
    setParm(grid, "cols", 0, 5);
    grid.cook();
    EXPECT_EQ(grid.outputGeo(0)->pointCount(), 20);
    // The node recovers after the failure: 4 rows by 5 columns give 3 * 4 = 12 quadrilaterals.
    EXPECT_EQ(grid.outputGeo(0)->primitiveCount(), 12);
}

}  // namespace
}  // namespace zv
