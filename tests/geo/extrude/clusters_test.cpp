#include <gtest/gtest.h>

#include <vector>

#include "geo/extrude/clusters.h"
#include "geo/extrude/extrude_rig.h"

namespace zv::geo::extrude::test {
namespace {

TEST(ExtrudeClusters, ClustersLoopsAndLoopLengths) {
    struct Case {
        const char* what;
        Points points;
        Polygons polygons;
        std::vector<int32_t> selected;
        bool components;
        // Per cluster, the corner count of each of its loops.
        std::vector<std::vector<int32_t>> loops;
    };
    const Points twoQuads = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const Polygons sharing = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    const Points corner = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    const Points fan = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    const Case cases[] = {
        {"two quads as elements", twoQuads, sharing, {}, false, {{4}, {4}}},
        {"two quads as a component", twoQuads, sharing, {}, true, {{6}}},
        {"quads touching at a point", corner, {{0, 1, 2, 3}, {2, 4, 5, 6}}, {}, true, {{4}, {4}}},
        {"non-manifold edge", fan, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, {}, true, {{4, 2}}},
        {"faces 0 and 2 adjacent",
         {{0, 0, 0},
          {1, 0, 0},
          {1, 1, 0},
          {0, 1, 0},
          {5, 0, 0},
          {6, 0, 0},
          {6, 1, 0},
          {1, -1, 0},
          {0, -1, 0}},
         {{0, 1, 2, 3}, {4, 5, 6}, {0, 8, 7, 1}},
         {},
         true,
         {{6}, {3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        setPolygons(rig.input, c.points, c.polygons);
        rig.select(c.selected);
        buildClusters(rig.input, c.components, rig.s);
        std::vector<std::vector<int32_t>> loops;
        for (const Cluster& cluster : rig.s.clusters) {
            std::vector<int32_t> lengths;
            for (int32_t l = cluster.firstLoop; l < cluster.firstLoop + cluster.loopCount; ++l) {
                lengths.push_back(rig.s.boundaryLoops[static_cast<size_t>(l)].count);
            }
            loops.push_back(lengths);
        }
        EXPECT_EQ(loops, c.loops);
    }
}

TEST(ExtrudeClusters, GridsAndBoxes) {
    struct Case {
        const char* what;
        int grid;  // 0: cube
        std::vector<int32_t> selected;
        std::vector<std::vector<int32_t>> loops;
        int32_t frontPoints;
    };
    const Case cases[] = {
        {"closed cube", 0, {}, {{}}, 8},
        {"five cube faces", 0, {1, 2, 3, 4, 5}, {{4}}, 8},
        {"3x3 grid", 3, {}, {{12}}, 16},
        {"ring of eight", 3, {0, 1, 2, 3, 5, 6, 7, 8}, {{12, 4}}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (c.grid == 0) {
            setCube(rig.input);
        } else {
            setGrid(rig.input, c.grid, c.grid);
        }
        rig.select(c.selected);
        buildClusters(rig.input, true, rig.s);
        std::vector<std::vector<int32_t>> loops;
        for (const Cluster& cluster : rig.s.clusters) {
            std::vector<int32_t> lengths;
            for (int32_t l = cluster.firstLoop; l < cluster.firstLoop + cluster.loopCount; ++l) {
                lengths.push_back(rig.s.boundaryLoops[static_cast<size_t>(l)].count);
            }
            loops.push_back(lengths);
        }
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(static_cast<int32_t>(rig.s.frontSrcPoints.size()), c.frontPoints);
    }
}

TEST(ExtrudeClusters, LoopsWalkThePolygonsOrderAndSharedPointsGetAFrontPointPerCluster) {
    Rig rig;
    setGrid(rig.input, 2, 1);
    rig.select();
    buildClusters(rig.input, false, rig.s);
    ASSERT_EQ(rig.s.clusters.size(), 2u);
    // Points 1 and 4 lie on both quads: one front point in each cluster.
    EXPECT_EQ(rig.s.frontSrcPoints, (TrackedVector<int32_t>{0, 1, 4, 3, 1, 2, 5, 4}));

    buildClusters(rig.input, true, rig.s);
    std::vector<int32_t> loopPoints;
    for (const int32_t j : rig.s.boundaryCorners) {
        loopPoints.push_back(rig.s.cornerPoint[static_cast<size_t>(j)]);
    }
    EXPECT_EQ(loopPoints, (std::vector<int32_t>{0, 1, 2, 5, 4, 3}));
    ASSERT_EQ(rig.s.faceNormals.size(), 2u);
    EXPECT_EQ(rig.s.faceNormals[0], (math::Vec3d{0, 0, -2}));
}

}  // namespace
}  // namespace zv::geo::extrude::test
