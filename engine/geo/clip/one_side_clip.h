#pragma once

// The one-sided mode of the plane clip: cuts geometry at a plane and keeps
// one side. Masked closed polygons and open polylines are cut, masked curves kept or dropped whole, unmasked
// primitives copied unchanged. The output is rebuilt with the kept input
// points first, in input order, then one point per cut edge; attributes and
// groups follow their source elements. The index maps left behind carry a
// caller's own per-element data over to the output.
//
// Indices are 32-bit: inputs must hold fewer than 2^29 points and vertices.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/index_hash_map.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::clip {

class OneSideClip {
public:
    // One output vertex: an input point (point >= 0) or cut point -(point + 1);
    // the input vertex it copies, or the two vertices of its cut edge with the
    // cut's position from vertexA's point toward vertexB's (vertexB -1 and
    // weight 0 for a copy).
    struct ClipVertex {
        int32_t point;
        int32_t vertexA;
        int32_t vertexB;
        float weight;
    };
    // One output primitive over clipVertices[firstVertex, firstVertex + vertexCount).
    struct ClipPrim {
        int32_t source;
        int32_t firstVertex;
        int32_t vertexCount;
        uint8_t closed;
        // Taken over unchanged, curve information included.
        uint8_t wholeCopy;
    };
    // A new point at pointA + t * (pointB - pointA); pointA is the point of
    // the vertex the edge was first cut from.
    struct CutPoint {
        int32_t pointA;
        int32_t pointB;
        float t;
    };

    // Rebuilds out (a container other than in) from in, cut at the plane
    // through origin with normal (any non-zero length). keepPositive keeps
    // the side the normal points to, else the other; points within 1e-5 of
    // the plane lie on it and stay. primMask holds one entry per input
    // primitive (1 clip, 0 copy); primitives past its end are copied. The
    // stop (by default the thread's current one) is looked at every so many
    // primitives and vertices; throws CookError kCookInterrupted once it is
    // requested.
    void run(Detail& out, const Detail& in, const math::Vec3<float>& origin, const math::Vec3<float>& normal,
             bool keepPositive, const CookStop& stop = CookStop::current());

    // Set by the caller before run.
    TrackedVector<uint8_t> primMask;
    // After run: the input primitive of each output primitive, the input
    // point of each output point (-1 for a cut point), the output point of
    // each input point (-1 when removed) and the clipVertices record of each
    // output vertex.
    TrackedVector<int32_t> primSource;
    TrackedVector<int32_t> pointSource;
    TrackedVector<int32_t> pointMap;
    TrackedVector<double> distances;
    TrackedVector<ClipVertex> clipVertices;
    TrackedVector<ClipPrim> clipPrims;
    TrackedVector<CutPoint> cutPoints;
    IndexHashMap edgeCuts;
    TrackedVector<int32_t> clipVertexOf;

private:
    // The records of one input primitive.
    void copyWhole(const Detail& in, int64_t prim, int64_t first, int32_t count, bool closed);
    void clipClosed(const Detail& in, int64_t prim, int64_t first, int32_t count, double side);
    void clipOpen(const Detail& in, int64_t prim, int64_t first, int32_t count, double side);
    ClipVertex cutEdge(const Detail& in, int64_t a, int64_t b);
    ClipVertex copiedVertex(const Detail& in, int64_t v) const;

    void numberPoints(const Detail& in);
    void writeTopology(Detail& out, const Detail& in);
    // Attributes, groups and edge groups of in onto the rebuilt out.
    void transfer(Detail& out, const Detail& in) const;

    int64_t keptPoints_ = 0;
    CookStop stop_;
};

}  // namespace zv::geo::clip
