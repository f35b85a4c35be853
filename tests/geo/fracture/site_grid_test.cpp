/*
 * Checks the grid that sorts sites into cells and the neighbour lists drawn from existing edges.
 * The grid tests call buildSiteGrid on flat coordinate triples and compare its cell ranges, boxes
 * and block counts with values worked out here by plain loops. The link tests build a small Detail
 * from point lists, run linkExistingEdges and then tidyNeighbourLists, and compare the lists.
 * Linking comes before tidying because repeated edges may leave repeated neighbours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fracture/site_grid.h"
#include "geo/fracture/site_links.h"

namespace zv::geo::fracture {
namespace {

// Only x varies, so the y and z extents are zero and the grid is expected to keep one cell on
// those axes.
std::vector<double> sitesAlongX(int n, double spacing) {
    std::vector<double> sites;
    for (int i = 0; i < n; ++i) {
        sites.insert(sites.end(), {i * spacing, 3.0, -2.0});
    }
    return sites;
}

TEST(SiteGrid, CountsFollowTheSpread) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> sites;
        double length;
        int32_t counts[3];
        double cellSizeX;
    };
    // The first two cases aim at two sites a cell on average: 10 sites ask for 5 cells, 1000 sites
    // for 500. After the clamp the cell size is the extent over the clamped count, 1000 / 256, and
    // no longer h.
    const Case cases[] = {
        // Over 1000 units: h = 1000 / 5 = 200.
        {"10 sites", sitesAlongX(10, 1000.0 / 9), 1000, {5, 1, 1}, 200},
        // h = 2 asks for 500 cells, clamped to 256.
        {"1000 sites", sitesAlongX(1000, 1000.0 / 999), 1000, {256, 1, 1}, 1000.0 / 256},
        {"coincident", {1, 1, 1, 1, 1, 1}, 1, {1, 1, 1}, 0},
        // An infinite extent leaves one cell on every axis.
        {"an infinite site", {0, 0, 0, 1, 0, 0, kInf, 0, 0}, 1, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteGrid grid;
        const int64_t n = static_cast<int64_t>(c.sites.size() / 3);
        buildSiteGrid(c.sites.data(), n, c.length, grid);
        EXPECT_EQ(grid.counts[0], c.counts[0]);
        EXPECT_EQ(grid.counts[1], c.counts[1]);
        EXPECT_EQ(grid.counts[2], c.counts[2]);
        EXPECT_NEAR(grid.cellSize[0], c.cellSizeX, 1e-9);
        // The y extent is zero in all the cases, so its single cell has size 0; code that divides
        // by the cell size has to allow for that.
        EXPECT_EQ(grid.cellSize[1], 0);
        EXPECT_EQ(grid.largestCount, c.counts[0]);
        const int64_t cells = int64_t{grid.counts[0]} * grid.counts[1] * grid.counts[2];
        // One entry more than there are cells, so the sites of a cell run from its own start up to
        // the next cell's start, the last cell included. The loops below index by this size, hence
        // the ASSERT.
        ASSERT_EQ(grid.cellStarts.size(), static_cast<size_t>(cells + 1));
        EXPECT_EQ(grid.cellStarts.front(), 0);
        EXPECT_EQ(grid.cellStarts.back(), n);
        // Every site once, ascending within its cell.
        std::vector<int> seen(static_cast<size_t>(n), 0);
        for (int64_t cell = 0; cell < cells; ++cell) {
            for (int32_t i = grid.cellStarts[static_cast<size_t>(cell)];
                 i < grid.cellStarts[static_cast<size_t>(cell + 1)]; ++i) {
                ++seen[static_cast<size_t>(grid.siteIndices[static_cast<size_t>(i)])];
                // The first site of a cell has no predecessor there; comparing it with the
                // previous cell's last site would demand an order the grid doesn't promise.
                if (i > grid.cellStarts[static_cast<size_t>(cell)]) {
                    EXPECT_LT(grid.siteIndices[static_cast<size_t>(i - 1)],
                              grid.siteIndices[static_cast<size_t>(i)]);
                }
            }
        }
        EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(n), 1));
    }
}

// Each cell's and block's box over the coordinates of its sites that are
// numbers, and each block's count, against the cells the sites fall in.
TEST(SiteGrid, BlocksHoldTheBoxesAndCountsOfTheirSites) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> sites;
    for (int i = 0; i < 900; ++i) {
        sites.insert(sites.end(), {3 * u(rng), 2 * u(rng), u(rng)});
    }
    // One site lacks only x, the other has no number at all. Both still count towards their
    // block's sites, but a NaN must not reach a box.
    sites.insert(sites.end(), {kNan, 0.5, 0.5, kNan, kNan, kNan});
    const int64_t n = static_cast<int64_t>(sites.size() / 3);
    SiteGrid grid;
    buildSiteGrid(sites.data(), n, 4, grid);
    const int32_t* counts = grid.counts;
    for (int k = 0; k < 3; ++k) {
        // Rounds up, so a partial block at the end of an axis counts as one. The block vectors
        // below are sized from these counts.
        ASSERT_EQ(grid.blockCounts[k], (counts[k] + kBlockCells - 1) / kBlockCells);
    }
    // Some axis ends in a partial block.
    EXPECT_TRUE(counts[0] % kBlockCells != 0 || counts[1] % kBlockCells != 0 || counts[2] % kBlockCells != 0);
    const int64_t cells = int64_t{counts[0]} * counts[1] * counts[2];
    const int64_t blocks = int64_t{grid.blockCounts[0]} * grid.blockCounts[1] * grid.blockCounts[2];
    std::vector<double> cellBoxes;
    std::vector<double> blockBoxes;
    // The first entries go to the cells, the rest to the blocks. Lows start at +infinity and highs
    // at -infinity, so the first number replaces both, and a cell without sites is expected to
    // keep this inverted box.
    for (int64_t b = 0; b < cells + blocks; ++b) {
        auto& boxes = b < cells ? cellBoxes : blockBoxes;
        boxes.insert(boxes.end(), {kInf, kInf, kInf, -kInf, -kInf, -kInf});
    }
    std::vector<int32_t> blockSites(static_cast<size_t>(blocks), 0);
    for (int64_t s = 0; s < n; ++s) {
        int32_t at[3];
        for (int k = 0; k < 3; ++k) {
            // NaN coordinates pass through here too, so the result must be a valid cell number
            // even for them: it indexes the vectors below.
            at[k] = gridCoordinate(grid, k, sites[static_cast<size_t>(3 * s + k)]);
        }
        // Cells are numbered with x fastest, then y, then z. With counts {4, 3, 2}, the cell {1,
        // 2, 1} is (1 * 3 + 2) * 4 + 1 = 21. Blocks follow the same order after dividing by
        // kBlockCells.
        const int64_t cell = (int64_t{at[2]} * counts[1] + at[1]) * counts[0] + at[0];
        const int64_t block =
            (int64_t{at[2] / kBlockCells} * grid.blockCounts[1] + at[1] / kBlockCells) * grid.blockCounts[0] +
            at[0] / kBlockCells;
        ++blockSites[static_cast<size_t>(block)];
        for (double* box :
             {&cellBoxes[static_cast<size_t>(6 * cell)], &blockBoxes[static_cast<size_t>(6 * block)]}) {
            for (int k = 0; k < 3; ++k) {
                const double x = sites[static_cast<size_t>(3 * s + k)];
                if (!std::isnan(x)) {
                    box[k] = std::min(box[k], x);
                    box[k + 3] = std::max(box[k + 3], x);
                }
            }
        }
    }
    // Exact equality holds because box sides are copies of site coordinates, with no arithmetic
    // that could round.
    EXPECT_EQ(std::vector<double>(grid.cellBoxes.begin(), grid.cellBoxes.end()), cellBoxes);
    EXPECT_EQ(std::vector<double>(grid.blockBoxes.begin(), grid.blockBoxes.end()), blockBoxes);
    EXPECT_EQ(std::vector<int32_t>(grid.blockSiteCounts.begin(), grid.blockSiteCounts.end()), blockSites);
}

TEST(SiteGrid, TheLastSiteFallsInTheLastCell) {
    SiteGrid grid;
    const std::vector<double> sites = sitesAlongX(10, 1000.0 / 9);
    buildSiteGrid(sites.data(), 10, 1000, grid);
    // Cells are 200 wide, so the last one covers 800 to 1000 and holds the sites at 888.9 and
    // 1000. The latter gives 1000 / 200 = 5, one past the last cell, unless it is clamped.
    EXPECT_EQ(grid.cellStarts[5] - grid.cellStarts[4], 2);
    EXPECT_EQ(grid.siteIndices.back(), 9);
}

// Points and primitives, each a point list and a closed flag.
void fill(Detail& d, const std::vector<double>& sites,
          const std::vector<std::pair<std::vector<int32_t>, bool>>& prims) {
    const int64_t n = static_cast<int64_t>(sites.size() / 3);
    // Just the point count and the topology go into the Detail. The coordinates stay outside and
    // reach linkExistingEdges as a separate argument.
    d.setPointCount(n);
    int64_t vertices = 0;
    for (const auto& p : prims) {
        vertices += static_cast<int64_t>(p.first.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t p = 0; p < prims.size(); ++p) {
        // v is the primitive's first vertex here; the inner loop then moves it on, so primitives
        // take consecutive vertex ranges.
        d.setPrimitive(static_cast<int64_t>(p), v, static_cast<int32_t>(prims[p].first.size()),
                       prims[p].second);
        for (int32_t q : prims[p].first) {
            d.setVertexPoint(v++, q);
        }
    }
}

TEST(SiteLinks, FromTheEdgesOfTheSiteGeometry) {
    using Lists = std::vector<std::vector<int32_t>>;
    struct Case {
        const char* what;
        std::vector<double> sites;
        std::vector<std::pair<std::vector<int32_t>, bool>> prims;
        Lists expected;
    };
    const std::vector<double> three = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // In the coincident case points 0 and 1 share a place, so the edge between them has no length
    // and makes no link, while both still link to point 2. The repeated edge runs once in each
    // direction and must leave one entry a side.
    const Case cases[] = {
        {"triangle", three, {{{0, 1, 2}, true}}, {{1, 2}, {0, 2}, {0, 1}}},
        {"two-point polyline", three, {{{0, 1}, false}}, {{1}, {0}, {}}},
        {"coincident points", {0, 0, 0, 0, 0, 0, 1, 0, 0}, {{{0, 1, 2}, true}}, {{2}, {2}, {0, 1}}},
        {"repeated edge", three, {{{0, 1}, false}, {{1, 0}, false}}, {{1}, {0}, {}}},
        {"single vertex", three, {{{2}, true}}, {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail d(&strings);
        fill(d, c.sites, c.prims);
        NeighbourLists lists(c.expected.size());
        linkExistingEdges(d, c.sites.data(), lists);
        tidyNeighbourLists(lists);
        Lists got;
        for (const auto& l : lists) {
            got.emplace_back(l.begin(), l.end());
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SiteLinks, TidyingSortsEveryListAndDropsRepeats) {
    NeighbourLists lists(500);
    std::vector<std::set<int32_t>> expected(lists.size());
    for (size_t i = 0; i < lists.size(); ++i) {
        for (size_t k = 0; k < i % 23; ++k) {
            // The factors leave remainders 6 and 15 modulo 41, so list 3 receives 18, 33, 7, each
            // twice, and must end as 7, 18, 33. As 41 is prime and k stays below 22, repeats come
            // just from the doubled push. Lists whose index divides by 23 stay empty.
            const auto j = static_cast<int32_t>((i * 7919 + k * 104729) % 41);
            lists[i].push_back(j);
            lists[i].push_back(j);
            expected[i].insert(j);
        }
    }
    tidyNeighbourLists(lists);
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(std::vector<int32_t>(lists[i].begin(), lists[i].end()),
                  std::vector<int32_t>(expected[i].begin(), expected[i].end()))
            << i;
    }
}

}  // namespace
}  // namespace zv::geo::fracture
