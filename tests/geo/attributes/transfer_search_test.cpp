/*
 * Checks the search half of an attribute transfer: the point tree, the stages that pick weighted
 * point and primitive samples, and the stage that finds the nearest primitive for each destination
 * vertex. The fixtures build small source and destination details, select elements into a shared
 * scratch, run one stage and read its samples or hits from that scratch. Selection has to come
 * before a stage, and the squared reach has to match the blend settings. Larger random inputs are
 * compared with brute force, and a last test covers stop requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/math/closest.h"
#include "core/strings_table.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_point_tree.h"
#include "geo/attributes/transfer_samples.h"
#include "geo/attributes/transfer_scratch.h"
#include "geo/attributes/transfer_select.h"
#include "geo/attributes/transfer_test_geometry.h"
#include "geo/attributes/transfer_vertex_hits.h"
#include "geo/generators/grid.h"
#include "support/stop_requests.h"
#include "support/values_digest.h"

namespace zv::geo::attributes {
namespace {

using transfer_test::build;
using transfer_test::Prim;
using Pairs = std::vector<std::pair<double, int32_t>>;

constexpr double kInf = std::numeric_limits<double>::infinity();

Pairs bruteForce(const TrackedVector<math::Vec3d>& positions, const math::Vec3d& q, int64_t k, double maxD2) {
    Pairs all;
    for (size_t i = 0; i < positions.size(); ++i) {
        const math::Vec3d d = positions[i] - q;
        const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // The limit is inclusive, so a reach of 0 still finds coincident points. Sorting pairs
        // orders by distance and then by index, which makes the lower point win a tie.
        if (d2 <= maxD2) {
            all.emplace_back(d2, static_cast<int32_t>(i));
        }
    }
    std::sort(all.begin(), all.end());
    all.resize(std::min<size_t>(all.size(), static_cast<size_t>(k)));
    return all;
}

TEST(TransferPointTree, FindsTheBruteForceNearestWithTies) {
    std::mt19937 rng(7);
    // Coordinates on a half-unit lattice: many coincident points and equal distances.
    std::uniform_int_distribution<int> coord(0, 30);
    // With 5 or 9 points, k = 13 asks for more than there are and must return all within reach.
    // 20000 points on 31 x 31 x 31 lattice places make the tree deep and the ties frequent.
    for (const int count : {5, 9, 20000}) {
        TrackedVector<math::Vec3d> positions;
        for (int i = 0; i < count; ++i) {
            positions.push_back({coord(rng) * 0.5, coord(rng) * 0.5, coord(rng) * 0.5});
        }
        PointTree tree;
        tree.build(positions);
        for (const int64_t k : {1, 4, 13}) {
            for (const double maxD2 : {kInf, 2.0, 0.0}) {
                for (int i = 0; i < 60; ++i) {
                    SampleQuery q;
                    // Odd queries sit 0.25 off the lattice in y. Their smallest squared distance
                    // is 0.0625, so with a reach of 0 they must find nothing.
                    q.position = {coord(rng) * 0.5, coord(rng) * 0.5 + (i % 2) * 0.25, coord(rng) * 0.5};
                    q.maxD2 = maxD2;
                    q.k = k;
                    tree.search(q, 0, tree.size());
                    // The search leaves a max-heap with its worst pair on top; sort_heap turns it
                    // into the ascending order of the brute force. Every coordinate is a multiple
                    // of 0.25, so the squared distances are exact and can be compared with ==.
                    std::sort_heap(q.heap.begin(), q.heap.end());
                    const Pairs found(q.heap.begin(), q.heap.end());
                    ASSERT_EQ(found, bruteForce(positions, q.position, k, maxD2))
                        << count << " points, k " << k << ", maxD2 " << maxD2 << ", query " << i;
                }
            }
        }
    }
}

class TransferStageTest : public ::testing::Test {
public:
    void SetUp() override {
        settings.radius = 10;
        settings.samples = 1;
        settings.blend.threshold = true;
        settings.blend.distance = 10;
        // The stages read maxD2 on its own, so it must be computed again after each change to the
        // threshold, distance or width, or the reach and the blend disagree.
        settings.maxD2 = maxDistance2(settings.blend);
    }

    // Fills the scratch selections that the stages read. Empty patterns select everything; the
    // tests pass type 1 for point patterns and 0 for the primitive and vertex stages. A failing
    // ASSERT here leaves this helper, not the calling test.
    void select(const char* sourcePattern = "", const char* destPattern = "", int64_t type = 1) {
        ASSERT_TRUE(selectTransferElements(source, sourcePattern, type, s.sourcePoints, s.sourcePrimitives,
                                           nullptr, s.patternResult, nullptr, nullptr));
        ASSERT_TRUE(selectTransferElements(dest, destPattern, type, s.destPoints, s.destPrimitives,
                                           &s.destVertices, s.patternResult, nullptr, nullptr));
    }
    void setThreshold(double distance, double width) {
        settings.blend.threshold = true;
        settings.blend.distance = distance;
        settings.blend.width = width;
        settings.maxD2 = maxDistance2(settings.blend);
    }

    // Each element owns k consecutive slots, of which the first counts[e] are in use. With k = 3,
    // element 1 owns slots 3 to 5, and a count of 2 returns slots 3 and 4.
    std::vector<int32_t> indices(const TransferSamples& t, int64_t e) const {
        return {t.indices.begin() + e * t.k, t.indices.begin() + e * t.k + t.counts[e]};
    }
    std::vector<float> weights(const TransferSamples& t, int64_t e) const {
        return {t.weights.begin() + e * t.k, t.weights.begin() + e * t.k + t.counts[e]};
    }

    StringsTable strings;
    Detail source{&strings};
    Detail dest{&strings};
    TransferScratch s;
    TransferSettings settings;
};

TEST_F(TransferStageTest, PointSamplesTakeTheNearestWithKernelWeights) {
    build(source, {{1, 0, 0}, {-1, 0, 0}, {5, 0, 0}, {0, 30, 0}}, {});
    build(dest, {{0, 0, 0}, {4, 0, 0}, {0, 100, 0}}, {});
    select();
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    // This refers to the scratch itself, so after each later run it shows the new samples;
    // anything to be kept across runs has to be copied.
    const TransferSamples& t = s.pointSamples;
    EXPECT_EQ(t.k, 1);
    // The tie at the origin goes to the lower point; point 2 is out of reach.
    EXPECT_EQ(indices(t, 0), std::vector<int32_t>{0});
    EXPECT_EQ(weights(t, 0), std::vector<float>{1.0f});
    EXPECT_EQ(indices(t, 1), std::vector<int32_t>{2});
    EXPECT_EQ(t.counts[2], 0);
    EXPECT_EQ(t.blend[2], 1.0f);

    settings.samples = 3;
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    EXPECT_EQ(t.k, 3);
    EXPECT_EQ(indices(t, 0), (std::vector<int32_t>{0, 1, 2}));
    // The distances 1, 1 and 5 over the radius 10 give the kernel inputs 0.1, 0.1 and 0.5.
    const double w1 = kernel(kKernelElendt, 0.1);
    const double w5 = kernel(kKernelElendt, 0.5);
    const double sum = 2 * w1 + w5;
    // The rounding steps are repeated as the stage does them: each weight becomes a float, is
    // divided by the sum of the double values, and is rounded again. Another order could differ in
    // the last bit and fail the exact comparison.
    const std::vector<float> expected = {static_cast<float>(static_cast<float>(w1) / sum),
                                         static_cast<float>(static_cast<float>(w1) / sum),
                                         static_cast<float>(static_cast<float>(w5) / sum)};
    EXPECT_EQ(weights(t, 0), expected);

    // Every sample beyond the kernel radius: the nearest alone.
    settings.radius = 0.5;
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    EXPECT_EQ(indices(t, 0), std::vector<int32_t>{0});
    EXPECT_EQ(weights(t, 0), std::vector<float>{1.0f});

    // The uniform kernel ignores the radius.
    settings.radius = 0;
    settings.blend.kernel = kKernelUniform;
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    EXPECT_EQ(weights(t, 0), std::vector<float>(3, 1.0f / 3.0f));

    // More samples than the source holds.
    settings.samples = 10;
    settings.blend.threshold = false;
    settings.maxD2 = maxDistance2(settings.blend);
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    EXPECT_EQ(t.k, 4);
    // The slot count per element drops from 10 to the 4 points that exist. From (0, 100, 0), point
    // 3 is 70 away, points 0 and 1 tie just above 100, and point 2 is slightly farther.
    EXPECT_EQ(indices(t, 2), (std::vector<int32_t>{3, 0, 1, 2}));
    EXPECT_EQ(t.blend[2], 1.0f);
}

TEST_F(TransferStageTest, ThresholdBandAndSelections) {
    build(source, {{0, 0, 0}, {0, 0, 50}}, {});
    build(dest, {{1, 0, 0}, {3, 0, 0}, {5, 0, 0}, {3, 0, 0}}, {});
    // Full strength up to 2 and a band of 2 give a reach of 4. The destination points are 1, 3 and
    // 5 away: the first blends fully, the second is (3 - 2) / 2 = 0.5 into the band, the third is
    // out of reach.
    setThreshold(2, 2);
    select("0", "0-2");
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    const TransferSamples& t = s.pointSamples;
    EXPECT_EQ(t.counts[0], 1);
    EXPECT_EQ(t.blend[0], 1.0f);
    EXPECT_EQ(t.counts[1], 1);
    EXPECT_EQ(t.blend[1], static_cast<float>(kernel(kKernelElendt, 0.5)));
    EXPECT_EQ(t.counts[2], 0);
    // Not selected on the destination.
    EXPECT_EQ(t.counts[3], 0);
    EXPECT_EQ(t.blend[3], 1.0f);

    // With point 0 left out, the other source point at z = 50 is far beyond the reach of 4, so no
    // destination point gets a sample.
    select("^0", "");
    ASSERT_TRUE(runPointStage(source, dest, settings, s));
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(t.counts[e], 0) << e;
    }
}

TEST_F(TransferStageTest, PrimitiveSamplesUseCentroids) {
    // Primitive 0 has no vertex and never becomes a sample.
    build(source, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 0}, {10, 1, 0}},
          {{{}}, {{0, 1, 2}}, {{3, 4}, false}});
    // Destination primitive 1 has no vertex: it queries from the origin.
    build(dest, {{10, 0.4, 0}}, {{{0}}, {{}}});
    select("", "", 0);
    ASSERT_TRUE(runPrimitiveStage(source, dest, settings, s));
    EXPECT_EQ(s.samplePositions.size(), 2u);
    EXPECT_EQ(s.samplePositions[0], (math::Vec3d{1, 1, 0}));
    // Sample positions are packed, so sampleNumbers maps slots 0 and 1 back to primitives 1 and 2.
    // The indices checked below are primitive numbers, not sample slots.
    EXPECT_EQ(s.sampleNumbers, (TrackedVector<int32_t>{1, 2}));
    EXPECT_EQ(indices(s.primitiveSamples, 0), std::vector<int32_t>{2});
    EXPECT_EQ(indices(s.primitiveSamples, 1), std::vector<int32_t>{1});
}

TEST_F(TransferStageTest, SlotsPastTheIndexRangeFail) {
    build(source, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {});
    dest.setPointCount(1000000000);
    // Only the source selection is filled, by hand. The refusal has to come from the slot count:
    // 1e9 points times 3 samples exceeds 2147483647, the largest signed 32-bit index.
    s.sourcePoints.resize(3);
    s.sourcePoints.setRange(0, 3, true);
    // 3e9 slots; the sample count is bounded by the three samples first.
    for (const int64_t samples : {3, 100}) {
        settings.samples = samples;
        EXPECT_FALSE(runPointStage(source, dest, settings, s)) << samples;
    }
}

// One destination point per query, each on one vertex of an open polyline.
class TransferVertexTest : public TransferStageTest {
public:
    void query(const std::vector<std::array<double, 3>>& points) {
        std::vector<int64_t> all;
        for (size_t i = 0; i < points.size(); ++i) {
            all.push_back(static_cast<int64_t>(i));
        }
        // The single polyline lists the points in order, so vertex i, and with it hit i, belongs
        // to query i. The source must already be built, because the selection that follows covers
        // both details.
        build(dest, points, {{all, false}});
        select("", "", 0);
        runVertexStage(source, dest, settings, s);
    }

    // The vertex weights of hit x.
    std::vector<double> weightsOf(int64_t x) const {
        // The hit must name a primitive; a miss holds -1 and has no vertex count to look up.
        const VertexHit& hit = s.hits[x];
        const PrimitiveInfo info = source.primitiveInfo(hit.primitive);
        std::vector<double> w;
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            w.push_back(vertexWeight(primShape(info.vertexCount, info.closed), info.vertexCount, hit, i));
        }
        return w;
    }
};

void expectWeights(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " vertex " << i;
    }
}

TEST_F(TransferVertexTest, ShapesAndTheirWeights) {
    const double c = std::cos(2 * M_PI / 5);
    const double sn = std::sin(2 * M_PI / 5);
    const double c2 = std::cos(4 * M_PI / 5);
    const double s2 = std::sin(4 * M_PI / 5);
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
        Prim prim;
        std::array<double, 3> q;
        // For polylines this is the index of the nearest segment. A value of -1 skips the check,
        // as for the pentagon, where the query over the centre is equally near to every side's
        // share of the face.
        int32_t part;
        std::vector<double> weights;
    };
    // Weights follow from where the nearest point lies. For the open polyline it is halfway along
    // segment 1, so vertices 1 and 2 get 0.5 each. In the tie, a closing edge would be only 0.1
    // away and would win if it were counted. For the quad, x = 0.25 and y = 0.75 give 0.75 * 0.25
    // = 0.1875 for the first vertex and 0.75 * 0.75 = 0.5625 for the second.
    const Case cases[] = {
        {"point", {{1, 1, 1}}, {{0}}, {0, 0, 0}, 0, {1}},
        {"open polyline",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 1, 2, 3}, false},
         {1.2, 0.5, 0},
         1,
         {0, 0.5, 0.5, 0}},
        // Open: no closing edge; of two equal segments the first wins.
        {"open polyline tie",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 1, 2, 3}, false},
         {-0.1, 0.5, 0},
         0,
         {1, 0, 0, 0}},
        {"closed pair", {{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, {0.25, 1, 0}, 0, {0.75, 0.25}},
        {"triangle vertex 1", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}, {2, 0, 0}, 0, {0, 1, 0}},
        {"bilinear quad",
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
         {{0, 1, 2, 3}},
         {0.25, 0.75, 0.5},
         0,
         {0.1875, 0.5625, 0.1875, 0.0625}},
        {"pentagon centroid",
         {{1, 0, 0}, {c, sn, 0}, {c2, s2, 0}, {c2, -s2, 0}, {c, -sn, 0}},
         {{0, 1, 2, 3, 4}},
         {0, 0, 1},
         -1,
         {0.2, 0.2, 0.2, 0.2, 0.2}},
    };
    settings.blend.threshold = false;
    settings.maxD2 = kInf;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        build(source, k.points, {k.prim});
        query({k.q});
        ASSERT_EQ(s.hits[0].primitive, 0);
        if (k.part >= 0) {
            EXPECT_EQ(s.hits[0].part, k.part);
        }
        expectWeights(weightsOf(0), k.weights, k.what);
        EXPECT_EQ(s.vertexBlend[0], 1.0f);
    }
}

TEST_F(TransferVertexTest, TiesReachAndSelections) {
    // Ten triangles along x, neighbours sharing a corner position; the
    // query below the corner shared by 4 and 5 (primitives 5 and 6, in
    // different subtrees) is equally far from both.
    std::vector<std::array<double, 3>> points;
    std::vector<Prim> prims;
    for (int i = 0; i < 10; ++i) {
        points.push_back({i - 0.5, 0, 0});
        points.push_back({i + 0.5, 0, 0});
        points.push_back({static_cast<double>(i), 1, 0});
        prims.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
    }
    // A primitive without vertices is never hit.
    prims.insert(prims.begin(), Prim{{}});
    // The empty primitive at the front shifts the numbering, so triangle i is primitive i + 1. The
    // tie between triangles 4 and 5 must go to primitive 5, the lower number, whichever subtree is
    // visited first.
    build(source, points, prims);
    settings.blend.threshold = false;
    settings.maxD2 = kInf;
    query({{4.5, -2, 0}, {200, 0, 0}, {6, -2, 0}});
    EXPECT_EQ(s.hits[0].primitive, 5);
    // The walk has no distance limit.
    EXPECT_EQ(s.hits[1].primitive, 10);
    EXPECT_EQ(s.hits[2].primitive, 7);

    // maxD2 applies to the result: distance 2 is past 1.5 + 0.
    setThreshold(1.5, 0);
    // The second query is 1 below its triangle and so within 1.5. The first one finds a triangle
    // but loses it to the limit, which leaves primitive -1 and a blend of 1.
    query({{4.5, -2, 0}, {6, -1, 0}});
    EXPECT_EQ(s.hits[0].primitive, -1);
    EXPECT_EQ(s.vertexBlend[0], 1.0f);
    EXPECT_EQ(s.hits[1].primitive, 7);

    // In the band: distance 2 with threshold 1 and width 2.
    setThreshold(1, 2);
    // The reach is 1 + 2 = 3, and (2 - 1) / 2 puts the query halfway into the band.
    query({{6, -2, 0}});
    EXPECT_EQ(s.hits[0].primitive, 7);
    EXPECT_EQ(s.vertexBlend[0], static_cast<float>(kernel(kKernelElendt, 0.5)));

    // No selected source primitive, or an unselected destination vertex.
    s.sourcePrimitives.clear();
    runVertexStage(source, dest, settings, s);
    EXPECT_EQ(s.hits[0].primitive, -1);
    // The source selection is restored before the destination vertices are cleared, so the second
    // miss can only come from the destination side.
    ASSERT_TRUE(selectTransferElements(source, "", 0, s.sourcePoints, s.sourcePrimitives, nullptr,
                                       s.patternResult, nullptr, nullptr));
    s.destVertices.clear();
    runVertexStage(source, dest, settings, s);
    EXPECT_EQ(s.hits[0].primitive, -1);
}

TEST_F(TransferVertexTest, HierarchyFindsTheBruteForceNearestTriangle) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 20);
    std::uniform_real_distribution<double> small(-0.7, 0.7);
    std::vector<std::array<double, 3>> points;
    std::vector<Prim> prims;
    for (int i = 0; i < 400; ++i) {
        // Each triangle stays within 0.7 of its centre on every axis, small against the cube of
        // 20, so bounding boxes can rule out most of the 400.
        const std::array<double, 3> c{u(rng), u(rng), u(rng)};
        for (int k = 0; k < 3; ++k) {
            points.push_back({c[0] + small(rng), c[1] + small(rng), c[2] + small(rng)});
        }
        prims.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
    }
    build(source, points, prims);
    std::vector<std::array<double, 3>> queries;
    for (int i = 0; i < 300; ++i) {
        queries.push_back({u(rng), u(rng), u(rng)});
    }
    settings.blend.threshold = false;
    settings.maxD2 = kInf;
    query(queries);
    for (size_t i = 0; i < queries.size(); ++i) {
        const math::Vec3d q{queries[i][0], queries[i][1], queries[i][2]};
        int32_t nearest = -1;
        double best = kInf;
        for (int p = 0; p < 400; ++p) {
            // The corners are rounded to float before measuring, so the brute force does not use
            // the generated doubles; where two triangles are almost equally near, that difference
            // could change the winner.
            const auto at = [&](int k) {
                const auto& v = points[3 * p + k];
                return math::Vec3d{static_cast<float>(v[0]), static_cast<float>(v[1]),
                                   static_cast<float>(v[2])};
            };
            double a = 0, b = 0, w = 0;
            math::closestOnTriangle(q, at(0), at(1), at(2), a, b, w);
            // The three barycentric weights rebuild the nearest point on the triangle, and
            // subtracting the query gives the distance vector.
            const math::Vec3d d = at(0) * a + at(1) * b + at(2) * w - q;
            const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            // A strict comparison keeps the lowest primitive number when distances are equal.
            if (d2 < best) {
                best = d2;
                nearest = p;
            }
        }
        EXPECT_EQ(s.hits[i].primitive, nearest) << i;
    }
}

// Grids of 150 x 150 and 140 x 140 quads, the second shifted and raised:
// every stage looks at the stop along its searches, and a stop that never
// comes leaves what it finds as it is without a stop.
TEST(TransferStages, EachStageStopsAndANeverStopChangesNothing) {
    StringsTable strings;
    Detail source(&strings);
    Detail dest(&strings);
    generators::GridShape shape;
    shape.rows = 150;
    shape.cols = 150;
    generators::buildGrid(source, shape, nullptr);
    shape.rows = 140;
    shape.cols = 140;
    shape.t[0] = 0.1f;
    shape.t[1] = 0.05f;
    generators::buildGrid(dest, shape, nullptr);
    const auto stage = [&](auto run) {
        // Each call gets its own scratch and selections, so a run cannot pass by reading what an
        // earlier one left. run is captured by value because the parameter is gone once the outer
        // lambda returns; the details are captured by reference and outlive the stages.
        return [&, run](const CookStop& stop) {
            TransferScratch s;
            EXPECT_TRUE(selectTransferElements(source, "", 1, s.sourcePoints, s.sourcePrimitives, nullptr,
                                               s.patternResult, nullptr, nullptr));
            EXPECT_TRUE(selectTransferElements(dest, "", 1, s.destPoints, s.destPrimitives, &s.destVertices,
                                               s.patternResult, nullptr, nullptr));
            TransferSettings settings;
            settings.samples = 4;
            settings.radius = 1;
            // The threshold is not switched on here, so the infinite reach agrees with the default
            // blend settings.
            settings.maxD2 = kInf;
            settings.stop = stop;
            return run(settings, s);
        };
    };
    const auto samples = [](const TransferSamples& t) {
        // The digest covers the whole index, count and weight arrays, so one changed sample or a
        // different order is enough to alter it.
        return test::ValuesDigest().addAll(t.indices).addAll(t.counts).addAll(t.weights).value();
    };
    const struct {
        const char* what;
        std::function<uint64_t(const CookStop& stop)> run;
    } stages[] = {
        {"point samples", stage([&](const TransferSettings& settings, TransferScratch& s) {
             EXPECT_TRUE(runPointStage(source, dest, settings, s));
             return samples(s.pointSamples);
         })},
        {"primitive samples", stage([&](const TransferSettings& settings, TransferScratch& s) {
             EXPECT_TRUE(runPrimitiveStage(source, dest, settings, s));
             return samples(s.primitiveSamples);
         })},
        {"vertex hits", stage([&](const TransferSettings& settings, TransferScratch& s) {
             runVertexStage(source, dest, settings, s);
             test::ValuesDigest digest;
             digest.addAll(s.vertexBlend);
             for (const VertexHit& hit : s.hits) {
                 digest.add(hit.primitive).add(hit.part).add(hit.w0).add(hit.w1).add(hit.w2);
             }
             return digest.value();
         })},
    };
    for (const auto& c : stages) {
        SCOPED_TRACE(c.what);
        // The first check needs a stage to poll at least once; a stage that ran through without
        // asking would not be interrupted.
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { c.run(asked.stop()); }));
        // A limit of 1073741824 polls stands for a stop that is asked but does not come, and its
        // digest must equal that of a default CookStop.
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(c.run(never.stop()), c.run(CookStop()));
    }
}

}  // namespace
}  // namespace zv::geo::attributes
