/*
 * Checks that building cell pieces from a part keeps to the limits on points, vertices and
 * primitives, and answers a stop request. The fixture holds the part, the flat list of sites,
 * their neighbour lists and the output cells, so a test sets geometry and sites first and then
 * calls run, which prepares the part afresh and builds. The cells of one run stay in the fixture
 * until the next, which lets a test see that a refused run empties them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/cell_phase.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

// Above the largest total asked for here: 5 cells of 40000 points make 200000, against 1048576.
constexpr int64_t kAmple = 1 << 20;

class CellPhase : public testing::Test {
protected:
    // Sites along x at 0.5, 1.5, ..., each neighbouring every other.
    void useSites(int count) {
        sites.clear();
        // Without this clear, resize would keep the old lists, and a second call with five sites
        // would leave eight neighbours in each instead of four.
        neighbours.clear();
        neighbours.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            sites.insert(sites.end(), {0.5 + i, 0.5, 0.5});
            for (int j = 0; j < count; ++j) {
                if (j != i) {
                    neighbours[static_cast<size_t>(i)].push_back(j);
                }
            }
        }
    }

    bool run(const OutputLimits& limits, const CookStop& stop = {}) {
        prepareInput(part, arrays);
        const CellInputs in = makeCellInputs(part, arrays, measureFracture(part), sites.data(), 0, true);
        return buildCellPieces(neighbours, in, limits, cells, stop);
    }

    // A polyline of n points along x over [0, length].
    void usePolyline(int n, double length) {
        std::vector<std::array<double, 3>> points;
        test::Primitive line{{}, false};
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the last point at the full length, so n must be at least 2.
            points.push_back({length * i / (n - 1), 0.5, 0.5});
            line.points.push_back(i);
        }
        test::setGeometry(part, points, {line});
    }

    // Declared before part, which holds a pointer to it, so that it is destroyed after part.
    StringsTable strings;
    Detail part{&strings};
    TrackedVector<double> sites;
    TrackedVector<TrackedVector<int32_t>> neighbours;
    PreparedInput arrays;
    TrackedVector<CellPiece> cells;
};

TEST_F(CellPhase, WholePrimitivesAreCountedBeforeAnyCut) {
    // Every one of five cells takes the 50-point polyline whole.
    usePolyline(50, 5);
    useSites(5);
    struct Case {
        const char* what;
        OutputLimits limits;
        bool fits;
    };
    // Five cells of 50 points make 250, so a limit of 250 fits and 249 does not; five copies of
    // the one primitive exceed 4. The ample case runs first, so the refusal after it finds filled
    // cells to empty.
    const Case cases[] = {{"ample", {kAmple, kAmple, kAmple}, true},
                          {"points", {249, kAmple, kAmple}, false},
                          {"exactly the points", {250, kAmple, kAmple}, true},
                          {"vertices", {kAmple, 249, kAmple}, false},
                          {"primitives", {kAmple, kAmple, 4}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.limits), c.fits);
        if (c.fits) {
            ASSERT_EQ(cells.size(), 5u);
            for (const CellPiece& piece : cells) {
                EXPECT_EQ(piece.points.size(), 50u);
            }
        } else {
            EXPECT_TRUE(cells.empty());
            // An empty vector can still hold its storage; zero capacity shows that it was given
            // back.
            EXPECT_EQ(cells.capacity(), 0u);
        }
    }
}

// Each thread looks at the stop by the work of its sites: the vertices of
// the primitives taken whole, and of the piece at every plane; a stop that
// never comes changes nothing.
TEST_F(CellPhase, ARequestedStopEndsTheCountAndTheCut) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "taken whole" : "cut");
        usePolyline(40000, whole ? 5 : 2.5);
        useSites(5);
        const zv::test::StopAfterPolls asked(0);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { run({kAmple, kAmple, kAmple}, asked.stop()); }));
        ASSERT_TRUE(run({kAmple, kAmple, kAmple}));
        TrackedVector<size_t> plain;
        for (const CellPiece& piece : cells) {
            plain.push_back(piece.points.size());
        }
        const zv::test::StopAfterPolls never(1 << 30);
        ASSERT_TRUE(run({kAmple, kAmple, kAmple}, never.stop()));
        TrackedVector<size_t> looked;
        for (const CellPiece& piece : cells) {
            looked.push_back(piece.points.size());
        }
        EXPECT_EQ(looked, plain);
        // Keeps the comparison from passing on nearly empty pieces. With length 2.5, about 16000
        // of the 40000 points lie below x = 1, halfway between the first two sites.
        EXPECT_GT(plain[0], 1000u);
    }
}

TEST_F(CellPhase, CutPiecesAddToRunningTotals) {
    // Two halves of a cube: six faces each.
    test::setUnitCube(part);
    sites.clear();
    sites.insert(sites.end(), {0.25, 0.5, 0.5, 0.75, 0.5, 0.5});
    neighbours.assign(2, {});
    neighbours[0].push_back(1);
    neighbours[1].push_back(0);
    // Twelve faces just fit. With 11, neither half exceeds the limit alone, so only the sum over
    // both cells can refuse.
    EXPECT_TRUE(run({kAmple, kAmple, 12}));
    EXPECT_EQ(cells.size(), 2u);
    EXPECT_FALSE(run({kAmple, kAmple, 11}));
    EXPECT_TRUE(cells.empty());
}

}  // namespace
}  // namespace zv::geo::fracture
