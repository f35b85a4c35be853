/*
 * Runs the whole remesher and checks the resulting mesh as well as its response to stop requests.
 * The shape tests look at closedness, edge length, triangle quality and distance to the input
 * surface. The stop tests interrupt a run after a chosen number of polls and expect no output,
 * then compare uninterrupted runs exactly, since polling must not change the result. A fresh
 * remesher is used for each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geo/remesh/remesh_meshes.h"
#include "geo/remesh/remesher.h"
#include "geo/remesh/sizing.h"
#include "support/stop_requests.h"

namespace zv::geo::remesh {
namespace {

// Sums over triangle corners, so in a closed mesh each edge counts twice in both the sum and the
// divisor, and the mean is unaffected. The list must not be empty, as the divisor is its length.
double meanEdge(const Remesher& r) {
    double sum = 0;
    for (size_t c = 0; c < r.triangles.size(); ++c) {
        // The last corner of a triangle wraps to its first: corner 5 is followed by 3.
        const size_t n = c % 3 == 2 ? c - 2 : c + 1;
        sum += math::length(r.points[static_cast<size_t>(r.triangles[c])].position -
                            r.points[static_cast<size_t>(r.triangles[n])].position);
    }
    return sum / static_cast<double>(r.triangles.size());
}

TEST(RemesherRunTest, ClosedSphereStaysClosedOnItsSurfaceNearTheTarget) {
    const Input in = test::bumpySphere(12);
    // The input's edges are about 0.1 long, so the first target forces refinement and the second
    // coarsening.
    for (double target : {0.05, 0.3}) {
        SCOPED_TRACE(target);
        Options options;
        options.targetSize = target;
        options.iterations = 3;
        Remesher r;
        r.run(in, options);
        ASSERT_TRUE(test::closedAndConsistent(r.triangles));
        const double mean = meanEdge(r);
        EXPECT_GT(mean, 0.7 * target);
        EXPECT_LT(mean, 1.3 * target);
        double quality = 0;
        for (size_t c = 0; c < r.triangles.size(); c += 3) {
            quality += triangleQuality(r.points[static_cast<size_t>(r.triangles[c])].position,
                                       r.points[static_cast<size_t>(r.triangles[c + 1])].position,
                                       r.points[static_cast<size_t>(r.triangles[c + 2])].position);
        }
        // An equilateral triangle scores 1 and a degenerate one 0, so a mean above 0.8 rules out a
        // mesh made largely of slivers.
        EXPECT_GT(quality / static_cast<double>(r.triangles.size() / 3), 0.8);
        // Every point lies close to the input surface (the midpoints of the
        // last splits sag), and its located triangle is an input triangle.
        for (const Remesher::Point& p : r.points) {
            ASSERT_GE(p.triangle, 0);
            ASSERT_LT(static_cast<size_t>(p.triangle), in.triangles.size() / 3);
            double u = 0;
            double v = 0;
            const int t = r.nearest(p.position, nullptr, p.triangle, u, v);
            ASSERT_GE(t, 0);
            const size_t ts = static_cast<size_t>(t);
            // u weighs the second corner and v the third, which leaves 1 - u - v for the first.
            const math::Vec3d on = in.points[static_cast<size_t>(in.triangles[3 * ts])] * (1 - u - v) +
                                   in.points[static_cast<size_t>(in.triangles[3 * ts + 1])] * u +
                                   in.points[static_cast<size_t>(in.triangles[3 * ts + 2])] * v;
            // The allowance grows with the target: 0.0125 for 0.05 and 0.075 for 0.3.
            EXPECT_LT(math::length(on - p.position), 0.25 * target);
        }
    }
}

TEST(RemesherRunTest, StopsWithinTheStepsOfARound) {
    const Input in = test::bumpySphere(12);
    Options options;
    options.targetSize = 0.05;
    options.iterations = 1;
    // The reference for the run at the end, made without any stop.
    Remesher whole;
    whole.run(in, options);
    // One round has four steps; a stop after four polls lands inside them.
    for (const int64_t polls : {0, 4, 40}) {
        const zv::test::StopAfterPolls asked(polls);
        options.stop = asked.stop();
        Remesher r;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { r.run(in, options); })) << polls;
        EXPECT_TRUE(r.triangles.empty()) << polls;
    }
    // A limit far beyond the polls of this run, so the stop is asked but does not trigger.
    const zv::test::StopAfterPolls never(1 << 30);
    options.stop = never.stop();
    Remesher r;
    r.run(in, options);
    EXPECT_EQ(r.triangles, whole.triangles);
    ASSERT_EQ(r.points.size(), whole.points.size());
    for (size_t p = 0; p < r.points.size(); ++p) {
        EXPECT_EQ(r.points[p].position, whole.points[p].position) << p;
    }
}

// 60,000 corners: the load, the room for a round and the finish look at the
// stop along their lists. A stop at any of the polls of a whole run ends it
// with the interruption and no output.
TEST(RemesherRunTest, ALargeMeshStopsAtEveryPollOfItsLists) {
    const Input in = test::grid(100);
    Options options;
    options.targetSize = 1.0;
    options.iterations = 1;
    const zv::test::CountPolls counted;
    options.stop = counted.stop();
    Remesher whole;
    whole.run(in, options);
    const int64_t polls = counted.polls();
    // Far more polls than one round has steps, which shows that the long lists are polled along
    // their length.
    ASSERT_GT(polls, 60);
    // Samples the polls to bound the number of runs: 1000 polls give a step of 20 and 50 runs. k
    // stays below the count, because a later stop would not be reached.
    for (int64_t k = 0; k < polls; k += std::max<int64_t>(1, polls / 50)) {
        const zv::test::StopAfterPolls asked(k);
        options.stop = asked.stop();
        Remesher r;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { r.run(in, options); })) << k;
        EXPECT_TRUE(r.points.empty() && r.triangles.empty()) << k;
    }
    options.stop = {};
    Remesher again;
    // Run with no stop set, this must equal the counted run exactly.
    again.run(in, options);
    EXPECT_EQ(again.triangles, whole.triangles);
    ASSERT_EQ(again.points.size(), whole.points.size());
    for (size_t p = 0; p < again.points.size(); ++p) {
        EXPECT_EQ(again.points[p].position, whole.points[p].position) << p;
    }
}

TEST(RemesherRunTest, AdaptiveSizesRefineWhereTheSurfaceBends) {
    const Input plain = test::bumpySphere(12);
    Input in = plain;
    SizingOptions sizing;
    sizing.minSize = 0.02;
    sizing.maxSize = 0.5;
    // The sizes are written into the same input that the remesher then reads, in place of one
    // target for the whole mesh.
    adaptiveSizes(in, sizing, nullptr, nullptr, nullptr, in.sizes);
    Remesher r;
    r.run(in, {});
    ASSERT_TRUE(test::closedAndConsistent(r.triangles));
    for (const Remesher::Point& p : r.points) {
        // The limits are compared as floats because 0.02f lies slightly below 0.02, so a size
        // right at the limit would fail against the double.
        EXPECT_GE(p.size, 0.02f);
        EXPECT_LE(p.size, 0.5f);
    }
}

}  // namespace
}  // namespace zv::geo::remesh
