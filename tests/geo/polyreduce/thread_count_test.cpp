/*
 * Runs complete reductions of the same input in task arenas of 1, 2, 4 and 8 threads and demands
 * identical results, down to the float positions. reduce() copies what a run leaves in the Reducer
 * and its Impl into an Outcome of flat vectors, and the single-threaded Outcome is the reference
 * for the others. The cases vary polygon size, goal, seams, weights, locks and quality options so
 * that different parts of the reducer take part.
 */
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

// Everything a run leaves for its caller.
struct Outcome {
    // Four numbers per polygon: source, first corner, corner count and 1 or 0 for intact. The
    // order of polygons counts in the comparison too.
    std::vector<int32_t> polygons;
    std::vector<int32_t> corners;
    std::vector<int32_t> cornerPoints;
    std::vector<int32_t> cornerOrigins;
    std::vector<uint8_t> pointState;
    // Three floats per point, compared with ==, so no rounding difference between thread counts is
    // tolerated.
    std::vector<float> positions;
    std::vector<int32_t> nearest;
    int32_t sweeps = 0;
    double totalArea = 0;
    bool operator==(const Outcome& o) const {
        return polygons == o.polygons && corners == o.corners && cornerPoints == o.cornerPoints &&
               cornerOrigins == o.cornerOrigins && pointState == o.pointState && positions == o.positions &&
               nearest == o.nearest && sweeps == o.sweeps && totalArea == o.totalArea;
    }
};

// Uses a new Reducer for each call, so nothing carries over from one thread count to the next.
Outcome reduce(const Input& in, const Options& options, int threads) {
    Reducer r;
    // Parallel work started inside execute() stays in this arena and so under its thread limit.
    // The call returns after the run has finished, which makes the reads below free of races.
    tbb::task_arena(threads).execute([&] { r.run(in, options); });
    // Read before any releaseWork(), which would empty the pointData copied below.
    const Reducer::Impl& w = *r.impl;
    Outcome o;
    for (const Reducer::Polygon& p : r.polygons) {
        o.polygons.insert(o.polygons.end(), {p.source, p.firstCorner, p.cornerCount, p.intact ? 1 : 0});
    }
    o.corners.assign(r.corners.begin(), r.corners.end());
    for (const Corner& c : w.cornerData) {
        o.cornerPoints.push_back(c.point);
        o.cornerOrigins.push_back(c.origin);
    }
    for (const PointData& p : w.pointData) {
        o.pointState.push_back(p.state);
        o.positions.insert(o.positions.end(), {p.position.x, p.position.y, p.position.z});
    }
    o.nearest.assign(w.nearest.begin(), w.nearest.end());
    o.sweeps = w.sweep;
    o.totalArea = w.totalArea;
    return o;
}

// Seam classes splitting every point's corners at x = split.
void addSeam(Input& in, double split) {
    in.cornerSeams.assign(in.triangles.size(), 0);
    for (size_t t = 0; t < in.triangles.size(); t += 3) {
        // x sums the three corners, so comparing it with 3 * split tests the triangle's centroid
        // without a division. One class goes to all three corners, which keeps the seam on
        // triangle edges.
        double x = 0;
        for (size_t k = 0; k < 3; ++k) {
            x += in.points[static_cast<size_t>(in.triangles[t + k])].x;
        }
        for (size_t k = 0; k < 3; ++k) {
            in.cornerSeams[t + k] = x < 3 * split ? 0 : 1;
        }
    }
}

// The parallel set-up, evaluations and nearest-triangle searches give the
// result of one thread at every thread count.
TEST(ReducerThreadsTest, SameResultAtEveryThreadCount) {
    const struct {
        const char* name;
        // A function, so that a grid is built when its case runs and freed after it.
        std::function<Input()> input;
        std::function<void(Options&)> options;
    } cases[] = {
        {"triangles to a polygon percentage", [] { return test::bumpyGrid(90, 0); },
         [](Options& o) {
             o.percentage = 10;
         }},
        {"triangles to a point count", [] { return test::bumpyGrid(90, 0); },
         [](Options& o) {
             o.target = 3;
             o.finalCount = 700;
         }},
        {"quads", [] { return test::bumpyGrid(90); },
         [](Options& o) {
             o.percentage = 15;
         }},
        {"quads preserved", [] { return test::bumpyGrid(90); },
         [](Options& o) {
             o.percentage = 40;
             o.preserveQuads = true;
         }},
        {"polygons of eight cells", [] { return test::bumpyGrid(90, 8); },
         [](Options& o) {
             o.percentage = 30;
         }},
        {"seams, weights and locked points",
         [] {
             Input in = test::bumpyGrid(90, 0);
             addSeam(in, 44.5);
             in.pointWeights.assign(in.points.size(), 1);
             in.lockedPoints.assign(in.points.size(), 0);
             // Every seventh point gets weight 5, and for every third of those the point at half
             // its index is locked: p = 21 puts the weight on 21 and the lock on 10. Halving keeps
             // the index in range and mostly separates the two effects.
             for (size_t p = 0; p < in.points.size(); p += 7) {
                 in.pointWeights[p] = 5;
                 in.lockedPoints[p / 2] = p % 3 == 0 ? 1 : 0;
             }
             return in;
         },
         [](Options& o) {
             o.percentage = 12;
         }},
        {"normal deviation and equalized lengths", [] { return test::bumpyGrid(90, 0); },
         [](Options& o) {
             o.percentage = 10;
             o.useNormalDevThreshold = true;
             o.normalDevThreshold = 25;
             o.equalizeLengths = 0.3;
         }},
        {"past the target", [] { return test::bumpyGrid(90); },
         [](Options& o) {
             o.percentage = 60;
             o.reducePassedTarget = true;
             o.qualityTolerance = 0.1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Input in = c.input();
        Options options;
        c.options(options);
        const Outcome one = reduce(in, options, 1);
        // Guards against an empty comparison: a reducer that did nothing would also agree at every
        // thread count. Outcome stores four numbers per polygon, hence the factor 4.
        EXPECT_LT(one.polygons.size(), 4 * (in.polygonStarts.size() - 1));
        for (int threads : {2, 4, 8}) {
            EXPECT_TRUE(reduce(in, options, threads) == one) << threads;
        }
    }
}

}  // namespace
}  // namespace zv::geo::polyreduce
