/*
 * Tests how buildClusters groups the selected faces, either one cluster per face or one per
 * edge-connected component. A Rig holds the input and the scratch; each test fills the input,
 * selects faces, builds, and reads the results back from the scratch. Clusters refer to their
 * loops, faces and front points as ranges in shared arrays, so most checks follow a first index
 * and a count. Later tests hold the per-face route against the component route, and the numbering
 * of large pieces against a plain serial walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <tbb/global_control.h>

#include "geo/extrude/clusters.h"
#include "geo/extrude/extrude_rig.h"

namespace zv::geo::extrude::test {
namespace {

// Each row gives the loops of each cluster in order, so the comparison checks the number of
// clusters, their order and the length of each loop at once.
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
    // Forty triangles around point 0, whose edges hold eighty corners.
    Points disk = {{0, 0, 0}};
    // Each wedge shares its two spokes with its neighbours, so as a component only the forty rim
    // edges remain.
    Polygons wedges;
    for (int64_t i = 0; i < 40; ++i) {
        const double angle = 2 * std::acos(-1.0) * static_cast<double>(i) / 40;
        disk.push_back({std::cos(angle), std::sin(angle), 0});
        // The modulo closes the fan: wedge 39 ends on point 40 % 40 + 1 = 1.
        wedges.push_back({0, i + 1, (i + 1) % 40 + 1});
    }
    // An empty selection takes all faces. Two quads have eight corners, and the shared edge
    // removes two, leaving a loop of 6; touching at a point alone does not join them. Three
    // triangles meet at the edge 0-1, whose three corners drop out, so 9 - 3 = 6 remain in loops
    // of 4 and 2. In the last row the triangle lies between the two joined quads, so a component's
    // faces need not be consecutive, and clusters follow their lowest face.
    const Case cases[] = {
        {"two quads as elements", twoQuads, sharing, {}, false, {{4}, {4}}},
        {"two quads as a component", twoQuads, sharing, {}, true, {{6}}},
        {"quads touching at a point", corner, {{0, 1, 2, 3}, {2, 4, 5, 6}}, {}, true, {{4}, {4}}},
        {"non-manifold edge", fan, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, {}, true, {{4, 2}}},
        {"a disk of forty triangles", disk, wedges, {}, true, {{40}}},
        {"forty triangles as elements", disk, wedges, {}, false, std::vector<std::vector<int32_t>>(40, {3})},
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
            // The cluster's loops are a slice of boundaryLoops, shared by all clusters.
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
    // A closed surface is still one cluster, but with no loops. Leaving out one cube face opens a
    // loop of 4, and all 8 points are still used. The ring leaves out the centre quad, face 4,
    // which adds an inner loop of 4 after the outer 12 and loses none of the 16 points.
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
    EXPECT_EQ(rig.s.frontSrcPoints, (UnfilledVector<int32_t>{0, 1, 4, 3, 1, 2, 5, 4}));

    // Builds again into the same scratch: the component result must replace the earlier one, not
    // add to it.
    buildClusters(rig.input, true, rig.s);
    std::vector<int32_t> loopPoints;
    // Boundary corners index the face corners, and cornerPoint turns them into input points. At
    // points 1 and 4 the walk passes from one quad to the other, skipping the shared edge.
    for (const int32_t j : rig.s.boundaryCorners) {
        loopPoints.push_back(rig.s.cornerPoint[static_cast<size_t>(j)]);
    }
    EXPECT_EQ(loopPoints, (std::vector<int32_t>{0, 1, 2, 5, 4, 3}));
    ASSERT_EQ(rig.s.faceNormals.size(), 2u);
    // Face normals are not normalised; the length here is 2.
    EXPECT_EQ(rig.s.faceNormals[0], (math::Vec3d{0, 0, -2}));
}

// Faces with their own points, each polygon's corner count in turn, the
// listed ones wound backwards and the listed points of each repeated.
void setSeparateFaces(Detail& d, const std::vector<int>& sizes, const std::vector<size_t>& backwards,
                      const std::vector<size_t>& repeated) {
    Points points;
    Polygons polygons;
    for (size_t f = 0; f < sizes.size(); ++f) {
        std::vector<int64_t> polygon;
        for (int k = 0; k < sizes[f]; ++k) {
            const double a = 2.0 * M_PI * k / sizes[f];
            polygon.push_back(static_cast<int64_t>(points.size()));
            // Unit circles on a lattice 3 apart, 97 to a row, so faces never touch: face 700 is
            // centred on (63, 21). The varying z takes larger polygons out of a plane.
            points.push_back({3.0 * static_cast<double>(f % 97) + std::cos(a),
                              3.0 * static_cast<double>(f / 97) + std::sin(a),
                              0.1 * static_cast<double>(k % 3)});
        }
        // Repeating the first point adds a corner beyond sizes[f]: the 5-gon in the test below has
        // six corners on five points.
        if (std::find(repeated.begin(), repeated.end(), f) != repeated.end()) {
            polygon.push_back(polygon.front());
        }
        // Reversed after the repeat, so the extra corner turns around with the rest.
        if (std::find(backwards.begin(), backwards.end(), f) != backwards.end()) {
            std::reverse(polygon.begin(), polygon.end());
        }
        polygons.push_back(polygon);
    }
    setPolygons(d, points, polygons);
}

// Turns the scratch's own container types into std::vector, so that records can be compared and
// kept apart from the scratch.
template <class V>
std::vector<typename V::value_type> copied(const V& v) {
    return {v.begin(), v.end()};
}

// Plain copies of the results of buildClusters. The defaulted comparison is exact, for the normals
// too, so two routes must agree to the last bit and in order, not just within a tolerance.
struct ClusterRecords {
    std::vector<std::array<int32_t, 6>> clusters;
    std::vector<std::array<int32_t, 2>> loops;
    std::vector<int32_t> boundaryCorners;
    std::vector<uint8_t> cornerFlags;
    std::vector<int32_t> cornerFrontPoint;
    std::vector<int32_t> frontSrcPoints;
    std::vector<int32_t> faceCluster;
    std::vector<int32_t> clusterFaces;
    std::vector<Vec3d> faceNormals;

    bool operator==(const ClusterRecords&) const = default;
};

ClusterRecords recordsOf(const CookScratch& s) {
    ClusterRecords r;
    for (const Cluster& c : s.clusters) {
        r.clusters.push_back(
            {c.firstFace, c.faceCount, c.firstPoint, c.pointCount, c.firstLoop, c.loopCount});
    }
    for (const BoundaryLoop& l : s.boundaryLoops) {
        r.loops.push_back({l.first, l.count});
    }
    r.boundaryCorners = copied(s.boundaryCorners);
    r.cornerFlags = copied(s.cornerFlags);
    r.cornerFrontPoint = copied(s.cornerFrontPoint);
    r.frontSrcPoints = copied(s.frontSrcPoints);
    r.faceCluster = copied(s.faceCluster);
    r.clusterFaces = copied(s.clusterFaces);
    r.faceNormals = copied(s.faceNormals);
    return r;
}

// Faces that share no point are the same clusters whether extruded alone
// or as components; the components take the general walks.
TEST(ExtrudeClusters, FacesAloneMatchTheirComponents) {
    struct Case {
        const char* what;
        std::vector<int> sizes;
        std::vector<size_t> backwards;
        std::vector<size_t> repeated;
        std::vector<int32_t> selected;
    };
    std::vector<int> many;
    // Sizes run from 3 to 9 corners, so neighbouring faces differ and corner offsets cannot be had
    // by multiplying.
    for (int f = 0; f < 9000; ++f) {
        many.push_back(3 + f % 7);
    }
    // The 32-gon and the 33-gon fall on either side of what the row's name calls a small face.
    // Repeated points and two-cornered faces are the irregular input, where a face has fewer
    // points than corners or no area.
    const Case cases[] = {
        {"a triangle", {3}, {}, {}, {}},
        {"triangles, quads and n-gons", {3, 4, 5, 8, 32, 4}, {}, {}, {}},
        {"back faces", {3, 4, 6, 4}, {1, 3}, {}, {}},
        {"a selection", {4, 3, 5, 6, 7}, {2}, {}, {0, 2, 4}},
        {"more corners than a small face", {4, 33, 3}, {}, {}, {}},
        {"a point repeated", {4, 5, 3}, {}, {1}, {}},
        {"two corners", {4, 2, 3}, {}, {}, {}},
        {"many faces", many, {5, 700, 4100}, {}, {}},
        {"many faces, one point repeated", many, {}, {8000}, {}},
    };
    // Runs once on a single thread and once with the limit already in force, for which 0 stands;
    // the results must not depend on the thread count.
    for (const int threads : {1, 0}) {
        const size_t limit =
            threads > 0 ? static_cast<size_t>(threads)
                        : tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
        // Holds the limit for this pass only. Its destructor lifts it before the next pass reads
        // the active value.
        const tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, limit);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", threads " << threads);
            Rig alone;
            setSeparateFaces(alone.input, c.sizes, c.backwards, c.repeated);
            alone.select(c.selected);
            buildClusters(alone.input, false, alone.s);
            Rig components;
            setSeparateFaces(components.input, c.sizes, c.backwards, c.repeated);
            components.select(c.selected);
            buildClusters(components.input, true, components.s);
            // Without shared points each selected face is a component of its own.
            EXPECT_EQ(alone.s.clusters.size(), components.s.facePrims.size());
            EXPECT_TRUE(recordsOf(alone.s) == recordsOf(components.s));
        }
    }
}

// Pieces of at least 65536 corners number their front points in parallel;
// the numbers are those of a walk over each piece's corners in its face
// order, also when two such pieces share a point.
TEST(ExtrudeClusters, LargePiecesNumberTheirPointsInWalkOrder) {
    struct Case {
        const char* what;
        // Selected blocks of 128 x 128 quads of a 256 x 256 grid, by the
        // block's lower corner in quads.
        std::vector<std::array<int, 2>> blocks;
        size_t clusters;
    };
    // A block has 128 * 128 * 4 = 65536 corners, just enough for the parallel numbering. Blocks at
    // (0, 0) and (128, 128) meet in one grid point and stay two pieces; those at (0, 0) and (128,
    // 0) share a side and become one.
    const Case cases[] = {
        {"one large piece", {{0, 0}}, 1},
        {"two large pieces sharing a point", {{0, 0}, {128, 128}}, 2},
        {"two blocks sharing edges, one piece", {{0, 0}, {128, 0}}, 1},
        {"a large piece after a small one", {{0, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        setGrid(rig.input, 256, 256);
        std::vector<int32_t> selected;
        // Two clusters from one block mark the row that needs a lone quad as well. Number 51400
        // sits at column 200, row 200, outside the block, and has only four corners.
        if (c.clusters == 2 && c.blocks.size() == 1) {
            selected.push_back(200 * 256 + 200);
        }
        for (const auto& [x, y] : c.blocks) {
            for (int j = y; j < y + 128; ++j) {
                for (int i = x; i < x + 128; ++i) {
                    selected.push_back(j * 256 + i);
                }
            }
        }
        // Blocks side by side were appended one after the other, quad 256 ahead of quad 128, so
        // the list is not yet in primitive order.
        std::sort(selected.begin(), selected.end());
        // As rig.select, without its search of the list per primitive.
        rig.s.selectedMask.assign(static_cast<size_t>(rig.input.primitiveCount()), 0);
        rig.s.facePrims.clear();
        for (const int32_t p : selected) {
            // The mask and the list describe the same selection and have to agree.
            rig.s.selectedMask[static_cast<size_t>(p)] = 1;
            rig.s.facePrims.push_back(p);
        }
        buildClusters(rig.input, true, rig.s);
        ASSERT_EQ(rig.s.clusters.size(), c.clusters);
        size_t expectedPoints = 0;
        for (const Cluster& cluster : rig.s.clusters) {
            EXPECT_EQ(cluster.firstPoint, static_cast<int32_t>(expectedPoints));
            std::vector<int32_t> met;
            // Starts afresh for each cluster, so a point shared by two pieces is met, and
            // numbered, once in each.
            std::vector<int32_t> placeOf(static_cast<size_t>(rig.input.pointCount()), -1);
            for (int32_t f = cluster.firstFace; f < cluster.firstFace + cluster.faceCount; ++f) {
                const auto face = static_cast<size_t>(rig.s.clusterFaces[static_cast<size_t>(f)]);
                // The reference walk: a point takes the next number when its first corner is met,
                // and later corners reuse it. An assertion stops at the first mismatch instead of
                // reporting thousands.
                for (int32_t j = rig.s.faceCornerStart[face]; j < rig.s.faceCornerStart[face + 1]; ++j) {
                    const auto p = static_cast<size_t>(rig.s.cornerPoint[static_cast<size_t>(j)]);
                    if (placeOf[p] < 0) {
                        placeOf[p] = static_cast<int32_t>(met.size());
                        met.push_back(static_cast<int32_t>(p));
                    }
                    ASSERT_EQ(rig.s.cornerFrontPoint[static_cast<size_t>(j)],
                              cluster.firstPoint + placeOf[p]);
                }
            }
            ASSERT_EQ(cluster.pointCount, static_cast<int32_t>(met.size()));
            for (size_t k = 0; k < met.size(); ++k) {
                ASSERT_EQ(rig.s.frontSrcPoints[static_cast<size_t>(cluster.firstPoint) + k], met[k]);
            }
            // The running sum is where the next cluster must start, so front points leave no gaps.
            // One block has 129 * 129 = 16641 points; the two touching blocks make 33282, the
            // shared point counted twice.
            expectedPoints += met.size();
        }
        EXPECT_EQ(rig.s.frontSrcPoints.size(), expectedPoints);
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
