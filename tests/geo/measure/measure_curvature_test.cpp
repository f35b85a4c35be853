/*
 * Checks the curvature measures on meshes whose answers follow from geometry: closed solids, flat
 * grids, a right-angled fold and a half cylinder. Each test builds a mesh into the fixture's
 * detail, fills in settings, calls run() and reads the result per point or per primitive. Settings
 * last from one run() to the next within a test, so later steps change only what differs. The last
 * test checks that a stopped run is reported and that later results stay the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geo/measure/measure_test_support.h"
#include "support/stop_requests.h"

namespace zv::measure_test {
namespace {

using MeasureCurvature = MeasureTest;

constexpr double kPi = std::numbers::pi;

// The regular octahedron, every face clockwise seen from outside.
void buildOctahedron(MeasureTest& t) {
    // Points 0 and 1 lie on the x axis, 2 and 3 on y, 4 and 5 on z. The first four faces meet at
    // point 4 and the other four at point 5.
    t.build({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, {{{0, 4, 2}},
                                                                                    {{2, 4, 1}},
                                                                                    {{1, 4, 3}},
                                                                                    {{3, 4, 0}},
                                                                                    {{0, 2, 5}},
                                                                                    {{2, 1, 5}},
                                                                                    {{1, 3, 5}},
                                                                                    {{3, 0, 5}}});
}

// The angle defects of a closed surface without holes sum to 4 pi. A cube has 8 corners of pi / 2;
// an octahedron has 6 points where four angles of pi / 3 meet, each leaving 2 pi - 4 pi / 3 = 2 pi
// / 3. The sum must hold for primitives too, so sharing the defects out may lose nothing.
TEST_F(MeasureCurvature, GaussianDefectsOfClosedMeshesSumToFourPi) {
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kGaussian;
    for (const bool points : {true, false}) {
        settings.points = points;
        normals_test::buildCube(detail);
        run();
        EXPECT_NEAR(sum(), 4 * kPi, 1e-5) << "cube, points " << points;
        buildOctahedron(*this);
        run();
        EXPECT_NEAR(sum(), 4 * kPi, 1e-5) << "octahedron, points " << points;
    }
    settings.points = true;
    normals_test::buildCube(detail);
    run();
    // Three right angles meet at each corner.
    expectValue(0, {kPi / 2}, 1e-6);
}

// The grid has 4 x 4 points, of which 5 and 10 are interior: 2 pi less four right angles is 0. On
// the boundary the angles are taken from pi instead, which leaves pi / 2 at a corner and 0 along
// an edge.
TEST_F(MeasureCurvature, FlatGridHasNoGaussianCurvatureInsideAndPiMinusAnglesOnItsBoundary) {
    buildGrid(3, 3);
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kGaussian;
    settings.points = true;
    run();
    expectValue(5, {0});
    expectValue(10, {0});
    // A corner has one right angle, an edge point two.
    expectValue(0, {kPi / 2});
    expectValue(1, {0});
}

TEST_F(MeasureCurvature, ConsistentlyWoundFlatMeshHasNoMeanCurvature) {
    // Two convex quads and a convex pentagon, so that fan diagonals take part.
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0.8f, 0}, {0, 1, 0}, {2, 2, 0}, {0, 2, 0}},
          {{{0, 1, 4, 5}}, {{1, 2, 3, 4}}, {{5, 4, 3, 6, 7}}});
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kMean;
    for (const bool points : {true, false}) {
        settings.points = points;
        run();
        // owner() follows settings.points, so the loop covers all points in the first round and
        // all primitives in the second.
        for (int64_t e = 0; e < detail.attributes(owner()).elementCount; ++e) {
            expectValue(e, {0});
        }
    }
}

TEST_F(MeasureCurvature, FoldedEdgeGivesMeanCurvatureOfOppositeSignPerFoldDirection) {
    // Two unit squares folded by a right angle along the x axis.
    const auto mean = [&](float z) {
        // The squares run along their shared edge in opposite directions, 0 to 1 and 1 to 0, so
        // their windings agree. The sign of z alone then decides which way the fold goes.
        build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, z}, {0, 0, z}},
              {{{0, 1, 2, 3}}, {{1, 0, 5, 4}}});
        settings.measure = gm::kCurvature;
        settings.curvatureType = gm::kMean;
        run();
        return scalar(0);
    };
    const double up = mean(-1);
    const double down = mean(1);
    // Each square gets a quarter of fold angle times edge length: 0.25 x pi / 2 x 1, about 0.393.
    EXPECT_NEAR(std::abs(up), 0.25 * kPi / 2 * 1, 1e-6);
    EXPECT_NEAR(up, -down, 1e-9);
}

TEST_F(MeasureCurvature, AbsoluteSmallerPrincipalIsNeverNegative) {
    buildOctahedron(*this);
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kPrincipal;
    settings.absolute = true;
    // Takes the smaller of the two principal values, the one that could come out negative if it
    // were not made absolute.
    settings.larger = false;
    settings.points = true;
    run();
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_GE(scalar(p), 0);
    }
}

TEST_F(MeasureCurvature, PrincipalDirectionIsAUnitTangentAndUmbilicsGetNone) {
    // A half cylinder of quads around the x axis: one curved direction.
    std::vector<math::Vec3<float>> points;
    // Nine rings of three points each; the point at ring i and position x has index i * 3 + x.
    for (int i = 0; i <= 8; ++i) {
        const double a = kPi * i / 8;
        for (int x = 0; x <= 2; ++x) {
            points.push_back(
                {static_cast<float>(x), static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
        }
    }
    std::vector<Prim> prims;
    for (int i = 0; i < 8; ++i) {
        for (int x = 0; x < 2; ++x) {
            // Each quad joins ring i to ring i + 1. Two are added per i, so primitive 7, read
            // below, is the one at i = 3, x = 1, away from the straight edges of the half
            // cylinder.
            const int64_t a = i * 3 + x;
            prims.push_back({{a, a + 3, a + 4, a + 1}});
        }
    }
    build(points, prims);
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kPrincipal;
    settings.reportAs = gm::kReportDirection;
    settings.larger = true;
    settings.absolute = true;
    run();
    const std::vector<double> d = value(7);
    ASSERT_EQ(d.size(), 3u);
    // Tests the squared length, which is 1 for a unit vector whatever its direction or sign.
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1, 1e-6);

    // The vector report with both scale independence and the area division
    // divides by the square root of the area, as scale independence alone.
    settings.reportAs = gm::kReportVector;
    const auto vectorAt = [&](bool scaleIndependent, bool divide) {
        settings.scaleIndependent = scaleIndependent;
        settings.divideByArea = divide;
        run();
        return value(7);
    };
    const std::vector<double> both = vectorAt(true, true);
    // This quad's area is about 0.39 and not 1, so dividing by the area and by its square root
    // give different vectors. The comparison with zero keeps the equality from holding trivially.
    EXPECT_EQ(both, vectorAt(true, false));
    EXPECT_NE(both, vectorAt(false, true));
    EXPECT_NE(both, std::vector<double>(3, 0.0));
    settings.reportAs = gm::kReportDirection;

    // Every octahedron point is umbilic: equal values give no direction.
    buildOctahedron(*this);
    settings.points = true;
    run();
    // Point 4 is the apex on +z, where four equal faces meet.
    expectValue(4, {0, 0, 0});
}

// A wavy grid of 150 x 120 quadrilaterals: its passes look at the stop
// along their loops, so a stop lands inside one of them.
TEST_F(MeasureCurvature, PrincipalCurvatureStopsAndANeverStopChangesNothing) {
    buildGrid(150, 120);
    // Bends the flat grid by writing z in place, so that the curvature varies from point to point.
    for (int64_t p = 0; p < detail.pointCount(); ++p) {
        const double x = detail.P()->getAsDouble(p, 0);
        const double y = detail.P()->getAsDouble(p, 1);
        detail.P()->setFromDouble(p, 2, std::sin(0.3 * x) * std::cos(0.2 * y));
    }
    settings.points = true;
    settings.measure = gm::kCurvature;
    settings.curvatureType = gm::kPrincipal;
    settings.reportAs = gm::kReportVector;
    run();
    // Keeps the results of a run without a stop as the reference for the last one.
    std::vector<std::vector<double>> whole;
    for (int64_t p = 0; p < detail.pointCount(); ++p) {
        whole.push_back(value(p));
    }
    for (const int64_t polls : {0, 3, 30}) {
        const zv::test::StopAfterPolls asked(polls);
        // Each stop object lives for one round only, so settings.stop has to be replaced before
        // the next run().
        settings.stop = asked.stop();
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { run(); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    settings.stop = never.stop();
    // Runs on the same detail that the stopped runs worked on, so exact equality also shows that
    // they left nothing behind that changes the result.
    run();
    for (int64_t p = 0; p < detail.pointCount(); ++p) {
        ASSERT_EQ(value(p), whole[static_cast<size_t>(p)]) << p;
    }
}

}  // namespace
}  // namespace zv::measure_test
