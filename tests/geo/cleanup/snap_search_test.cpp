/*
 * Checks the search that snaps points to nearby points, and the steps that turn its picks into
 * fused points. Two helpers load a Cloud into a Detail, make the same points both queries and
 * targets, run prepareCells, findSnapTargets and, in list mode, pickListTargets in that order on
 * one FuseScratch, and return a copy of bestTarget. The tests then hold two ways to the same
 * answer against each other: stored lists against walking, and the cell table against testing
 * every target. Others drive relateTargets and the union functions on scratch they fill by hand,
 * and interrupt long runs through a CookStop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/fuse_clusters.h"
#include "geo/cleanup/fuse_scratch.h"
#include "geo/cleanup/fuse_targets.h"
#include "geo/cleanup/snap_search.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

struct Cloud {
    std::vector<double> positions;  // 3 per point
    // Three doubles make one point, so the division would drop an incomplete triple at the end.
    int32_t count() const { return static_cast<int32_t>(positions.size() / 3); }
};

// The seed is fixed, so a cloud repeats from run to run. The standard leaves the algorithm of
// uniform_real_distribution to the library, so tests compare two results over the same cloud and
// hold no expected coordinates.
Cloud randomCloud(int32_t n, double extent, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, extent);
    Cloud c;
    for (int32_t i = 0; i < 3 * n; ++i) {
        c.positions.push_back(u(rng));
    }
    return c;
}

// Best targets of a same-geometry list-mode search with the given budget.
std::vector<int32_t> listPicks(const Cloud& cloud, double distance, int64_t budget,
                               const CookStop& stop = {}) {
    // Declared before the Detail, which is given its address, so that it is destroyed after it.
    StringsTable strings;
    Detail d(&strings);
    const int32_t n = cloud.count();
    d.setPointCount(n);
    for (int32_t p = 0; p < n; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, cloud.positions[3 * static_cast<size_t>(p) + static_cast<size_t>(k)]);
        }
    }
    FuseScratch s;
    // With all three groups full, every point takes part both as a query and as a target.
    for (ElementGroup* g : {&s.querySelection, &s.targetSelection, &s.searchSelection}) {
        g->resize(n);
        g->setRange(0, n, true);
    }
    // -1 stands for no target and is what a point keeps when nothing is in its reach.
    s.bestTarget.assign(static_cast<size_t>(n), -1);
    SnapSearch search;
    search.listMode = true;
    search.snapDistance = distance;
    search.queryCount = n;
    search.targetCount = n;
    search.listBudgetPerPoint = budget;
    search.stop = stop;
    readAttributeVec3d(*d.P(), n, s.queryPositions);
    // Both pointers are taken after the read has filled the vector, because growing it could move
    // its storage. Queries and targets share one array, so an index means the same point on either
    // side and a point can pick itself.
    search.queryPositions = s.queryPositions.data();
    search.targetPositions = s.queryPositions.data();
    prepareCells(s, d, search);
    findSnapTargets(s, search);
    pickListTargets(s, search);
    return {s.bestTarget.begin(), s.bestTarget.end()};
}

TEST(SnapSearch, ListModeAndPickTimePathPickTheSameTargets) {
    struct Case {
        Cloud cloud;
        double distance;
    };
    // Every pair of this cloud is in reach at every distance tested: the cube's diagonal is about
    // 0.00017 against a smallest distance of 0.01.
    Cloud dense = randomCloud(3000, 1e-4, 5);
    const Cloud clouds[] = {randomCloud(5000, 1.0, 1), randomCloud(2500, 0.2, 2), dense};
    for (const Cloud& cloud : clouds) {
        for (const double distance : {0.01, 0.05, std::numeric_limits<double>::infinity()}) {
            // At infinite distance each point reaches all others. That is 25 million ordered pairs
            // for the 5000 points, so only the clouds of 2500 and 3000 points run it.
            if (distance > 1 && cloud.count() > 3000) {
                continue;
            }
            // A budget of 1 << 30 per point is far above the at most 5000 targets a point can
            // have, so the lists fit. A budget of 0 forces the other path.
            const std::vector<int32_t> stored = listPicks(cloud, distance, 1 << 30);
            const std::vector<int32_t> walked = listPicks(cloud, distance, 0);
            EXPECT_EQ(stored, walked) << "distance " << distance << " points " << cloud.count();
        }
    }
}

// Best targets of a same-geometry search by the cell table or by testing
// every target.
std::vector<int32_t> searchPicks(const Cloud& cloud, double distance, bool closest, bool listMode,
                                 bool cells) {
    StringsTable strings;
    Detail d(&strings);
    const int32_t n = cloud.count();
    d.setPointCount(n);
    for (int32_t p = 0; p < n; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, cloud.positions[3 * static_cast<size_t>(p) + static_cast<size_t>(k)]);
        }
    }
    FuseScratch s;
    for (ElementGroup* g : {&s.querySelection, &s.targetSelection, &s.searchSelection}) {
        g->resize(n);
        g->setRange(0, n, true);
    }
    s.bestTarget.assign(static_cast<size_t>(n), -1);
    SnapSearch search;
    search.closest = closest;
    search.listMode = listMode;
    search.snapDistance = distance;
    search.queryCount = n;
    search.targetCount = n;
    readAttributeVec3d(*d.P(), n, s.queryPositions);
    search.queryPositions = s.queryPositions.data();
    search.targetPositions = s.queryPositions.data();
    prepareCells(s, d, search);
    // Combined after prepareCells, so the argument can turn the cell table off but cannot force it
    // on where the search did without it.
    search.useCells = search.useCells && cells;
    findSnapTargets(s, search);
    // Only list mode needs the second step; otherwise bestTarget is read as findSnapTargets left
    // it.
    if (listMode) {
        pickListTargets(s, search);
    }
    return {s.bestTarget.begin(), s.bestTarget.end()};
}

// Takes the cloud by value, so the caller's copy keeps its positions.
Cloud shifted(Cloud c, double by) {
    for (double& v : c.positions) {
        v += by;
    }
    return c;
}

TEST(SnapSearch, CellTableFindsWhatTestingEveryTargetFinds) {
    struct Case {
        const char* name;
        Cloud cloud;
        double distance;
    };
    // Shifting by -0.25 spreads the coordinates over -0.25 to 0.25, so cells on both sides of zero
    // are used. Shifting by 1e6 gives large cell coordinates with small differences between
    // points.
    const Case cases[] = {
        {"sparse", randomCloud(4000, 1.0, 3), 0.01},
        {"every cell of many blocks", randomCloud(4000, 0.05, 4), 0.002},
        {"dense", randomCloud(3000, 1e-3, 6), 0.01},
        {"negative coordinates", shifted(randomCloud(3000, 0.5, 7), -0.25), 0.02},
        {"far from the origin", shifted(randomCloud(2000, 1.0, 8), 1e6), 0.03},
    };
    for (const Case& c : cases) {
        for (const bool closest : {false, true}) {
            for (const bool listMode : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", closest " << closest << ", list " << listMode);
                const std::vector<int32_t> byCells =
                    searchPicks(c.cloud, c.distance, closest, listMode, true);
                EXPECT_EQ(byCells, searchPicks(c.cloud, c.distance, closest, listMode, false));
                // Counts the points that picked another point. Without this the comparison would
                // also pass if both ways found nothing. The sparse cloud is the tightest: 8
                // million pairs times a sphere volume of 4.2e-6 gives about 33 pairs in reach,
                // against a limit of 10.
                int32_t others = 0;
                for (size_t p = 0; p < byCells.size(); ++p) {
                    others += byCells[p] >= 0 && byCells[p] != static_cast<int32_t>(p) ? 1 : 0;
                }
                EXPECT_GT(others, 10);
            }
        }
    }
}

// Neighbours are 0.0008 apart and in reach, while the ends are 0.0016 apart and are not. Point 0
// picks itself and point 1 picks 0. Point 2 reaches 1 and itself, but 1 has already snapped to 0
// and is passed over, so 2 stays.
TEST(SnapSearch, ThreePointsOnALinePickTheLowestUnsnappedPoint) {
    Cloud line;
    line.positions = {0, 0, 0, 0.0008, 0, 0, 0.0016, 0, 0};
    for (const int64_t budget : {32, 0}) {
        EXPECT_EQ(listPicks(line, 0.001f, budget), (std::vector<int32_t>{0, 0, 2})) << budget;
    }
}

// 3000 points a unit apart on a line, each reaching a thousand on either
// side: every search tests all the targets of its cells, and with nothing
// stored each pick walks past the points that snapped elsewhere. A stop
// from the first poll or a later one, in the search or in the walks, fails
// the search; one never requested changes no pick.
TEST(SnapSearch, StopsBetweenRunsOfTargetTests) {
    Cloud line;
    for (int32_t p = 0; p < 3000; ++p) {
        line.positions.insert(line.positions.end(), {static_cast<double>(p), 0, 0});
    }
    for (const int64_t budget : {int64_t{1} << 30, int64_t{0}}) {
        const std::vector<int32_t> whole = listPicks(line, 1000, budget);
        for (const int64_t polls : {0, 1, 3, 20}) {
            const zv::test::StopAfterPolls asked(polls);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { listPicks(line, 1000, budget, asked.stop()); }))
                << budget << " " << polls;
        }
        // This stop would come only after 1 << 30 polls, so the search polls throughout yet is not
        // interrupted, and must match the run with a default stop.
        const zv::test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(listPicks(line, 1000, budget, never.stop()), whole) << budget;
    }
}

// Each of 2000 points snaps to the one before it: following the chain from
// every point takes some two million steps. A stop fails the following;
// one never requested leaves every point fused into point 0.
TEST(FuseTargets, StopsAlongChainsOfTargets) {
    const int32_t n = 2000;
    FuseModes modes;
    modes.pointCount = n;
    const auto relate = [&](FuseScratch& s, const CookStop& stop) {
        s.bestTarget.resize(n);
        s.destination.resize(n);
        for (int32_t p = 0; p < n; ++p) {
            // Point 0 gets -1, no target, which ends every chain. Point p is p steps from it, so
            // the steps add up to 0 + 1 + ... + 1999 = 1,999,000.
            s.bestTarget[static_cast<size_t>(p)] = p - 1;
            s.destination[static_cast<size_t>(p)] = p;
        }
        s.snapped.assign(n, 0);
        relateTargets(s, modes, n, stop);
    };
    for (const int64_t polls : {0, 1, 10}) {
        const zv::test::StopAfterPolls asked(polls);
        // Each attempt starts from its own scratch, since an interrupted run may leave one half
        // filled.
        FuseScratch s;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { relate(s, asked.stop()); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    FuseScratch s;
    relate(s, never.stop());
    EXPECT_EQ(std::vector<int32_t>(s.destination.begin(), s.destination.end()), std::vector<int32_t>(n, 0));
    EXPECT_EQ(s.finalTarget[static_cast<size_t>(n - 1)], 0);
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so these inputs need
// fixed results: 0 for NaN and the nearest limit for the others. -0.5 gives -1 because the value
// is rounded down; truncation would put -0.5 and 0.5 both into cell 0 and make it twice as wide.
TEST(SnapSearch, CellCoordinatesSaturate) {
    EXPECT_EQ(cellCoordinate(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(cellCoordinate(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(cellCoordinate(-std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(cellCoordinate(-0.5), -1);
}

TEST(SnapSearch, NonFinitePositionsNeverSnap) {
    Cloud c;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The difference of NaN or infinity with itself is NaN, which is within no distance, so points
    // 0 and 1 do not even pick themselves. 1e30 minus itself is 0, so point 2 does. Points 3 and 4
    // coincide and both take the lower one, 3.
    c.positions = {nan, 0, 0, inf, 0, 0, 1e30, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<int32_t> picks = listPicks(c, 0.001, 32);
    EXPECT_EQ(picks[0], -1);
    EXPECT_EQ(picks[1], -1);
    EXPECT_EQ(picks[2], 2);
    EXPECT_EQ(picks[3], 3);
    EXPECT_EQ(picks[4], 3);
}

TEST(FuseClusters, LowestPointsLeadOrderedClusters) {
    FuseScratch s;
    const int32_t n = 10;
    s.destination.resize(n);
    for (int32_t p = 0; p < n; ++p) {
        s.destination[static_cast<size_t>(p)] = p;
    }
    resetUnion(s, n);
    // The joins give the sets {3, 4, 9} and {2, 5}. Joining 4 to 3 after 9 to 4 moves the lead of
    // the whole set down to 3, so 9 must end at 3 and not at 4.
    joinPoints(s, 9, 4);
    joinPoints(s, 5, 2);
    joinPoints(s, 4, 3);
    buildFuseClusters(s, n);
    // Cluster k holds the members from offset k up to offset k + 1: 2 and 5 for the first, 3, 4
    // and 9 for the second. Clusters are ordered by their lowest point, not by the order of
    // joining, and points on their own appear in none, hence the index -1 of point 0.
    EXPECT_EQ(std::vector<int32_t>(s.clusterOffsets.begin(), s.clusterOffsets.end()),
              (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(std::vector<int32_t>(s.clusterMembers.begin(), s.clusterMembers.end()),
              (std::vector<int32_t>{2, 5, 3, 4, 9}));
    EXPECT_EQ(std::vector<int32_t>(s.destination.begin(), s.destination.end()),
              (std::vector<int32_t>{0, 1, 2, 3, 3, 2, 6, 7, 8, 3}));
    EXPECT_EQ(s.clusterIndex[0], -1);
    EXPECT_EQ(s.clusterIndex[9], 1);
}

}  // namespace
}  // namespace zv::geo::cleanup
