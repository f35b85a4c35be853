/*
 * Checks the smoothing system from mesh to solution. Geometry passes through readPositions,
 * buildPointGraph, setPointFlags and setupSystem, which fill one shared Scratch with rows,
 * weights, flags and diagonals, and solve then turns the staged pointValues into the solution. The
 * fixture's build runs that chain up to the solve, while other tests call single steps to change
 * weights, request a stop, or make clusters of vertices the unknowns instead of points. The
 * Scratch is reused from case to case, so each step has to replace what an earlier mesh left
 * behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/smooth/graph.h"
#include "geo/smooth/solver.h"
#include "geo/smooth/staging.h"
#include "support/stop_requests.h"

namespace zv::geo::smooth {
namespace {

// The points of one primitive in order. A closed one also has the edge from its last point back to
// its first.
struct Prim {
    std::vector<int64_t> points;
    bool closed;
};

using Rows = std::vector<std::vector<std::pair<int, int>>>;

// d becomes pointCount points and the given primitives.
void setMesh(Detail& d, int64_t pointCount, const std::vector<Prim>& prims) {
    d.clear();
    d.setPointCount(pointCount);
    // The x coordinate is the point number, so no two points coincide unless a test moves them
    // afterwards.
    for (int64_t p = 0; p < pointCount; ++p) {
        d.P()->setFromDouble(p, 0, static_cast<double>(p));
        d.P()->setFromDouble(p, 1, static_cast<double>(p * p % 5));
    }
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t i = 0; i < prims.size(); ++i) {
        // v is where this primitive's run of vertices starts. The loop below moves it on, so the
        // next primitive starts right behind.
        d.setPrimitive(static_cast<int64_t>(i), v, static_cast<int32_t>(prims[i].points.size()),
                       prims[i].closed);
        for (const int64_t point : prims[i].points) {
            d.setVertexPoint(v++, point);
        }
    }
}

// One closed polygon over the points 0 .. n - 1.
std::vector<Prim> ring(int64_t n) {
    std::vector<int64_t> points(n);
    for (int64_t i = 0; i < n; ++i) {
        points[i] = i;
    }
    return {{points, true}};
}

// Rows as (neighbour, edge use) lists.
Rows rows(const Scratch& s) {
    Rows r(s.count);
    for (int i = 0; i < s.count; ++i) {
        // Row i spans the entries from rowStart[i] up to rowStart[i + 1], so rowStart has one
        // entry more than there are rows. The order within a row is kept, which makes it part of
        // what the tests compare.
        for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
            r[i].push_back({s.neighbours[e], s.edgeUse[e]});
        }
    }
    return r;
}

std::vector<int> heldPoints(const Scratch& s) {
    std::vector<int> held;
    for (int i = 0; i < s.count; ++i) {
        if (s.flags[i] & kHeld) {
            held.push_back(i);
        }
    }
    return held;
}

// Holds the geometry and the Scratch that the builders and the solver share. The string table
// comes first because d is constructed with its address.
class SmoothGraphTest : public testing::Test {
public:
    // Builds the point graph with uniform weights and filter quality 1.
    void build(int64_t points, const std::vector<Prim>& prims, int boundary,
               const std::vector<int64_t>& group, const std::vector<int64_t>& held = {}) {
        setMesh(d, points, prims);
        readPositions(d, s);
        // Both groups are emptied before they are resized, so no member named by an earlier case
        // carries over.
        s.primitiveGroup.clear();
        s.primitiveGroup.resize(d.primitiveCount());
        for (const int64_t p : group) {
            s.primitiveGroup.add(p);
        }
        s.constrainedGroup.clear();
        s.constrainedGroup.resize(d.pointCount());
        for (const int64_t p : held) {
            s.constrainedGroup.add(p);
        }
        buildPointGraph(s, d, 0);
        // An empty group list stands for the whole mesh being selected. The flags come after the
        // graph and before setupSystem, and later tests run setupSystem again on the same graph
        // with another quality.
        setPointFlags(s, d, group.empty(), boundary);
        setupSystem(s, 0, 1, 1.0, false);
    }

    StringsTable strings;
    Detail d{&strings};
    Scratch s;
};

TEST_F(SmoothGraphTest, AdjacencyEdgeUseAndHeldPoints) {
    // Neighbours stand in the order in which the edges 0-1, 1-2 and 2-0 are met, so the row of
    // point 2 lists 1 before 0.
    const Rows triangle = {{{1, 1}, {2, 1}}, {{0, 1}, {2, 1}}, {{1, 1}, {0, 1}}};
    struct Case {
        const char* what;
        int64_t points;
        std::vector<Prim> prims;
        int boundary;
        std::vector<int64_t> group;
        std::vector<int64_t> constrained;
        Rows rows;
        std::vector<int> held;
    };
    // Edge use counts the closed primitives on an edge and stops at 2: the edge of three triangles
    // gives 2, and an edge of an open polyline alone gives 0. With boundary 0, points are held
    // when constrained or on no primitive. Boundary 1 adds the ends of polylines and the points of
    // edges used once. In the group border case point 3 joins a selected primitive to an
    // unselected one and is held.
    const Case cases[] = {
        {"unused point", 4, {{{0, 1, 2}, true}}, 0, {}, {}, {triangle[0], triangle[1], triangle[2], {}}, {3}},
        {"one-vertex primitives", 2, {{{0}, true}, {{1}, false}}, 1, {}, {}, {{}, {}}, {}},
        {"repeated point", 3, {{{0, 0, 1, 2}, true}}, 0, {}, {}, triangle, {}},
        {"edge of two polygons",
         4,
         {{{0, 1, 2}, true}, {{2, 1, 3}, true}},
         1,
         {},
         {},
         {{{1, 1}, {2, 1}}, {{0, 1}, {2, 2}, {3, 1}}, {{1, 2}, {0, 1}, {3, 1}}, {{1, 1}, {2, 1}}},
         {0, 1, 2, 3}},
        {"edge of three polygons",
         5,
         {{{0, 1, 2}, true}, {{1, 0, 3}, true}, {{0, 1, 4}, true}},
         0,
         {},
         {},
         {{{1, 2}, {2, 1}, {3, 1}, {4, 1}},
          {{0, 2}, {2, 1}, {3, 1}, {4, 1}},
          {{1, 1}, {0, 1}},
          {{0, 1}, {1, 1}},
          {{1, 1}, {0, 1}}},
         {}},
        {"repeated edge",
         3,
         {{{0, 1, 2}, true}, {{0, 1}, false}},
         0,
         {},
         {},
         {{{1, 1}, {2, 1}}, {{0, 1}, {2, 1}}, {{1, 1}, {0, 1}}},
         {}},
        {"lone polygon, boundary none", 3, {{{0, 1, 2}, true}}, 0, {}, {}, triangle, {}},
        {"lone polygon, unshared edges", 3, {{{0, 1, 2}, true}}, 1, {}, {}, triangle, {0, 1, 2}},
        {"lone polygon, group boundary", 3, {{{0, 1, 2}, true}}, 2, {}, {}, triangle, {0, 1, 2}},
        {"constrained point", 3, {{{0, 1, 2}, true}}, 0, {}, {2}, triangle, {2}},
        {"open polyline",
         4,
         {{{0, 1, 2, 3}, false}},
         1,
         {},
         {},
         {{{1, 0}}, {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, {{2, 0}}},
         {0, 3}},
        {"open polyline, boundary none",
         3,
         {{{0, 1, 2}, false}},
         0,
         {},
         {},
         {{{1, 0}}, {{0, 0}, {2, 0}}, {{1, 0}}},
         {}},
        {"group border",
         5,
         {{{0, 1, 2, 3}, false}, {{3, 4}, false}},
         2,
         {0},
         {},
         {{{1, 0}}, {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, {{2, 0}, {4, 0}}, {{3, 0}}},
         {0, 3, 4}},
    };
    for (const Case& c : cases) {
        build(c.points, c.prims, c.boundary, c.group, c.constrained);
        EXPECT_EQ(rows(s), c.rows) << c.what;
        EXPECT_EQ(heldPoints(s), c.held) << c.what;
        for (int i = 0; i < s.count; ++i) {
            // Comparing both bits at once asks for a point that is on the selection and not held.
            const bool free = (s.flags[i] & (kOnSelected | kHeld)) == kOnSelected;
            // A free point without neighbours has nothing to be smoothed with and must stay
            // inactive, as in the case of one-vertex primitives.
            EXPECT_EQ(s.active[i] != 0, free && s.rowStart[i + 1] > s.rowStart[i]) << c.what << " " << i;
        }
    }
}

TEST_F(SmoothGraphTest, UniformAndScaleDominantWeights) {
    // Each of a point's k edges weighs 1 / k. Point 0 has the neighbours 1, 3 and 4, so its edges
    // weigh 1/3 and add up to a diagonal of 1, within rounding.
    build(5, {{{0, 1, 2, 3}, true}, {{0, 4}, false}}, 0, {});
    for (int i = 0; i < s.count; ++i) {
        const int k = s.rowStart[i + 1] - s.rowStart[i];
        EXPECT_EQ(s.valence[i], k) << i;
        EXPECT_NEAR(s.diagonal[i], 1.0, 1e-15) << i;
        for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
            EXPECT_EQ(s.edgeWeights[e], 1.0 / k);
        }
    }
    setMesh(d, 3, {{{0, 1, 2}, true}});
    for (const auto& [p, x, y] :
         std::vector<std::tuple<int, double, double>>{{0, 0, 0}, {1, 0, 0}, {2, 3, 4}}) {
        d.P()->setFromDouble(p, 0, x);
        d.P()->setFromDouble(p, 1, y);
    }
    // The positions were changed after setMesh, so they are read again before the weights that
    // depend on them are built.
    readPositions(d, s);
    buildPointGraph(s, d, 1);
    // Points 0 and 1 coincide; point 2 lies 5 away from both.
    EXPECT_EQ(rows(s), (Rows{{{1, 1}, {2, 1}}, {{0, 1}, {2, 1}}, {{1, 1}, {0, 1}}}));
    // The weight is the inverse of the edge length: 1 / 5 = 0.2 for the edges to point 2. The edge
    // between the coinciding points has length 0 and weighs 0 instead of infinity.
    EXPECT_EQ(s.edgeWeights, (TrackedVector<double>{0, 0.2, 0, 0.2, 0.2, 0.2}));
}

// A flat grid of equilateral triangles: every angle is 60 degrees, so an
// edge weighs 1/sqrt(3) per triangle on it, in both rows (to the float
// precision of the positions).
TEST_F(SmoothGraphTest, CurvatureWeightsSumTheOppositeCotangents) {
    std::vector<Prim> triangles;
    for (int64_t j = 0; j < 3; ++j) {
        for (int64_t i = 0; i < 3; ++i) {
            const int64_t a = 4 * j + i;
            // Both triangles of a cell share the diagonal from a + 1 to a + 4.
            triangles.push_back({{a, a + 1, a + 4}, true});
            triangles.push_back({{a + 1, a + 5, a + 4}, true});
        }
    }
    setMesh(d, 16, triangles);
    for (int64_t p = 0; p < 16; ++p) {
        // Each row of four points is shifted by half a step and raised by sqrt(0.75), so that
        // diagonal has length 1 like the other edges: from (1, 0) to (0.5, 0.866).
        d.P()->setFromDouble(p, 0, static_cast<double>(p % 4) + 0.5 * static_cast<double>(p / 4));
        d.P()->setFromDouble(p, 1, std::sqrt(0.75) * static_cast<double>(p / 4));
    }
    readPositions(d, s);
    buildPointGraph(s, d, 2);
    int interior = 0;
    for (int i = 0; i < s.count; ++i) {
        for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
            // The cotangent of 60 degrees is 1 / sqrt(3). An edge on the rim has one opposite
            // angle and weighs about 0.577; an inner edge has two and weighs about 1.155.
            EXPECT_NEAR(s.edgeWeights[e], s.edgeUse[e] / std::sqrt(3.0), 1e-6) << i << " " << s.neighbours[e];
            interior += s.edgeUse[e] == 2;
        }
    }
    // 6 along the rows, 6 across them and the 9 diagonals, in both rows.
    EXPECT_EQ(interior, 2 * 21);
}

TEST_F(SmoothGraphTest, FilterDiagonalIsTheDiagonalOfTheLaplacianPower) {
    // Quads and triangles, so uniform rows have unequal weights.
    const std::vector<Prim> prims = {{{0, 1, 2, 3}, true}, {{0, 3, 4}, true}, {{0, 4, 5, 1}, true},
                                     {{1, 5, 6}, true},    {{2, 1, 6}, true}, {{3, 2, 6, 4}, true},
                                     {{4, 6, 5}, true}};
    build(7, prims, 0, {});
    const int n = s.count;
    // A dense copy of the Laplacian, with the diagonal on it and the negated edge weights beside
    // it. Its powers are multiplied out in full as a reference for the diagonal that setupSystem
    // finds from the sparse rows.
    std::vector<double> l(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        l[i * n + i] = s.diagonal[i];
        for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
            l[i * n + s.neighbours[e]] -= s.edgeWeights[e];
        }
    }
    std::vector<double> power = l;
    for (int q = 1; q <= 4; ++q) {
        setupSystem(s, 0, q, 2.0, false);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(s.filterDiagonal[i], power[i * n + i], 1e-12) << "q " << q << " unknown " << i;
            EXPECT_EQ(s.mass[i], s.filterDiagonal[i]);
            // The system diagonal is the mass plus strength times the filter diagonal. The mass
            // equals the filter diagonal here and the strength is 2.
            EXPECT_EQ(s.systemDiagonal[i], 2.0 * s.filterDiagonal[i] + s.filterDiagonal[i]);
        }
        if (q == 2) {
            for (int i = 0; i < n; ++i) {
                // For the square, the diagonal entry is the squared diagonal plus the product of
                // the weights in both directions of each edge. The weight back has to be looked up
                // in row j, because uniform rows are not symmetric: from 0 to 1 it is 1/3, but
                // from 1 to 0 it is 1/4, as point 1 has four neighbours.
                double expected = s.diagonal[i] * s.diagonal[i];
                for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
                    const int j = s.neighbours[e];
                    for (int b = s.rowStart[j]; b < s.rowStart[j + 1]; ++b) {
                        if (s.neighbours[b] == i) {
                            expected += s.edgeWeights[e] * s.edgeWeights[b];
                        }
                    }
                }
                EXPECT_NEAR(s.filterDiagonal[i], expected, 1e-14) << i;
            }
        }
        // The next power is formed only after the checks, so at the top of the loop power holds
        // the Laplacian to the power q.
        std::vector<double> next(n * n, 0.0);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) {
                for (int j = 0; j < n; ++j) {
                    next[i * n + j] += power[i * n + k] * l[k * n + j];
                }
            }
        }
        power = next;
    }
}

TEST_F(SmoothGraphTest, SolverOverBlocksComponentsAndThreads) {
    struct Case {
        int64_t points;
        int tuple;
        bool symmetric;
        int quality;
    };
    // 2048 points fill exactly one block of the reduction and 2049 spill one point into a second.
    // The cases also mix both solvers, tuple sizes 2 and 3, and filter qualities 1 and 2.
    const Case cases[] = {{2048, 3, true, 1}, {2049, 3, true, 2}, {2049, 2, false, 1}, {5000, 2, false, 2}};
    for (const Case& c : cases) {
        build(c.points, ring(c.points), 0, {}, {7});
        setupSystem(s, 0, c.quality, 5.0, false);
        const int64_t t = c.tuple;
        const int64_t size = c.points * t;
        TrackedVector<double> values(size);
        for (int64_t k = 0; k < size; ++k) {
            values[k] = std::sin(0.01 * static_cast<double>(k * (k % 7 + 1)));
        }
        // The values are staged again before each solve, so every run starts from the same input
        // whatever the one before did to it.
        s.pointValues = values;
        solve(s, c.tuple, c.quality, 5.0, c.symmetric);
        const TrackedVector<double> many = s.solution;
        {
            // Limits TBB to one thread until the end of this scope. The comparison that follows is
            // exact, so the sums may not depend on how the work was divided among threads.
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            s.pointValues = values;
            solve(s, c.tuple, c.quality, 5.0, c.symmetric);
        }
        EXPECT_EQ(s.solution, many) << c.points;
        // The held point keeps its values; the active rows satisfy
        // (M + s K) x = M v with x taking the held values.
        for (int64_t k = 0; k < t; ++k) {
            EXPECT_EQ(many[7 * t + k], values[7 * t + k]);
        }
        TrackedVector<double> ax(size);
        // Multiplying the solution by the system matrix checks it independently of the solver's
        // own test for convergence.
        applyA(s, c.tuple, c.quality, 5.0, many.data(), ax.data());
        for (int64_t i = 0; i < c.points; ++i) {
            // The condition on active skips the held row, which keeps its value and need not
            // satisfy the equation.
            for (int64_t k = 0; s.active[i] && k < t; ++k) {
                EXPECT_NEAR(ax[i * t + k], s.mass[i] * values[i * t + k], 1e-8) << c.points << " " << i;
            }
        }
        // Component 1 solved alone gives the same result.
        TrackedVector<double> alone(c.points);
        for (int64_t i = 0; i < c.points; ++i) {
            // Components are interleaved, so component 1 of point i is at i * t + 1.
            alone[i] = values[i * t + 1];
        }
        s.pointValues = alone;
        solve(s, 1, c.quality, 5.0, c.symmetric);
        for (int64_t i = 0; i < c.points; ++i) {
            EXPECT_NEAR(s.solution[i], many[i * t + 1], 1e-9) << i;
        }
    }
}

// A ring of 2000 points held at one: the solver runs many iterations and
// looks at the stop before each. A stop fails the solve; one never
// requested changes no bit of the solution.
TEST_F(SmoothGraphTest, SolverStopsBetweenIterations) {
    build(2000, ring(2000), 0, {}, {7});
    setupSystem(s, 0, 2, 50.0, false);
    TrackedVector<double> values(2000);
    for (int64_t k = 0; k < 2000; ++k) {
        values[k] = std::sin(0.37 * static_cast<double>(k));
    }
    for (const bool symmetric : {true, false}) {
        s.pointValues = values;
        solve(s, 1, 2, 50.0, symmetric);
        const TrackedVector<double> whole = s.solution;
        // The solve has to run for more than 10 iterations, or the stop after 10 polls below might
        // come too late to interrupt it.
        ASSERT_GT(s.iterations, 10) << symmetric;
        for (const int64_t polls : {0, 1, 10}) {
            const zv::test::StopAfterPolls asked(polls);
            s.pointValues = values;
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { solve(s, 1, 2, 50.0, symmetric, asked.stop()); }))
                << symmetric << " " << polls;
        }
        // A limit of more than a billion polls is far beyond what the solve makes, so this stop is
        // polled but not requested.
        const zv::test::StopAfterPolls never(1 << 30);
        s.pointValues = values;
        solve(s, 1, 2, 50.0, symmetric, never.stop());
        EXPECT_EQ(s.solution, whole) << symmetric;
    }
}

// A fan of 3000 triangles around point 0, each vertex with its own value:
// the centre's row is read again for each of its edges, the filter power of
// every rim point reads it, and the centre's vertices are compared with
// one another. The builders look at the stop within that work; a stop
// fails each, one never requested changes nothing.
TEST_F(SmoothGraphTest, BuildersStopWithinTheWorkOfAPointOnManyPrimitives) {
    constexpr int64_t kRim = 3000;
    std::vector<Prim> fan;
    for (int64_t i = 0; i < kRim; ++i) {
        // The remainder closes the fan: the last triangle, with i = 2999, is 0, 3000, 1.
        fan.push_back({{0, 1 + i, 1 + (i + 1) % kRim}, true});
    }
    setMesh(d, kRim + 1, fan);
    readPositions(d, s);
    s.primitiveGroup.clear();
    s.constrainedGroup.clear();
    Attribute* value = d.addAttribute(AttributeOwner::Vertex, "value", Storage::Float, 1, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Distinct values keep the 3000 vertices at the centre from merging, so clustering has to
        // compare each with many others.
        value->setFromDouble(v, 0, static_cast<double>(v));
    }
    for (const int method : {0, 2}) {
        buildPointGraph(s, d, method);
        // The weights of an undisturbed build are kept as the reference, because the interrupted
        // builds below write to the same Scratch.
        const TrackedVector<double> weights = s.edgeWeights;
        for (const int64_t polls : {0, 3}) {
            const zv::test::StopAfterPolls asked(polls);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildPointGraph(s, d, method, asked.stop()); }))
                << method << " " << polls;
        }
        const zv::test::StopAfterPolls never(1 << 30);
        buildPointGraph(s, d, method, never.stop());
        EXPECT_EQ(s.edgeWeights, weights) << method;
    }
    setPointFlags(s, d, true, 0);
    const TrackedVector<uint8_t> flags = s.flags;
    setupSystem(s, 0, 3, 2.0, false);
    const TrackedVector<double> filter = s.filterDiagonal;
    for (const int64_t polls : {0, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        // The flags are put back before each run, so a setup that was cut short cannot influence
        // the one after it.
        s.flags = flags;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { setupSystem(s, 0, 3, 2.0, false, asked.stop()); }))
            << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    s.flags = flags;
    setupSystem(s, 0, 3, 2.0, false, never.stop());
    EXPECT_EQ(s.filterDiagonal, filter);

    // The vertices of each point are listed before clustering, which compares only vertices of the
    // same point.
    buildPointVertexLists(d, s);
    clusterVertices(d, *value, s);
    const TrackedVector<int> clusters = s.vertexCluster;
    for (const int64_t polls : {0, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { clusterVertices(d, *value, s, asked.stop()); }))
            << polls;
    }
    clusterVertices(d, *value, s, never.stop());
    EXPECT_EQ(s.vertexCluster, clusters);
}

TEST_F(SmoothGraphTest, ReduceAddsBlockSumsInBlockOrder) {
    double out[2] = {};
    // Block 0 gives (1e16 - 1e16) plus 2046 ones, block 1 one more; any other
    // order would lose ones against 1e16.
    reduce(s, 2049, 2, out, [](int first, int end, double* sums) {
        for (int i = first; i < end; ++i) {
            // Doubles near 1e16 are 2 apart, so a 1 added to 1e16 is lost. The two large terms
            // must cancel before the ones are added.
            sums[0] = sums[0] + (i == 0 ? 1e16 : i == 1 ? -1e16 : 1.0);
            sums[1] = sums[1] + 1.0;
        }
    });
    // 2049 items make two blocks, and each keeps two sums, hence 4 entries.
    EXPECT_EQ(s.blockSums.size(), 4u);
    EXPECT_EQ(out[0], 2047.0);
    EXPECT_EQ(out[1], 2049.0);
}

TEST_F(SmoothGraphTest, SolverShortcutsAndANanComponent) {
    build(40, ring(40), 0, {});
    setupSystem(s, 0, 2, 3.0, false);
    TrackedVector<double> values(80);
    for (int k = 0; k < 80; ++k) {
        values[k] = k % 3;
    }
    for (const bool symmetric : {true, false}) {
        // Strength 0: the staged values pass the first test.
        s.pointValues = values;
        // With strength 0 the equation is M x = M v, which the staged values already solve
        // exactly.
        solve(s, 2, 2, 0.0, symmetric);
        EXPECT_EQ(s.solution, values);
    }
    // A NaN spreads through its component only.
    TrackedVector<double> poisoned = values;
    // Index 10 is component 0 of point 5. The ring connects all points, so every value of
    // component 0 becomes NaN, while component 1 must match a run without the NaN bit for bit.
    poisoned[10] = std::numeric_limits<double>::quiet_NaN();
    s.pointValues = poisoned;
    solve(s, 2, 2, 3.0, true);
    const TrackedVector<double> withNan = s.solution;
    s.pointValues = values;
    solve(s, 2, 2, 3.0, true);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(std::isnan(withNan[2 * i])) << i;
        EXPECT_EQ(withNan[2 * i + 1], s.solution[2 * i + 1]) << i;
    }
    // Nothing active, or nothing at all: the staged values.
    s.active.assign(40, 0);
    s.pointValues = values;
    solve(s, 2, 2, 3.0, true);
    EXPECT_EQ(s.solution, values);
    // Setting the count to 0 leaves the Scratch at odds with its rows, so this check comes last.
    s.count = 0;
    s.pointValues.clear();
    solve(s, 2, 2, 3.0, false);
    EXPECT_TRUE(s.solution.empty());
}

TEST_F(SmoothGraphTest, VertexClustersOfEqualValues) {
    // Point 0 carries five vertices: (0, 0), (-0, 0), NaN, NaN and (1, 0).
    setMesh(d, 6,
            {{{0, 1, 2}, true}, {{0, 2, 3}, true}, {{0, 3, 4}, true}, {{0, 4, 5}, true}, {{0, 5, 1}, true}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double first[] = {0, -0.0, nan, nan, 1};
    Attribute* a = d.addAttribute(AttributeOwner::Vertex, "a", Storage::Double, 5, 0, nullptr);
    for (int64_t prim = 0; prim < 5; ++prim) {
        // Vertex 3 * prim is the corner of that triangle at point 0. Components 1 to 4 are the
        // same at all five corners, so component 0 alone decides the clusters.
        a->setFromDouble(3 * prim, 0, first[prim]);
        for (int64_t c = 1; c < 5; ++c) {
            a->setFromDouble(3 * prim, c, 0.25 * c);
        }
    }
    buildPointVertexLists(d, s);
    EXPECT_EQ(s.pointVertices[0], 0);
    EXPECT_EQ(s.pointVertexStart[1], 5);
    clusterVertices(d, *a, s);
    // Point 0: {0, 3}, {6}, {9}, {12}; the other points' pairs share zeros.
    EXPECT_EQ(s.clusterStart[1], 4);
    // Four clusters at point 0 and one for each of the five rim points, whose vertices all keep
    // the same zeros.
    EXPECT_EQ(s.count, 4 + 5);
    // Zero and negative zero compare equal, so vertices 0 and 3 merge. NaN differs even from
    // itself, which keeps vertices 6 and 9 apart.
    EXPECT_EQ(s.vertexCluster[0], s.vertexCluster[3]);
    EXPECT_EQ(
        (std::vector<int>{s.vertexCluster[0], s.vertexCluster[6], s.vertexCluster[9], s.vertexCluster[12]}),
        (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(s.clusterVertex[0], 0);
    EXPECT_EQ(s.elementPoint[3], 0);
    // Elements are numbered point by point: 0 to 3 belong to point 0, and element 4 is the first
    // of point 1.
    EXPECT_EQ(s.elementPoint[4], 1);
    EXPECT_EQ(s.pointValues[3 * 5 + 0], 1.0);
    // Element 3 has the tuple of vertex 12, whose last component is 0.25 * 4 = 1.
    EXPECT_EQ(s.pointValues[3 * 5 + 4], 1.0);
    // Clusters go through the same chain as points: the graph, then the flags, then the system.
    buildClusterGraph(s, d, 0);
    setClusterFlags(s, d, true, 0);
    setupSystem(s, 0, 1, 1.0, false);
    // Every cluster of point 0 has neighbours along its primitives.
    for (int k = 0; k < 4; ++k) {
        EXPECT_GT(s.rowStart[k + 1] - s.rowStart[k], 0) << k;
    }
}

// The cube's graph: point i at the corner with coordinate bits (i & 1,
// i >> 1 & 1, i >> 2 & 1), one quad per side.
std::vector<Prim> cubeFaces() {
    std::vector<Prim> faces;
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            std::vector<int64_t> quad;
            // The order 0, 1, 3, 2 changes one bit at a time and so walks around the side;
            // counting upwards would cross it diagonally. For a = 0 and side = 1 the quad is 1, 3,
            // 7, 5.
            for (const int corner : {0, 1, 3, 2}) {
                quad.push_back((side << a) | ((corner & 1) << b) | ((corner >> 1) << c));
            }
            faces.push_back({quad, true});
        }
    }
    return faces;
}

// Component 0 is the cube's x-bit pattern, an eigenvector of the uniform
// Laplacian (eigenvalue 2/3): with diagonal 1 and strength 5 the solution
// is 3/13 of it, and BiCGSTAB reaches it by the half step of its first
// iteration. The other components need more iterations; a converged
// component is left as it is while they run, also up to the cap.
TEST_F(SmoothGraphTest, EarlyComponentsStayAsSolvedAlone) {
    build(8, cubeFaces(), 0, {});
    ASSERT_EQ(std::count(s.active.begin(), s.active.end(), 1), 8);
    // Takes one list per component, interleaves them for a single solve and separates the result
    // again. s.iterations then holds the count of that solve, so it is checked before the next
    // one.
    const auto solveColumns = [&](const std::vector<std::vector<double>>& columns, bool symmetric) {
        const int t = static_cast<int>(columns.size());
        s.pointValues.assign(8 * columns.size(), 0.0);
        for (int i = 0; i < 8; ++i) {
            for (int c = 0; c < t; ++c) {
                s.pointValues[i * t + c] = columns[c][i];
            }
        }
        solve(s, t, 1, 5.0, symmetric);
        std::vector<std::vector<double>> result(columns.size(), std::vector<double>(8));
        for (int i = 0; i < 8; ++i) {
            for (int c = 0; c < t; ++c) {
                result[c][i] = s.solution[i * t + c];
            }
        }
        return result;
    };
    std::vector<double> eigen(8);
    std::vector<double> mixed(8);
    std::vector<double> poisoned(8);
    for (int i = 0; i < 8; ++i) {
        // Two neighbours of each corner share its sign and one has the opposite, so the Laplacian
        // gives 1 - (1 + 1 - 1) / 3 = 2/3 of the value. Solving (1 + 5 * 2/3) x = v gives x = 3/13
        // v.
        eigen[i] = (i & 1) ? 1.0 : -1.0;
        mixed[i] = std::sin(1.7 * i + 0.3);
        poisoned[i] = i == 5 ? std::numeric_limits<double>::quiet_NaN() : 1.0;
    }
    const std::vector<double> eigenAlone = solveColumns({eigen}, false)[0];
    EXPECT_EQ(s.iterations, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(eigenAlone[i], eigen[i] * 3.0 / 13.0, 1e-14) << i;
    }
    const std::vector<double> mixedAlone = solveColumns({mixed}, false)[0];
    EXPECT_GT(s.iterations, 1);
    const auto both = solveColumns({eigen, mixed}, false);
    EXPECT_GT(s.iterations, 1);
    // The match is exact: neither component may be touched by the further iterations or the sums
    // of the other.
    EXPECT_EQ(both[0], eigenAlone);
    EXPECT_EQ(both[1], mixedAlone);

    // Conjugate gradients: a NaN component never converges and keeps the
    // loop running to the cap.
    for (const std::vector<double>& early : {eigen, mixed}) {
        const std::vector<double> alone = solveColumns({early}, true)[0];
        // The cube's uniform Laplacian has only the eigenvalues 0, 2/3, 4/3 and 2, so conjugate
        // gradients need few steps.
        EXPECT_LT(s.iterations, 10);
        const auto capped = solveColumns({early, poisoned}, true);
        EXPECT_EQ(s.iterations, kMaxIterations);
        // The early component must come out unchanged to the last bit although the loop went on to
        // the cap for the other.
        EXPECT_EQ(capped[0], alone);
        EXPECT_TRUE(std::all_of(capped[1].begin(), capped[1].end(), [](double v) { return std::isnan(v); }));
    }
}

}  // namespace
}  // namespace zv::geo::smooth
