/*
 * Checks that a Grid node cooked again after a change gives the same geometry as a fresh cook, and
 * that narrow changes rewrite only the data they affect. The parameter tests cook, record the
 * written ids, edit, cook again and compare the ids before handing the result to expectLikeFresh.
 * Other tests replace or alter the output itself between cooks, so no parameter change points to
 * the stale data. Several tests hold the Detail reference from their first cook across later ones,
 * so they need the node to keep its output container.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/strings_table.h"
#include "sops/generators/grid.h"
#include "sops/lattice_rebuild_checks.h"

namespace zv {
namespace {

using lattice_test::position;
using lattice_test::setParm;
using Ids = lattice_test::WrittenIds;

class GridRebuildTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        grid.cook();
        return *grid.outputGeo(0);
    }

    void expectLikeFresh(const std::string& step) {
        SCOPED_TRACE(step);
        lattice_test::expectLikeFreshCook(grid, strings, 1e-5);
    }

    // Must stay above grid, whose initialiser takes its address. Members are destroyed in reverse
    // order, so the table also outlives the node.
    StringsTable strings;
    Grid grid{7, TrackedString("grid1"), &strings, 0};
};

TEST_F(GridRebuildTest, CentreAloneTranslatesInPlace) {
    const geo::Detail& d = cook();
    const Ids before = Ids::of(d);
    setParm(grid, "t", 0, 1.5);
    setParm(grid, "t", 2, -2);
    cook();
    const Ids after = Ids::of(d);
    EXPECT_EQ(after.topology, before.topology);
    EXPECT_NE(after.points, before.points);
    // Point 0 starts at {-5, 0, -5}, so a centre of {1.5, 0, -2} puts it at {-3.5, 0, -7}.
    lattice_test::expectNear(position(d, 0), {-3.5, 0, -7}, 1e-6);
    expectLikeFresh("translated");
}

TEST_F(GridRebuildTest, CentreBackFromNotFiniteIsRebuilt) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // Written straight into the parameter's values, not through setNumeric. Once the centre
        // has been NaN or infinite, the difference to the next centre is not finite either, so the
        // old positions cannot be shifted back and have to be computed again.
        grid.findParm("t")->values[1] = bad;
        cook();
        setParm(grid, "t", 1, 0.5);
        cook();
        lattice_test::expectNear(position(*grid.outputGeo(0), 0), {-5, 0.5, -5}, 1e-6);
        expectLikeFresh("finite again");
    }
}

TEST_F(GridRebuildTest, ConnectivityAloneRebuildsOnlyThePrimitives) {
    const geo::Detail& d = cook();
    const Ids before = Ids::of(d);
    setParm(grid, "surftype", 0, 3);
    cook();
    const Ids after = Ids::of(d);
    EXPECT_EQ(after.points, before.points);
    EXPECT_NE(after.topology[0], before.topology[0]);
    // The default grid has 10 by 10 points and so 81 quads, each split into two triangles.
    EXPECT_EQ(d.primitiveCount(), 162);
    expectLikeFresh("triangles");
}

TEST_F(GridRebuildTest, ShapeAloneRebuildsOnlyThePositions) {
    const geo::Detail& d = cook();
    for (const char* name : {"size", "r"}) {
        // The edits add up, since r changes on a grid whose size has already changed. The ids are
        // therefore taken anew in each round.
        const Ids before = Ids::of(d);
        setParm(grid, name, 0, 3);
        cook();
        const Ids after = Ids::of(d);
        EXPECT_EQ(after.topology, before.topology) << name;
        EXPECT_NE(after.points, before.points) << name;
        expectLikeFresh(name);
    }
    const Ids before = Ids::of(d);
    setParm(grid, "orient", 0, 0);
    cook();
    EXPECT_EQ(Ids::of(d).topology, before.topology);
    expectLikeFresh("orient");
}

TEST_F(GridRebuildTest, SwappedRowsAndColumnsRebuildEverything) {
    // Both 3 by 5 and 5 by 3 give 15 points and 8 cells, so comparing counts alone would not
    // reveal that the connectivity is out of date. The centre moves as well, which must not lead
    // to a mere translation.
    setParm(grid, "rows", 0, 3);
    setParm(grid, "cols", 0, 5);
    setParm(grid, "t", 1, 4);
    const geo::Detail& d = cook();
    const Ids before = Ids::of(d);
    setParm(grid, "rows", 0, 5);
    setParm(grid, "cols", 0, 3);
    setParm(grid, "t", 1, 6);
    cook();
    const Ids after = Ids::of(d);
    EXPECT_EQ(d.pointCount(), 15);
    EXPECT_NE(after.points, before.points);
    EXPECT_NE(after.topology[0], before.topology[0]);
    lattice_test::expectNear(position(d, 14), {5, 6, 5}, 1e-6);
    expectLikeFresh("swapped");
}

TEST_F(GridRebuildTest, AnySequenceOfChangesMatchesAFreshCook) {
    lattice_test::Picks next(99);
    cook();
    lattice_test::runRandomEdits(
        next, 300,
        [&] {
            switch (next(8)) {
                case 0:
                    setParm(grid, "surftype", 0, next(7));
                    break;
                case 1:
                    setParm(grid, "orient", 0, next(3));
                    break;
                case 2:
                    setParm(grid, "size", next(2), 0.5 + next(40) * 0.25);
                    break;
                case 3:
                // Two labels lead here, which makes a moved centre more frequent in the mix than
                // the other kinds of change.
                case 4:
                    setParm(grid, "t", next(3), next(200) * 0.1 - 10.0);
                    break;
                case 5:
                    setParm(grid, "r", next(3), next(72) * 5.0);
                    break;
                case 6:
                    setParm(grid, "rows", 0, 1 + next(6));
                    break;
                default:
                    setParm(grid, "cols", 0, 1 + next(6));
                    break;
            }
        },
        [&](int step) {
            cook();
            expectLikeFresh("step " + std::to_string(step));
        });
}

TEST_F(GridRebuildTest, ReplacedOutputIsBuiltAfresh) {
    cook();
    grid.output() = std::make_shared<geo::Detail>(&strings);
    cook();
    EXPECT_EQ(grid.outputGeo(0)->pointCount(), 100);
    expectLikeFresh("new container");

    grid.output().reset();
    cook();
    ASSERT_NE(grid.outputGeo(0), nullptr);
    expectLikeFresh("no container");
}

TEST_F(GridRebuildTest, ChangedOutputContentsAreBuiltAfresh) {
    geo::Detail& d = const_cast<geo::Detail&>(cook());
    d.clear();
    cook();
    expectLikeFresh("cleared");

    // Changes one coordinate and no count, so the node has to notice the write itself.
    std::get<geo::PageAttribute<float>>(d.P()->values).set(5, 1, 42.0f);
    cook();
    expectLikeFresh("moved point");

    d.setPointCount(3);
    cook();
    expectLikeFresh("fewer points");
}

TEST_F(GridRebuildTest, SetGeometryLeavesNoStaleGrid) {
    cook();
    auto curves = std::make_shared<geo::Detail>(&strings);
    // These are the counts of the default grid: 100 points, and 81 primitives of 4 vertices, 324
    // in all. Counts cannot tell the curves from the grid when the node goes back to its own
    // output.
    curves->setPointCount(100);
    curves->setVertexAndPrimitiveCounts(324, 81);
    const double knots[] = {0, 0, 1, 1};
    for (int64_t prim = 0; prim < 81; ++prim) {
        curves->setCurvePrimitive(prim, 1, 4 * prim, 4, false, 2, knots, 4);
    }
    grid.setGeometry() = curves;
    grid.setUseSetGeometry(true);
    grid.cookFromSetGeometry();
    ASSERT_TRUE(grid.outputGeo(0)->hasCurveData());

    grid.setUseSetGeometry(false);
    cook();
    EXPECT_EQ(grid.outputGeo(0)->primitiveKind(0), 0);
    expectLikeFresh("after set geometry");
}

}  // namespace
}  // namespace zv
