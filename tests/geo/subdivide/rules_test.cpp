/*
 * Checks how sharpness turns into refinement rules: the effective sharpness and blend of an edge,
 * the sharpness its two halves hand on, and for a point its rule at this level, its rule at the
 * next and the weight between them. A table runs levels from levelOf through buildIncidence and
 * computeRules, with weights written into the level before the rules are computed. Further tests
 * cover the decay function, the choice of crease edges, and a hand-made level with an isolated
 * point and a loop edge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/mesh_fixtures.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {
namespace {

const Polygons kOpenQuad = {{0, 1, 2, 3}};
// Three triangles over the edge (0, 1).
const Polygons kFin = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};

int edgeOf(const Level& level, int a, int b) {
    const int e = edgeBetween(level, a, b);
    if (e < 0) {
        ADD_FAILURE() << "no edge " << a << " " << b;
        // Records the failure but returns a valid index, so the caller can go on without reading
        // out of bounds.
        return 0;
    }
    return e;
}

struct EdgeWeight {
    int a, b;
    float weight;
};

struct Expect {
    const char* what;
    const Polygons* polygons;
    std::vector<EdgeWeight> edgeWeights;
    std::vector<std::pair<int, float>> pointWeights;
    int boundaryMode;
    bool chaikin;
    // Checked edge (a, b): effective sharpness, blend and the halves at a and b.
    int a, b;
    float sharpness, blend, halfAtA, halfAtB;
    // Checked point a: its rules and transition weight.
    uint8_t rule, childRule;
    // Nonzero only where the rule changes between the two levels.
    float transition;
};

const Expect kCases[] = {
    {"open quad, mode 1", &kOpenQuad, {}, {}, 1, false, 0, 1, 10, 1, 10, 10, kCreaseRule, kCreaseRule, 0},
    {"open quad, mode 0", &kOpenQuad, {}, {}, 0, false, 0, 1, 10, 1, 10, 10, kCreaseRule, kCreaseRule, 0},
    {"open quad, mode 2", &kOpenQuad, {}, {}, 2, false, 0, 1, 10, 1, 10, 10, kCornerRule, kCornerRule, 0},
    {"three faces on an edge",
     &kFin,
     {{0, 1, 0}},
     {},
     2,
     false,
     0,
     1,
     10,
     1,
     10,
     10,
     kCornerRule,
     kCornerRule,
     0},
    {"crease 0.5 around the top",
     &kCubeFaces,
     {{0, 1, 0.5f}, {1, 3, 0.5f}, {3, 2, 0.5f}, {2, 0, 0.5f}},
     {},
     2,
     false,
     0,
     1,
     0.5f,
     0.5f,
     0,
     0,
     kCreaseRule,
     kSmoothRule,
     0.5f},
    {"uniform decay of 2.5",
     &kCubeFaces,
     {{0, 1, 2.5f}, {1, 3, 2.5f}, {3, 2, 2.5f}, {2, 0, 2.5f}},
     {},
     2,
     false,
     0,
     1,
     2.5f,
     1,
     1.5f,
     1.5f,
     kCreaseRule,
     kCreaseRule,
     0},
    {"Chaikin against one semi-sharp neighbour",
     &kCubeFaces,
     {{0, 1, 3}, {0, 2, 1}, {0, 4, 10}},
     {},
     2,
     true,
     0,
     1,
     3,
     1,
     1.5f,
     2,
     kCornerRule,
     kCornerRule,
     0},
    {"Chaikin of 10 decays uniformly",
     &kCubeFaces,
     {{0, 1, 10}, {0, 2, 1}},
     {},
     2,
     true,
     0,
     1,
     10,
     1,
     10,
     10,
     kCreaseRule,
     kSmoothRule,
     1},
    {"corner 10", &kCubeFaces, {}, {{0, 10.0f}}, 2, false, 0, 1, 0, 0, 0, 0, kCornerRule, kCornerRule, 0},
    {"corner 0.3", &kCubeFaces, {}, {{0, 0.3f}}, 2, false, 0, 1, 0, 0, 0, 0, kCornerRule, kSmoothRule, 0.3f},
    {"dart", &kCubeFaces, {{0, 1, 5}}, {}, 2, false, 0, 1, 5, 1, 4, 4, kSmoothRule, kSmoothRule, 0},
    {"three sharp edges",
     &kCubeFaces,
     {{0, 1, 5}, {0, 2, 5}, {0, 4, 1}},
     {},
     2,
     false,
     0,
     4,
     1,
     1,
     0,
     0,
     kCornerRule,
     kCreaseRule,
     1},
};

TEST(SubdivisionRules, OneTableOverTheCases) {
    for (const Expect& c : kCases) {
        SCOPED_TRACE(c.what);
        Level level = levelOf(*c.polygons);
        for (const EdgeWeight& w : c.edgeWeights) {
            level.edgeSharpness[edgeOf(level, w.a, w.b)] = w.weight;
        }
        for (const auto& [p, w] : c.pointWeights) {
            level.pointSharpness[p] = w;
        }
        Incidence incidence;
        buildIncidence(level, incidence);
        Rules rules;
        computeRules(level, incidence, c.boundaryMode, c.chaikin, rules);
        const int e = edgeOf(level, c.a, c.b);
        // Child halves are stored in the order of the edge's stored ends, which may be (b, a), so
        // the expected values must be matched to the ends first.
        const bool aFirst = level.edgeVerts[2 * e] == c.a;
        EXPECT_EQ(rules.edgeSharpness[e], c.sharpness);
        EXPECT_EQ(rules.edgeBlend[e], c.blend);
        EXPECT_EQ(rules.childEdgeSharpness[2 * e + (aFirst ? 0 : 1)], c.halfAtA);
        EXPECT_EQ(rules.childEdgeSharpness[2 * e + (aFirst ? 1 : 0)], c.halfAtB);
        const PointRule& r = rules.pointRules[c.a];
        EXPECT_EQ(r.rule, c.rule);
        EXPECT_EQ(r.childRule, c.childRule);
        EXPECT_FLOAT_EQ(r.transitionWeight, c.transition);
    }
}

TEST(SubdivisionRules, DecaySharpness) {
    struct Case {
        float s, decayed;
    };
    // Values from 10 up come back as 10, so 12 does not turn into 11. Below that one is
    // subtracted, and negative results, as for 1 - 1 or -2 - 1, end at 0.
    for (const Case& c : {Case{10, 10}, Case{12, 10}, Case{2.5f, 1.5f}, Case{1.5f, 0.5f}, Case{0.5f, 0},
                          Case{1, 0}, Case{-2, 0}}) {
        EXPECT_EQ(decaySharpness(c.s), c.decayed) << c.s;
    }
}

TEST(SubdivisionRules, CreaseEdgesAreTheFirstTwoInIncidenceOrder) {
    Level level = levelOf(kCubeFaces);
    const int e01 = edgeOf(level, 0, 1);
    const int e02 = edgeOf(level, 0, 2);
    const int e04 = edgeOf(level, 0, 4);
    // Three sharp edges meet at point 0. At the next level they carry 0, 2 and 1, so only the
    // edges to 2 and 4 stay sharp.
    level.edgeSharpness[e01] = 0.5f;
    level.edgeSharpness[e02] = 3;
    level.edgeSharpness[e04] = 2;
    Incidence incidence;
    buildIncidence(level, incidence);
    Rules rules;
    computeRules(level, incidence, 1, false, rules);
    const PointRule& r = rules.pointRules[0];
    std::vector<int> sharp = {e01, e02, e04};
    // Sorting the ids gives the incidence order without assuming how level 0 numbers the cube's
    // edges. The strongest edges get no preference: the weight of 0.5 does not matter here.
    std::sort(sharp.begin(), sharp.end());
    EXPECT_EQ(std::vector<int>(std::begin(r.creaseEdges), std::end(r.creaseEdges)),
              (std::vector<int>{sharp[0], sharp[1]}));
    std::vector<int> childSharp = {e02, e04};
    std::sort(childSharp.begin(), childSharp.end());
    EXPECT_EQ(std::vector<int>(std::begin(r.childCreaseEdges), std::end(r.childCreaseEdges)), childSharp);
    // Corner now (three sharp edges), crease next: only the 0.5 edge vanishes.
    EXPECT_EQ(r.rule, kCornerRule);
    EXPECT_EQ(r.childRule, kCreaseRule);
    EXPECT_FLOAT_EQ(r.transitionWeight, 0.5f);
}

TEST(SubdivisionRules, IsolatedPointAndSelfLoop) {
    // Point 5 has no edges; the quad (2, 3, 3, 4) gives the edge (3, 3).
    Level level;
    // Filled by hand because level 0 drops points that no face uses, and point 5 has to survive.
    // Edge k starts at corner k, so faceEdges simply counts up and each of the 7 edges has one
    // face corner.
    level.numPoints = 6;
    level.faceStart = {0, 3, 7};
    level.faceVerts = {0, 1, 2, 2, 3, 3, 4};
    level.faceEdges = {0, 1, 2, 3, 4, 5, 6};
    level.edgeVerts = {0, 1, 1, 2, 2, 0, 2, 3, 3, 3, 3, 4, 4, 2};
    level.edgeSharpness.assign(7, 0.0f);
    // A weight of 3 on the loop edge (3, 3), which the boundary value of 10 must override below.
    level.edgeSharpness[4] = 3;
    level.pointSharpness.assign(6, 0.0f);
    Incidence incidence;
    buildIncidence(level, incidence);
    Rules rules;
    computeRules(level, incidence, 1, false, rules);
    const PointRule& isolated = rules.pointRules[5];
    EXPECT_EQ(isolated.rule, kSmoothRule);
    EXPECT_EQ(isolated.childRule, kSmoothRule);
    EXPECT_EQ(isolated.transitionWeight, 0.0f);
    // Slots without a crease edge hold -1, so check for it before using them as edge indices.
    EXPECT_EQ(std::vector<int>(std::begin(isolated.creaseEdges), std::end(isolated.creaseEdges)),
              (std::vector<int>{-1, -1}));
    // The loop has one face corner: sharp 10; point 3 sees it once plus the
    // boundary edges (2, 3) and (3, 4).
    EXPECT_EQ(rules.edgeSharpness[4], 10.0f);
    const PointRule& loop = rules.pointRules[3];
    EXPECT_EQ(loop.rule, kCornerRule);
    EXPECT_EQ(std::vector<int>(std::begin(loop.creaseEdges), std::end(loop.creaseEdges)),
              (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace zv::geo::subdivide
