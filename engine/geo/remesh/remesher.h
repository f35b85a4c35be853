#pragma once

// Remeshing of a triangle mesh towards a target edge length, uniform or per
// point, keeping hard edges, locked points, open boundaries, seams and
// non-manifold edges, with every new point on the input surface.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::remesh {

// Read by run and by nearest: it must stay alive and unchanged until
// releaseWork or the next run. Optional arrays of the wrong length are ignored.
struct Input {
    TrackedVector<math::Vec3d> points;
    // Three point ids per triangle; entry c is corner c.
    TrackedVector<int32_t> triangles;
    // Per corner, nonzero marks the edge to the next corner of its triangle hard.
    TrackedVector<uint8_t> hardEdges;
    // Per point, nonzero keeps it fixed.
    TrackedVector<uint8_t> hardPoints;
    // Per point; lengths are measured between these positions when given.
    TrackedVector<math::Vec3d> referencePoints;
    // Target edge length per point.
    TrackedVector<float> sizes;
    // seamComponents values per corner; an edge whose sides differ is a seam.
    TrackedVector<float> seamValues;
    int32_t seamComponents = 0;
};

struct Options {
    int32_t iterations = 2;
    // Above 0 the rounds smooth; at 0 or less sharp edges are kept as creases.
    double smoothing = 0.1;
    // Only edge flips run.
    bool inputPointsOnly = false;
    double targetSize = 0.2;
    // Looked at between the passes of the loading, before every step of
    // every round and along the loops of both.
    CookStop stop;
};

class Remesher {
public:
    struct Point {
        math::Vec3d position;
        int32_t workIndex = -1;
        // The input point this one copies, else -1.
        int32_t sourcePoint = -1;
        uint8_t moved = 0;
        // Input triangle the point was last located on, with the weights of
        // its second and third corner.
        int32_t triangle = -1;
        float u = 0;
        float v = 0;
        float size = 0;
        // Points made on hard edges: the input edge they lie on and where.
        int32_t segmentStart = -1;
        int32_t segmentEnd = -1;
        float segmentT = 0;
    };
    struct Impl;

    Remesher();
    ~Remesher();
    Remesher(const Remesher&) = delete;
    Remesher& operator=(const Remesher&) = delete;

    // Fills points, triangles and hardEdges. Throws CookError "Too many
    // elements." when the mesh would pass 32-bit corner ids, and
    // kCookInterrupted when the stop is requested.
    void run(const Input& input, const Options& options);
    // The input triangle nearest to p, skipping triangles facing away from a
    // given normal, with the weights of its second and third corner; the hint
    // triangle is tried first. -1 when nothing is found or after releaseWork.
    int nearest(const math::Vec3d& p, const math::Vec3d* normal, int hint, double& u, double& v) const;
    void releaseWork();

    TrackedVector<Point> points;
    TrackedVector<int32_t> triangles;
    // Per output corner, 1 when its edge is hard.
    TrackedVector<uint8_t> hardEdges;
    TrackedPtr<Impl> impl;
};

}  // namespace zv::geo::remesh
