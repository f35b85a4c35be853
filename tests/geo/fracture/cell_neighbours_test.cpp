/*
 * Checks the search that finds, for each site, the sites whose cells share a face with its own.
 * Two slower searches written here serve as references: bruteForce clips each cell by the bisector
 * of every other site and is compared after tidying, while shellWalk goes through the grid without
 * the search's shortcuts and is compared in raw order. The remaining tests cover small sets with
 * known answers, sites that are not finite, boxes that cannot be used, stop requests and the
 * padding of the box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "geo/fracture/cell_neighbours.h"
#include "geo/fracture/convex_cell.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/principal_axes.h"
#include "geo/fracture/site_grid.h"
#include "geo/fracture/site_links.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

using Lists = std::vector<std::vector<int32_t>>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Boxes hold the minimum x, y, z first and then the maximum.
constexpr double kUnitBox[6] = {0, 0, 0, 1, 1, 1};

// The diagonal of the box, the scale from which the tolerances and the padding are taken.
double boxLength(const double box[6]) {
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
        d2 += (box[k + 3] - box[k]) * (box[k + 3] - box[k]);
    }
    return std::sqrt(d2);
}

// Goes through the whole phase, from loose coordinates to tidied lists. Sites come as x, y, z
// triples, so the site count is a third of the vector's size.
Lists searched(const std::vector<double>& sites, const double box[6]) {
    CookBuffers buffers;
    buffers.workSites.assign(sites.begin(), sites.end());
    // One list per site has to be in place before the phase runs, since its results are read from
    // there by site index.
    buffers.neighbours.resize(sites.size() / 3);
    runNeighbourPhase(buffers, box, boxLength(box));
    // bruteForce ends with the same call, so the two results can be compared list by list.
    tidyNeighbourLists(buffers.neighbours);
    Lists lists;
    for (const auto& l : buffers.neighbours) {
        lists.emplace_back(l.begin(), l.end());
    }
    return lists;
}

// Each site's cell in the padded box cut by the bisector of every other
// site, in site order.
Lists bruteForce(const std::vector<double>& sites, const double box[6]) {
    const double length = boxLength(box);
    double padded[6];
    padFractureBox(box, length, padded);
    const size_t n = sites.size() / 3;
    NeighbourLists lists(n);
    ConvexCell cell;
    for (size_t i = 0; i < n; ++i) {
        const double* p = &sites[3 * i];
        cell.initBox(padded);
        for (size_t j = 0; j < n; ++j) {
            const double* q = &sites[3 * j];
            const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // Skips the site itself and sites closer than 1e-12 of the length, for which no
            // direction can be relied on. Written as a negated comparison, it skips a NaN distance
            // too.
            if (j == i || !(d2 > length * length * 1e-24)) {
                continue;
            }
            const double l = std::sqrt(d2);
            // The unit normal points from the site to the other one, and the offset is the
            // normal's dot product with the midpoint. For sites at x = 0.2 and x = 0.8 that gives
            // normal (1, 0, 0) and offset 0.5.
            CutPlane plane{{d[0] / l, d[1] / l, d[2] / l}, 0, static_cast<int32_t>(j)};
            for (int k = 0; k < 3; ++k) {
                plane.offset += plane.normal[k] * 0.5 * (p[k] + q[k]);
            }
            cell.clip(plane, length * 1e-9);
        }
        for (const CellFace& f : cell.faces()) {
            // Faces left over from the box carry a negative neighbour. A site whose plane was
            // later cut away entirely has no face here and so is not listed.
            if (f.neighbour >= 0) {
                lists[i].push_back(f.neighbour);
            }
        }
    }
    tidyNeighbourLists(lists);
    Lists out;
    for (const auto& l : lists) {
        out.emplace_back(l.begin(), l.end());
    }
    return out;
}

// A shared face belongs to both cells, so if i lists j, then j has to list i.
void expectSymmetric(const Lists& lists) {
    for (size_t i = 0; i < lists.size(); ++i) {
        for (int32_t j : lists[i]) {
            const auto& back = lists[static_cast<size_t>(j)];
            EXPECT_NE(std::find(back.begin(), back.end(), static_cast<int32_t>(i)), back.end())
                << i << " lists " << j << " but not the other way";
        }
    }
}

std::vector<double> randomSites(int n, unsigned seed, double lo, double hi, int flatAxes) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> sites;
    for (int i = 0; i < n; ++i) {
        // Three numbers are drawn whatever flatAxes is, so site i uses the same draws for a given
        // seed and range in all three shapes.
        const double t = u(rng);
        const double a = u(rng);
        const double b = u(rng);
        // flatAxes 1: in the plane z = 0.5; 2: along a skew line.
        if (flatAxes == 0) {
            sites.insert(sites.end(), {t, a, b});
        } else if (flatAxes == 1) {
            sites.insert(sites.end(), {t, a, 0.5});
        } else {
            // For t from 0 to 1 this runs from (0, 0.2, 0.9) to (1, 0.7, 0.6), which stays inside
            // the unit box.
            sites.insert(sites.end(), {t, 0.2 + 0.5 * t, 0.9 - 0.3 * t});
        }
    }
    return sites;
}

// Sites scattered about the tilted plane x + y + z = 1.5, then flattened
// onto their best-fit plane.
std::vector<double> flattenedSites(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.1, 0.9);
    std::uniform_real_distribution<double> lift(-0.05, 0.05);
    std::vector<double> sites;
    for (int i = 0; i < n; ++i) {
        const double a = u(rng);
        const double b = u(rng);
        // The clamp keeps sites in the unit box: a = b = 0.1 would put z near 1.3, so it becomes
        // 1. Such sites leave the tilted plane, and the flattening below brings them onto the
        // fitted one.
        sites.insert(sites.end(), {a, b, std::clamp(1.5 - a - b + lift(rng), 0.0, 1.0)});
    }
    // The axes are fitted to the scattered sites first; flattenSites then rewrites the same array
    // in place.
    const PrincipalAxes axes = principalAxes(sites.data(), n);
    flattenSites(axes, sites.data(), n);
    return sites;
}

TEST(CellNeighbours, AgreeWithTheCellCutByEveryBisector) {
    struct Case {
        const char* what;
        std::vector<double> sites;
        size_t minListed;  // sites with at least one neighbour
    };
    const Case cases[] = {
        {"300 random sites", randomSites(300, 7, 0, 1, 0), 300},
        {"flat set", randomSites(120, 11, 0.05, 0.95, 1), 120},
        {"collinear set", randomSites(40, 13, 0, 1, 2), 40},
        {"flattened onto a tilted plane", flattenedSites(150, 19), 150},
        {"sites beyond the box", randomSites(80, 17, -0.5, 1.5, 0), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lists lists = searched(c.sites, kUnitBox);
        EXPECT_EQ(lists, bruteForce(c.sites, kUnitBox));
        expectSymmetric(lists);
        size_t listed = 0;
        for (const auto& l : lists) {
            listed += l.empty() ? 0 : 1;
        }
        // Keeps the comparison from passing because both searches found nothing. Among sites
        // beyond the box many may have no cell inside it, hence the low bound for that case.
        EXPECT_GE(listed, c.minListed);
    }
}

// The shell walk in full: every site of every shell up to the stop is a
// candidate, cutting the cell in (distance, index) order.
Lists shellWalk(const std::vector<double>& sites, const double padded[6], const SiteGrid& grid,
                double length) {
    const auto n = static_cast<int64_t>(sites.size() / 3);
    const double eps = grid.eps;
    Lists lists(static_cast<size_t>(n));
    ConvexCell cell;
    for (int64_t i = 0; i < n; ++i) {
        const double* p = &sites[static_cast<size_t>(3 * i)];
        cell.initBox(padded);
        int32_t g[3];
        for (int k = 0; k < 3; ++k) {
            // The bucket holding the site, from which the shells are counted.
            g[k] = gridCoordinate(grid, k, p[k]);
        }
        // A site at distance d has its bisector d / 2 away, so it cannot cut a cell whose farthest
        // corner is nearer than that. With R the distance to that corner, only sites with d
        // squared up to 4 R squared matter: R = 0.5 gives 1. The result is squared, like d2.
        const auto reach = [&] {
            double largest = 0;
            for (const CellPoint& v : cell.points()) {
                largest = std::max(largest, (v.x - p[0]) * (v.x - p[0]) + (v.y - p[1]) * (v.y - p[1]) +
                                                (v.z - p[2]) * (v.z - p[2]));
            }
            return 4 * largest;
        };
        // Has no condition of its own; the test after the candidates ends it.
        for (int32_t r = 0;; ++r) {
            std::vector<std::pair<double, int32_t>> candidates;
            const int32_t* dims = grid.counts;
            for (int32_t z = std::max(0, g[2] - r); z <= std::min(dims[2] - 1, g[2] + r); ++z) {
                for (int32_t y = std::max(0, g[1] - r); y <= std::min(dims[1] - 1, g[1] + r); ++y) {
                    for (int32_t x = std::max(0, g[0] - r); x <= std::min(dims[0] - 1, g[0] + r); ++x) {
                        // Keeps just the surface of the cube of buckets, as the inner ones were
                        // handled at a smaller r. Without this, sites would come up again in each
                        // later shell.
                        if (std::max({std::abs(x - g[0]), std::abs(y - g[1]), std::abs(z - g[2])}) != r) {
                            continue;
                        }
                        // x runs fastest, then y, then z. With counts 4, 3 and 2, bucket (1, 2, 1)
                        // is 4 * (3 * 1 + 2) + 1 = 21. The product is formed in 64 bits so that a
                        // large grid cannot overflow it.
                        const int64_t bucket = int64_t{dims[0]} * (int64_t{dims[1]} * z + y) + x;
                        // The sites of a bucket lie between its own start and the start of the
                        // next one in siteIndices.
                        for (int32_t e = grid.cellStarts[static_cast<size_t>(bucket)];
                             e < grid.cellStarts[static_cast<size_t>(bucket + 1)]; ++e) {
                            const int32_t j = grid.siteIndices[static_cast<size_t>(e)];
                            const double* q = &sites[static_cast<size_t>(3 * j)];
                            const double d2 = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                              (q[2] - p[2]) * (q[2] - p[2]);
                            if (j != i && d2 > length * 1e-24 * length) {
                                candidates.emplace_back(d2, j);
                            }
                        }
                    }
                }
            }
            // Pairs sort by distance and then by index, so ties, which are common on the lattice,
            // are cut in a fixed order. That matters because the order of the faces is compared as
            // well.
            std::sort(candidates.begin(), candidates.end());
            // Only a clip that cuts changes the reach.
            double cellReach = reach();
            for (const auto& [d2, j] : candidates) {
                if (cell.empty()) {
                    break;
                }
                if (d2 > cellReach + eps) {
                    continue;
                }
                const double* q = &sites[static_cast<size_t>(3 * j)];
                const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                CutPlane plane{{d[0] / l, d[1] / l, d[2] / l}, 0, j};
                for (int k = 0; k < 3; ++k) {
                    plane.offset += plane.normal[k] * 0.5 * (p[k] + q[k]);
                }
                if (cell.clip(plane, eps)) {
                    cellReach = reach();
                }
            }
            // After shell r, each site not yet seen is at least r bucket widths away. With r = 2
            // and a width of 0.1 that is 0.2, so the walk ends once the reach is 0.04 or less,
            // meaning no corner is farther than 0.1. The last condition ends walks that have
            // passed the whole grid while the cell still reaches farther.
            const double covered = r * grid.smallestCellSize;
            if (cell.empty() || covered * covered >= reach() || r >= grid.largestCount) {
                break;
            }
        }
        // The lists are left in face order, untidied, because the test compares that order with
        // the search's own.
        for (const CellFace& f : cell.faces()) {
            if (f.neighbour >= 0) {
                lists[static_cast<size_t>(i)].push_back(f.neighbour);
            }
        }
    }
    return lists;
}

// Sites on the faces of the octahedron |x| + |y| + |z| = radius, or on the
// sphere of that radius, about the centre.
std::vector<double> surfaceSites(int n, unsigned seed, bool sphere, double radius, double centre) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::vector<double> sites;
    for (int i = 0; i < n; ++i) {
        // Independent normal draws give a direction without a preferred axis. Dividing by the
        // Euclidean norm lands on the sphere, by the sum of absolute values on the octahedron: (1,
        // 2, 1) has the sum 4 and becomes (0.25, 0.5, 0.25).
        const double d[3] = {g(rng), g(rng), g(rng)};
        const double norm = sphere ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])
                                   : std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
        for (const double c : d) {
            sites.push_back(centre + radius * c / norm);
        }
    }
    return sites;
}

// Sites on a surface make long cells whose search reaches far: the blocks,
// buckets and sites it leaves out, which cannot cut a cell, change no list,
// not even its order.
TEST(CellNeighbours, TheSearchListsWhatTheFullShellWalkLists) {
    // 512 sites at equal spacing, so many distances tie and many bisectors meet in the same
    // corners.
    std::vector<double> lattice;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            for (int k = 0; k < 8; ++k) {
                lattice.insert(lattice.end(), {0.1 * i, 0.1 * j, 0.1 * k});
            }
        }
    }
    std::vector<double> doubled = randomSites(300, 31, 0, 1, 0);
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    // Enough sites for several blocks of cells a side, the last ones
    // partial, and surface sites among ones filling the ball.
    std::vector<double> mixed = surfaceSites(1000, 41, true, 1, 0);
    for (const double x : randomSites(500, 43, -0.7, 0.7, 0)) {
        mixed.push_back(x);
    }
    struct Case {
        const char* what;
        std::vector<double> sites;
        int32_t blocksAtLeast = 1;  // a side
    };
    const Case cases[] = {
        {"octahedron faces", surfaceSites(600, 3, false, 1, 0)},
        {"sphere", surfaceSites(400, 5, true, 1, 0)},
        {"octahedron faces far from the origin", surfaceSites(400, 7, false, 1, 200)},
        {"sphere beyond a thousand lengths", surfaceSites(200, 9, true, 1, 1e4)},
        {"ball", randomSites(800, 29, -1, 1, 0)},
        {"lattice", lattice},
        {"flat set", randomSites(400, 11, 0.05, 0.95, 1)},
        {"every site twice", doubled},
        {"octahedron faces over blocks", surfaceSites(1500, 47, false, 1, 0), 3},
        {"sphere and ball over blocks", mixed, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<int64_t>(c.sites.size() / 3);
        // Grown from the first site, so a case needs at least one. The box fits the sites tightly,
        // which puts some of them on its sides before padding.
        double box[6] = {c.sites[0], c.sites[1], c.sites[2], c.sites[0], c.sites[1], c.sites[2]};
        for (int64_t s = 0; s < n; ++s) {
            for (int k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], c.sites[static_cast<size_t>(3 * s + k)]);
                box[k + 3] = std::max(box[k + 3], c.sites[static_cast<size_t>(3 * s + k)]);
            }
        }
        const double length = boxLength(box);
        double padded[6];
        padFractureBox(box, length, padded);
        SiteGrid grid;
        buildSiteGrid(c.sites.data(), n, length, grid);
        for (int k = 0; k < 3; ++k) {
            // Makes sure that the larger cases really span several blocks; in a single block,
            // leaving out whole blocks would hardly be tested.
            EXPECT_GE(grid.blockCounts[k], c.blocksAtLeast) << k;
        }
        CookBuffers buffers;
        buffers.workSites.assign(c.sites.begin(), c.sites.end());
        buffers.neighbours.resize(static_cast<size_t>(n));
        // Called directly and not through runNeighbourPhase, so that the test can give shellWalk
        // the same grid and see the lists before any tidying.
        findCellNeighbours(&buffers, padded, grid, length, 0, n);
        Lists lists;
        for (const auto& l : buffers.neighbours) {
            lists.emplace_back(l.begin(), l.end());
        }
        EXPECT_EQ(lists, shellWalk(c.sites, padded, grid, length));
    }
}

TEST(CellNeighbours, SmallSets) {
    const double wideBox[6] = {-10, -10, -10, 10, 10, 10};
    struct Case {
        const char* what;
        std::vector<double> sites;
        const double* box;
        Lists expected;
    };
    // The second case is 1e-13 apart, under 1e-12 of the length, so neither site cuts the other.
    // In the third the bisector is z = 4.75, and in the fourth the third site's nearest one is x =
    // 1.9, both past a box padded to about 1.02. For the cube corners, the neighbours are the
    // indices that differ in one bit: 0 lists 1, 2 and 4.
    const Case cases[] = {
        {"two sites", {0.2, 0.5, 0.5, 0.8, 0.5, 0.5}, kUnitBox, {{1}, {0}}},
        {"closer than 1e-12 L", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5 + 1e-13}, kUnitBox, {{}, {}}},
        {"bisector beyond the box", {0.5, 0.5, 0.5, 0.5, 0.5, 9}, kUnitBox, {{}, {}}},
        {"a region outside the box", {0.2, 0.5, 0.5, 0.8, 0.5, 0.5, 3, 0.5, 0.5}, kUnitBox, {{1}, {0}, {}}},
        // Face and body diagonals touch a corner's cell along a line or at
        // a point only.
        {"cube corners",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1},
         wideBox,
         {{1, 2, 4}, {0, 3, 5}, {0, 3, 6}, {1, 2, 7}, {0, 5, 6}, {1, 4, 7}, {2, 4, 7}, {3, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(searched(c.sites, c.box), c.expected);
    }
}

TEST(CellNeighbours, SitesThatAreNotNumbersNeighbourNobody) {
    std::vector<double> sites = randomSites(60, 23, 0, 1, 0);
    const Lists before = searched(sites, kUnitBox);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Four sites, added at the end so that the first 60 keep their indices and the earlier result
    // can still be compared.
    sites.insert(sites.end(), {kNan, 0.5, 0.5, kNan, kNan, kNan, kInf, 0.5, 0.5, 0.3, -kInf, kNan});
    Lists expected = before;
    // The added sites get empty lists, and none of them may turn up in the lists of the others.
    expected.resize(before.size() + 4);
    EXPECT_EQ(searched(sites, kUnitBox), expected);
}

// Needs two sites and a box whose minimum exceeds its maximum on no axis. Equal bounds are
// accepted, as the flat box shows; reversed infinities and NaN are not.
TEST(NeighbourPhase, RunsOnlyOverAUsableBoxWithTwoSites) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double box[6];
        int64_t sites;
        bool runs;
    };
    const Case cases[] = {
        {"unit box", {0, 0, 0, 1, 1, 1}, 2, true},
        {"flat box", {0, 0, 0, 1, 1, 0}, 2, true},
        {"one site", {0, 0, 0, 1, 1, 1}, 1, false},
        {"no site", {0, 0, 0, 1, 1, 1}, 0, false},
        {"empty box", {kInf, kInf, kInf, -kInf, -kInf, -kInf}, 5, false},
        {"inverted y", {0, 1, 0, 1, 0.5, 1}, 5, false},
        {"not a number", {0, 0, kNan, 1, 1, 1}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(neighbourSearchApplies(c.box, c.sites), c.runs);
        // Two sites whose bisector crosses any usable box.
        const std::vector<double> sites = {0.25, 0.5, 0,    0.75, 0.5, 0,    0.5, 0.5,
                                           0,    0.5, 0.25, 0,    0.5, 0.75, 0};
        // Uses as many of the five sites as the case asks for, so that the lists depend on box and
        // count alone.
        const std::vector<double> used(sites.begin(), sites.begin() + 3 * c.sites);
        const Lists lists = searched(used, c.box);
        // Even when the search does not run, there is one list per site, all of them empty.
        // Checking the size first matters because the loop below passes on no lists at all.
        ASSERT_EQ(lists.size(), static_cast<size_t>(c.sites));
        for (const auto& l : lists) {
            EXPECT_EQ(l.empty(), !c.runs);
        }
    }
}

TEST(NeighbourPhase, ARequestedStopEndsTheSearch) {
    const std::vector<double> sites = randomSites(300, 37, 0, 1, 0);
    CookBuffers buffers;
    buffers.workSites.assign(sites.begin(), sites.end());
    buffers.neighbours.resize(300);
    // The stop depends on being asked 100 times, so the phase has to ask that often while it works
    // through 300 sites, and then give up instead of returning a partial result.
    const zv::test::StopAfterPolls asked(100);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { runNeighbourPhase(buffers, kUnitBox, 1, asked.stop()); }));
}

// 4000 sites on a circle: the cell of each is a thin wedge that reaches the
// box, so the shells around one site hold most of the others. The search
// of that one site looks at the stop between its shells and its runs of
// candidates; a stop fails it, one never requested finds the neighbours of
// a search without a stop.
TEST(NeighbourPhase, StopsWithinTheShellsOfOneSite) {
    constexpr int64_t n = 4000;
    std::vector<double> sites;
    for (int64_t i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * static_cast<double>(i) / n;
        sites.insert(sites.end(), {0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a), 0.5});
    }
    double padded[6];
    padFractureBox(kUnitBox, 1, padded);
    SiteGrid grid;
    buildSiteGrid(sites.data(), n, 1, grid);
    // Takes new buffers on each call, so an interrupted search leaves nothing behind for the next
    // comparison.
    const auto search = [&](const CookStop& stop) {
        CookBuffers buffers;
        buffers.workSites.assign(sites.begin(), sites.end());
        buffers.neighbours.resize(static_cast<size_t>(n));
        // The range 0 to 1 covers only site 0, so each poll counted below comes from the work on a
        // single site.
        findCellNeighbours(&buffers, padded, grid, 1, 0, 1, stop);
        return std::vector<int32_t>(buffers.neighbours[0].begin(), buffers.neighbours[0].end());
    };
    // The reference result, searched with a default stop. It must not be empty, or the last
    // comparison would prove little.
    const std::vector<int32_t> whole = search({});
    ASSERT_FALSE(whole.empty());
    // One poll can be met at the very start; four need the search to keep asking while it is
    // within the same site.
    for (const int64_t polls : {1, 4}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { search(asked.stop()); })) << polls;
    }
    // A count the search does not reach, so polling takes place without a stop and must leave the
    // result and its order unchanged.
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(search(never.stop()), whole);
}

TEST(NeighbourPhase, PadsTheBoxByAHundredthOfTheLengthAndABillionth) {
    // The z axis is flat on purpose: padding turns 2 to 2 into about 1.9 to 2.1, which gives the
    // cells some thickness. The length of 10 is not this box's diagonal, so the pad must come from
    // the argument: 10 / 100 plus 1e-9.
    const double box[6] = {-1, 0, 2, 3, 4, 2};
    double padded[6];
    padFractureBox(box, 10, padded);
    const double pad = 0.1 + 1e-9;
    const double expected[6] = {-1 - pad, -pad, 2 - pad, 3 + pad, 4 + pad, 2 + pad};
    for (int k = 0; k < 6; ++k) {
        EXPECT_DOUBLE_EQ(padded[k], expected[k]) << k;
    }
}

}  // namespace
}  // namespace zv::geo::fracture
