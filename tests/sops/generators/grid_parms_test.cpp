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

struct GridDeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    bool hasRange;
    double min, max;
    int32_t minStrict, maxStrict;
    const char* disableWhen;
};

const GridDeclaredParm kGridParms[] = {
    {"surftype", "Connectivity", 4, {4}, false, 0, 0, 0, 0, "{ type == points }"},
    {"orient", "Orientation", 4, {2}, false, 0, 0, 0, 0, ""},
    {"size", "Size", 1, {10, 10}, true, 0.0001, 100, 1, 0, ""},
    {"t", "Center", 1, {0, 0, 0}, false, 0, 0, 0, 0, ""},
    {"r", "Rotate", 1, {0, 0, 0}, false, 0, 0, 0, 0, ""},
    {"rows", "Rows", 0, {10}, true, 1, 100, 1, 0, ""},
    {"cols", "Columns", 0, {10}, true, 1, 100, 1, 0, ""},
    {"orderu", "U Order", 0, {4}, true, 2, 11, 1, 1, "{ type != nurbs type != bezier }"},
    {"orderv", "V Order", 0, {4}, true, 2, 11, 1, 1, "{ type != nurbs type != bezier }"},
    {"interpu", "End-point interpolate in U", 3, {1}, false, 0, 0, 0, 0, "{ type != nurbs }"},
    {"interpv", "End-point interpolate in V", 3, {1}, false, 0, 0, 0, 0, "{ type != nurbs }"},
};

class GridParmsTest : public testing::Test {
protected:
    // Cooks the grid and expects exactly the grid of that shape.
    void expectCooksAs(const geo::GridShape& shape) {
        grid.cook();
        geo::Detail expected(&strings);
        geo::buildGrid(expected, shape, nullptr);
        sop_test::expectSameGeometry(*grid.outputGeo(0), expected, 0);
    }
    static geo::GridShape shape(int32_t surftype, int32_t rows, int32_t cols, float sizeX, float sizeY) {
        geo::GridShape p;
        p.surftype = surftype;
        p.rows = rows;
        p.cols = cols;
        p.size[0] = sizeX;
        p.size[1] = sizeY;
        return p;
    }

    StringsTable strings;
    Grid grid{7, TrackedString("grid1"), &strings, 0};
};

TEST_F(GridParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = grid.parms();
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(kGridParms)));
    for (int32_t i = 0; i < list.count(); ++i) {
        const GridDeclaredParm& e = kGridParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        EXPECT_EQ(t->hasRange, e.hasRange) << e.name;
        if (e.hasRange) {
            EXPECT_EQ(t->min, e.min) << e.name;
            EXPECT_EQ(t->max, e.max) << e.name;
            EXPECT_EQ(t->minStrict, e.minStrict) << e.name;
            EXPECT_EQ(t->maxStrict, e.maxStrict) << e.name;
        }
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
    }
    EXPECT_EQ(grid.inputCount(), 0);
    EXPECT_EQ(grid.outputCount(), 1);
}

TEST_F(GridParmsTest, MenusCarryTheLatticeItems) {
    const params::Template* surftype = grid.parms().templateAt(0);
    const char* tokens[] = {"rows", "cols", "rowcol", "triangles", "quads", "alttriangles", "revtriangles"};
    const char* labels[] = {"Rows",
                            "Columns",
                            "Rows and Columns",
                            "Triangles",
                            "Quadrilaterals",
                            "Alternating Triangles",
                            "Reverse Triangles"};
    ASSERT_EQ(surftype->menu.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(surftype->menu[i].value, i);
        EXPECT_EQ(surftype->menu[i].token, tokens[i]);
        EXPECT_EQ(surftype->menu[i].label, labels[i]);
    }
    const params::Template* orient = grid.parms().templateAt(1);
    ASSERT_EQ(orient->menu.size(), 3u);
    EXPECT_EQ(orient->menu[0].token, "xy");
    EXPECT_EQ(orient->menu[1].label, "YZ Plane");
    EXPECT_EQ(orient->menu[2].token, "zx");
    EXPECT_EQ(orient->menu[2].value, 2);
}

TEST_F(GridParmsTest, ReadsClampAndLimitTheValues) {
    setParm(grid, "surftype", 0, 9);
    setParm(grid, "rows", 0, -4);
    setParm(grid, "cols", 0, 1);
    setParm(grid, "size", 0, -3);
    setParm(grid, "size", 1, 0);
    setParm(grid, "t", 2, 1.5);
    geo::GridShape p = shape(6, 1, 1, 0.0001f, 0.0001f);
    p.t[2] = 1.5f;
    expectCooksAs(p);
    setParm(grid, "rows", 0, 10);
    setParm(grid, "cols", 0, 10);
    p.rows = p.cols = 10;
    expectCooksAs(p);

    // Stored values that bypass the range checks (a loaded file, say).
    grid.findParm("surftype")->values[0] = -1;
    grid.findParm("orient")->values[0] = 7;
    grid.findParm("size")->values[0] = std::numeric_limits<double>::quiet_NaN();
    p.surftype = 0;
    p.orient = 2;
    expectCooksAs(p);
    // Rows saturate at the 32-bit maximum, which with these columns is too many.
    grid.findParm("rows")->values[0] = 1e300;
    grid.findParm("cols")->values[0] = 200000;
    EXPECT_EQ(cookFailure(grid), "Too many points.");
}

TEST_F(GridParmsTest, MissingOrMistypedParametersReadAsDefaults) {
    params::Parm* rows = grid.findParm("rows");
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
    EXPECT_EQ(grid.outputGeo(0)->P()->dataId(), pointDataId);
    EXPECT_EQ(grid.cookCount(), 1);

    setParm(grid, "rows", 0, 4);
    setParm(grid, "cols", 0, 5);
    grid.cook();
    EXPECT_EQ(grid.outputGeo(0)->pointCount(), 20);
    EXPECT_EQ(grid.outputGeo(0)->primitiveCount(), 12);
}

}  // namespace
}  // namespace zv
