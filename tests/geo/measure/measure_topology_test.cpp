/*
 * Runs whole measurements on small hand-built meshes and then inspects the edge records and edge
 * terms left in the scratch. Half-edges are numbered through the polygons in order, four per quad,
 * so the second quad starts at half-edge 4. The meshes differ in how many polygons meet at one
 * edge.
 */
#include <gtest/gtest.h>

#include "geo/measure/measure_test_support.h"

namespace zv::measure_test {
namespace {

using MeasureTopology = MeasureTest;

TEST_F(MeasureTopology, SharedEdgeHasOneRecordOfValenceTwo) {
    // Two quads that run over the edge 1-4 in opposite directions.
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
          {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
    settings.domain = gm::kThroughout;
    run();
    // Two quads have 8 half-edges; the shared edge folds two of them into one record.
    ASSERT_EQ(scratch.edges.size(), 7u);
    int twoSided = 0;
    for (const gm::MeasureEdge& e : scratch.edges) {
        if (e.valence == 2) {
            ++twoSided;
            // Half-edge 1 (1 -> 4) of the first quad is smaller than 7 (4 -> 1).
            EXPECT_EQ(e.halfEdge, 1);
            EXPECT_EQ(e.prim0, 0);
            EXPECT_EQ(e.prim1, 1);
            EXPECT_EQ(e.pointA, 1);
            EXPECT_EQ(e.pointB, 4);
            EXPECT_EQ(scratch.halfEdgeEdge[7], scratch.halfEdgeEdge[1]);
        } else {
            EXPECT_EQ(e.valence, 1);
            EXPECT_EQ(e.prim1, -1);
        }
    }
    EXPECT_EQ(twoSided, 1);
}

TEST_F(MeasureTopology, ThirdPolygonOnAnEdgeRaisesTheValence) {
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 0, 1}},
          {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{1, 4, 6}}});
    settings.domain = gm::kThroughout;
    run();
    int valence3 = 0;
    for (const gm::MeasureEdge& e : scratch.edges) {
        // Either direction is accepted, since the valence is what counts here.
        if ((e.pointA == 1 && e.pointB == 4) || (e.pointA == 4 && e.pointB == 1)) {
            EXPECT_EQ(e.valence, 3);
            ++valence3;
        }
    }
    // A single match shows that the third polygon joined the record instead of opening another.
    EXPECT_EQ(valence3, 1);
}

TEST_F(MeasureTopology, CurvatureOnANonManifoldEdgeAddsNoTerm) {
    // Three triangles share the edge 0-1.
    build({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}},
          {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}});
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kMean;
    run();
    bool found = false;
    for (size_t e = 0; e < scratch.edges.size(); ++e) {
        if (scratch.edges[e].valence == 3) {
            EXPECT_EQ(scratch.edgeTerm[e], 0);
            found = true;
        }
    }
    // Without this check the test would pass if no edge of valence 3 were recorded.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zv::measure_test
