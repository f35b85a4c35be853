/*
 * Checks the point values one subdivision step produces, mostly by running refineStep on a small
 * mesh and comparing rows with weights worked out by hand. Feeding in an identity matrix turns
 * each child row into its list of parent weights; other tests pass one scalar per point. The child
 * rows start with the parent points under their old indices, then hold one row per face and one
 * per edge; Loop has no face points, so its edge rows follow directly. The expected values index
 * into that layout, so a change of order would break nearly all of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/subdivide/evaluate_points.h"
#include "geo/subdivide/mesh_fixtures.h"

namespace zv::geo::subdivide {
namespace {

// One row per point holding that point's unit vector: a child row then
// lists the weights of the parent points.
std::vector<double> identityRows(int n) {
    std::vector<double> rows(static_cast<size_t>(n) * n, 0.0);
    for (int p = 0; p < n; ++p) {
        rows[static_cast<size_t>(p) * n + p] = 1.0;
    }
    return rows;
}

std::vector<double> rowOf(const std::vector<double>& rows, int stride, int p) {
    return {rows.begin() + static_cast<ptrdiff_t>(p) * stride,
            rows.begin() + static_cast<ptrdiff_t>(p + 1) * stride};
}

// The ASSERT returns from this helper only, which is enough to keep the loop from reading past the
// shorter vector; the calling test goes on.
void expectRowsNear(const std::vector<double>& actual, const std::vector<double>& expected,
                    const char* what) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " component " << k;
    }
}

// Lists the other end of each edge at p, in edge order, by scanning all edges; fine for meshes of
// this size.
std::vector<int> neighbours(const Level& level, int p) {
    std::vector<int> out;
    for (int e = 0; e < level.edgeCount(); ++e) {
        if (level.edgeVerts[2 * e] == p) {
            out.push_back(level.edgeVerts[2 * e + 1]);
        } else if (level.edgeVerts[2 * e + 1] == p) {
            out.push_back(level.edgeVerts[2 * e]);
        }
    }
    return out;
}

TEST(SubdivisionEvaluateTest, ClosedCubeVertexWeights) {
    const Level level = levelOf(kCubeFaces);
    const int n = level.numPoints;
    const Step step = refineStep(level, identityRows(n), n, Scheme::CatmullClark);
    for (int f = 0; f < level.faceCount(); ++f) {
        std::vector<double> mean(n, 0.0);
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            mean[level.faceVerts[c]] = 0.25;
        }
        // Face rows start after the n vertex rows, so face f is at n + f, with 1/4 on each of its
        // corners.
        expectRowsNear(rowOf(step.rows, n, n + f), mean, "face point");
    }
    for (int p = 0; p < n; ++p) {
        std::vector<double> expected(n, 0.0);
        // With valence 3 the point keeps 1/3, and its three neighbours and three face points get
        // 1/9 each, which sums to 1. Each face point spreads its ninth as 1/36 per corner, so the
        // point itself ends at 1/3 + 3/36 = 5/12 and a neighbour, being on two of the faces, at
        // 1/9 + 2/36 = 1/6.
        expected[p] += 1.0 / 3.0;
        for (const int q : neighbours(level, p)) {
            expected[q] += 1.0 / 9.0;
        }
        for (int f = 0; f < level.faceCount(); ++f) {
            bool around = false;
            for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
                around = around || level.faceVerts[c] == p;
            }
            if (around) {
                for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
                    expected[level.faceVerts[c]] += 1.0 / 9.0 * 0.25;
                }
            }
        }
        expectRowsNear(rowOf(step.rows, n, p), expected, "vertex point");
    }
}

// A closed torus of 3 x 3 quads, each split into two triangles: every point
// has six neighbours.
Polygons triangulatedTorus() {
    Polygons out;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Corners a, b, c, d go around one quad, with both indices wrapping: i = j = 0 gives
            // 0, 1, 4, 3 and the triangles (0, 1, 4) and (0, 4, 3). Three per direction is the
            // least that keeps the wrapped neighbours on either side distinct.
            const int a = j * 3 + i;
            const int b = j * 3 + (i + 1) % 3;
            const int c = ((j + 1) % 3) * 3 + (i + 1) % 3;
            const int d = ((j + 1) % 3) * 3 + i;
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    }
    return out;
}

TEST(SubdivisionEvaluateTest, LoopSmoothPoints) {
    struct Case {
        const char* what;
        Polygons polygons;
        int valence;
        double self;
        double ring;
    };
    // Weights sum to 1: 10/16 + 6 * 1/16 for valence 6, and 7/16 + 3 * 3/16 for valence 3, whose
    // mesh is a tetrahedron.
    const Case cases[] = {
        {"valence 6", triangulatedTorus(), 6, 10.0 / 16.0, 1.0 / 16.0},
        {"valence 3", {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}, 3, 7.0 / 16.0, 3.0 / 16.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(loopBeta(c.valence), c.ring, 1e-15);
        const Level level = levelOf(c.polygons, Scheme::Loop);
        const int n = level.numPoints;
        const Step step = refineStep(level, identityRows(n), n, Scheme::Loop);
        std::vector<double> expected(n, 0.0);
        expected[0] = c.self;
        for (const int q : neighbours(level, 0)) {
            expected[q] += c.ring;
        }
        expectRowsNear(rowOf(step.rows, n, 0), expected, "vertex point");
        // An interior edge: 3/8 on each end, 1/8 on each opposite corner.
        const int e = level.faceEdges[0];
        std::vector<double> edge(n, 0.0);
        edge[level.edgeVerts[2 * e]] = 0.375;
        edge[level.edgeVerts[2 * e + 1]] = 0.375;
        Incidence inc;
        buildIncidence(level, inc);
        for (int i = inc.edgeFaceStart[e]; i < inc.edgeFaceStart[e + 1]; ++i) {
            // A face's edge k runs from corner k to the next, so the corner opposite it is k + 2
            // modulo 3: for edge 2, between corners 2 and 0, that is corner 1.
            edge[level.faceVerts[level.faceStart[inc.edgeFaces[i]] + (inc.edgeFaceCorners[i] + 2) % 3]] +=
                0.125;
        }
        expectRowsNear(rowOf(step.rows, n, n + e), edge, "edge point");
    }
}

TEST(SubdivisionEvaluateTest, TriangleEdgeWeights) {
    struct Case {
        const char* what;
        Polygons polygons;
        bool triangleWeights;
        double ends;
        double faces;
    };
    // Two ends and two faces share the weight, so ends + faces is 0.5 in each case. The mixed pair
    // averages the triangle and quad values: (0.03 + 0.25) / 2 = 0.14 and (0.47 + 0.25) / 2 =
    // 0.36.
    const Case cases[] = {{"two triangles", {{0, 1, 2}, {0, 3, 1}}, true, 0.03, 0.47},
                          {"triangle and quad", {{0, 1, 2}, {0, 3, 4, 1}}, true, 0.14, 0.36},
                          {"two quads", {{0, 1, 2, 5}, {0, 3, 4, 1}}, true, 0.25, 0.25},
                          {"two triangles, plain weights", {{0, 1, 2}, {0, 3, 1}}, false, 0.25, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Level level = levelOf(c.polygons);
        Incidence inc;
        buildIncidence(level, inc);
        const EdgeWeights w =
            catmullClarkEdgeWeights(level, inc, edgeBetween(level, 0, 1), c.triangleWeights);
        EXPECT_NEAR(w.ends, c.ends, 1e-6);
        EXPECT_NEAR(w.faces, c.faces, 1e-6);
    }
}

// The edge point of the cube's edge (0, 1) and the vertex point of 0, for
// one coordinate, under crease weights on some edges.
struct Probe {
    double edge = 0;
    double vertex = 0;
    // The midpoint of the probed edge.
    double mid = 0;
};

// Refines the cube the given number of times and returns the values of the last step. Each round
// follows the half of the probed edge that touches point 0, so a crease can be watched as its
// weight decays. With levels below 1 the probe stays all zero.
Probe probeCube(float weight, const std::vector<std::pair<int, int>>& sharp, int levels = 1) {
    Level level = levelOf(kCubeFaces);
    for (const auto& [a, b] : sharp) {
        level.edgeSharpness[edgeBetween(level, a, b)] = weight;
    }
    std::vector<double> rows;
    for (int p = 0; p < level.numPoints; ++p) {
        // Folds the position into one scalar with unequal factors, so the three axes contribute
        // differently. Points 0, 1 and 2 come out as 0, 1 and 0.3.
        rows.push_back(cubeCoordinate(p, 0) + 0.3 * cubeCoordinate(p, 1) + 0.7 * cubeCoordinate(p, 2));
    }
    Probe probe;
    int a = 0;
    int b = 1;
    for (int k = 0; k < levels; ++k) {
        Step step = refineStep(level, rows, 1, Scheme::CatmullClark);
        // Looked up in the parent level, whose counts also give the edge point's row.
        const int e = edgeBetween(level, a, b);
        probe.edge = step.rows[static_cast<size_t>(level.numPoints + level.faceCount() + e)];
        probe.vertex = step.rows[static_cast<size_t>(a)];
        probe.mid = 0.5 * (rows[static_cast<size_t>(a)] + rows[static_cast<size_t>(b)]);
        // The edge point becomes the new far end, while a keeps its index because vertex points
        // come first. This has to happen before the moves below replace the level that the counts
        // are read from.
        b = level.numPoints + level.faceCount() + e;
        level = std::move(step.child);
        rows = std::move(step.rows);
    }
    return probe;
}

TEST(SubdivisionEvaluateTest, CreasedEdgesAndPoints) {
    const double mid = 0.5 * (0.0 + 1.0);
    const Probe smooth = probeCube(0.0f, {});
    const Probe sharp = probeCube(10.0f, {{0, 1}});
    const Probe half = probeCube(0.5f, {{0, 1}});
    EXPECT_NEAR(sharp.edge, mid, 1e-12);
    // A weight below 1 blends linearly, here halfway between the smooth edge point and the
    // midpoint.
    EXPECT_NEAR(half.edge, 0.5 * (smooth.edge + mid), 1e-12);
    // Makes sure the smooth and sharp results differ at all, as the two checks above would
    // otherwise prove nothing.
    EXPECT_GT(std::abs(smooth.edge - mid), 1e-3);
    // Weight 2: the midpoint now and on the next level, smooth after that.
    for (int levels = 1; levels <= 3; ++levels) {
        // The weight drops by 1 per step, so the three steps see 2, 1 and 0; the first two are
        // still fully sharp.
        const Probe p = probeCube(2.0f, {{0, 1}}, levels);
        if (levels < 3) {
            EXPECT_NEAR(p.edge, p.mid, 1e-12) << levels;
        } else {
            EXPECT_GT(std::abs(p.edge - p.mid), 1e-4);
        }
    }
    // Two sharp edges at 0, to 1 and 2: 3/4 of 0, 1/8 of each far end.
    const Probe crease = probeCube(10.0f, {{0, 1}, {0, 2}});
    EXPECT_NEAR(crease.vertex, 0.75 * 0.0 + 0.125 * 1.0 + 0.125 * 0.3, 1e-12);
    // Three sharp edges make a corner.
    EXPECT_NEAR(probeCube(10.0f, {{0, 1}, {0, 2}, {0, 4}}).vertex, 0.0, 1e-12);
}

TEST(SubdivisionEvaluateTest, BoundaryAndIsolatedPoints) {
    // An open quad: boundary edges give midpoints, its points keep their
    // values as corners (boundary mode 2) and follow the crease rule else.
    Level level = levelOf({{0, 1, 2, 3}});
    const std::vector<double> rows = {0.0, 1.0, 3.0, 7.0};
    const Step corners = refineStep(level, rows, 1, Scheme::CatmullClark, 2);
    const Step creases = refineStep(level, rows, 1, Scheme::CatmullClark, 1);
    const double mids[] = {0.5, 2.0, 5.0, 3.5};
    for (int e = 0; e < 4; ++e) {
        // Edge rows start at 5, after four points and one face. Edge 3 closes the quad, giving (7
        // + 0) / 2 = 3.5.
        EXPECT_DOUBLE_EQ(corners.rows[5 + e], mids[e]);
        EXPECT_DOUBLE_EQ(creases.rows[5 + e], mids[e]);
    }
    EXPECT_DOUBLE_EQ(corners.rows[0], 0.0);
    // Point 0 holds 0, so its 3/4 share drops out and the two boundary neighbours give 0.125 +
    // 0.875 = 1.
    EXPECT_DOUBLE_EQ(creases.rows[0], 0.125 * 1.0 + 0.125 * 7.0);
    // A point without edges keeps its row.
    level.numPoints += 1;
    level.pointSharpness.push_back(0.0f);
    level.pointOrigin.push_back(4);
    const Step isolated = refineStep(level, {0.0, 1.0, 3.0, 7.0, 42.0}, 1, Scheme::CatmullClark);
    EXPECT_DOUBLE_EQ(isolated.rows[4], 42.0);
}

TEST(SubdivisionEvaluateTest, TransitionBlendsTheTwoRules) {
    Level level = levelOf(kCubeFaces);
    std::vector<double> rows;
    for (int p = 0; p < level.numPoints; ++p) {
        rows.push_back(cubeCoordinate(p, 0) + 0.3 * cubeCoordinate(p, 1) + 0.7 * cubeCoordinate(p, 2));
    }
    Incidence inc;
    buildIncidence(level, inc);
    Rules rules;
    computeRules(level, inc, 2, false, rules);
    // Names the crease edges by hand, as an unsharpened cube has none; the crease rule takes its
    // two far ends from them.
    rules.pointRules[0].creaseEdges[0] = edgeBetween(level, 0, 1);
    rules.pointRules[0].creaseEdges[1] = edgeBetween(level, 0, 2);
    const auto evaluate = [&](uint8_t rule, uint8_t childRule, float weight) {
        rules.pointRules[0].rule = rule;
        rules.pointRules[0].childRule = childRule;
        rules.pointRules[0].transitionWeight = weight;
        // 8 points + 6 faces + 12 edges = 26 child rows of one component.
        std::vector<double> out(26, 0.0);
        evaluatePoints(level, inc, rules, Scheme::CatmullClark, false, rows.data(), out.data(), 1);
        return out[0];
    };
    const double crease = evaluate(kCreaseRule, kCreaseRule, 0.0f);
    const double smooth = evaluate(kSmoothRule, kSmoothRule, 0.0f);
    EXPECT_NEAR(crease, 0.125 * (1.0 + 0.3), 1e-12);
    // The transition weight is the share of the parent's rule: a quarter crease and three quarters
    // smooth.
    EXPECT_NEAR(evaluate(kCreaseRule, kSmoothRule, 0.25f), smooth + 0.25 * (crease - smooth), 1e-12);
}

TEST(SubdivisionEvaluateTest, BilinearAndEmptyRows) {
    const Level level = levelOf(kCubeFaces, Scheme::Bilinear);
    const int n = level.numPoints;
    const Step step = refineStep(level, identityRows(n), n, Scheme::Bilinear);
    for (int p = 0; p < n; ++p) {
        std::vector<double> own(n, 0.0);
        own[p] = 1.0;
        expectRowsNear(rowOf(step.rows, n, p), own, "vertex point");
    }
    // With zero components there are no rows to compute, yet the child topology is still built in
    // full.
    const Step none = refineStep(level, {}, 0, Scheme::CatmullClark);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.child.numPoints, 26);
}

}  // namespace
}  // namespace zv::geo::subdivide
