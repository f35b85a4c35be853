#pragma once

// Polygon reduction by edge collapses, cheapest first, on triangles grouped
// by their input polygons.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::polyreduce {

// Read while a reduction runs; ids are not checked.
struct Input {
    TrackedVector<math::Vec3d> points;
    // Three point ids per triangle in the polygon's winding; entry 3t + k is corner k of triangle t.
    TrackedVector<int32_t> triangles;
    // First triangle of each input polygon, then the triangle count.
    TrackedVector<int32_t> polygonStarts;
    // Per point, nonzero locks it; may be empty.
    TrackedVector<uint8_t> lockedPoints;
    // Per point, scales its whole quadric; may be empty.
    TrackedVector<float> pointWeights;
    // Per triangle, scales its area weight; may be empty.
    TrackedVector<float> triangleWeights;
    // Per corner; corners of one point with different classes lie on either side of a seam. May be empty.
    TrackedVector<int32_t> cornerSeams;
};

struct Options {
    // 0 percent of the polygons, 1 percent of the points, 2 polygon count, 3 point count.
    int32_t target = 0;
    double percentage = 100;
    int64_t finalCount = 1000;
    bool reducePassedTarget = false;
    double qualityTolerance = 0.00001;
    bool useNormalDevThreshold = false;
    // Degrees.
    double normalDevThreshold = 90;
    bool originalPoints = false;
    bool preserveQuads = false;
    double equalizeLengths = 1e-10;
    double boundaryWeight = 1;
    double seamWeight = 1;
    // Looked at between the passes of the setup, the sweeps and the output
    // polygons, and along their loops.
    CookStop stop;
};

enum class PointClass : uint8_t { Interior = 0, Boundary = 1, Seam = 2, Locked = 3 };

class Reducer {
public:
    struct Polygon {
        int32_t source = 0;
        int32_t firstCorner = 0;
        int32_t cornerCount = 0;
        bool intact = false;
    };
    struct Impl;

    Reducer();
    ~Reducer();
    Reducer(const Reducer&) = delete;
    Reducer& operator=(const Reducer&) = delete;

    // One complete reduction; the input must stay valid until it returns.
    // Throws kCookInterrupted when the options' stop is requested.
    void run(const Input& input, const Options& options);

    // The accessors check no range; they stay valid after releaseWork.
    bool alive(int point) const;
    bool moved(int point) const;
    math::Vec3d position(int point) const;
    int nearestTriangle(int point) const;
    int cornerPoint(int corner) const;
    // -1 for a corner moved from another point by a collapse.
    int cornerOrigin(int corner) const;
    // Frees the working arrays that the accessors do not read.
    void releaseWork();

    // Output polygon i uses corners[firstCorner .. firstCorner + cornerCount - 1], working corner ids.
    TrackedVector<Polygon> polygons;
    TrackedVector<int32_t> corners;
    TrackedPtr<Impl> impl;
};

}  // namespace zv::geo::polyreduce
