#pragma once

// The records of the wire builder: an edge of the wire graph, a ring of tube
// points, a ring that ends at a smooth joint, and one batch of tube or joint
// work with everything it adds to the output.

#include <array>
#include <cstdint>

#include "core/element_source.h"
#include "core/math/convex_hull.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::wire {

// An undirected edge between two input points; dir is the point it starts
// at in the last wired polygon that holds it.
struct WireEdge {
    int32_t lo;
    int32_t hi;
    int32_t dir;
};

// Consecutive batch points firstPoint .. firstPoint + size - 1.
struct TubeRing {
    int64_t firstPoint;
    int32_t size;
};

// A ring of tube points ending at the smooth joint point.
struct JointRing {
    int32_t point;
    int32_t ringStart;
    int32_t ringSize;
};

// A tube batch covers chains [firstChain, endChain); a joint batch covers
// joint groups [firstChain, endChain). polyStart starts as {0} and gains the
// size of polyVertices after every polygon.
struct WireBatch {
    WireBatch();
    WireBatch(int32_t first, int32_t end);
    WireBatch(WireBatch&& other) noexcept = default;
    WireBatch& operator=(WireBatch&& other) noexcept = default;
    WireBatch(const WireBatch&) = delete;
    WireBatch& operator=(const WireBatch&) = delete;
    ~WireBatch() = default;

    int32_t firstChain = 0;
    int32_t endChain = 0;
    TrackedVector<math::Vec3<double>> points;
    TrackedVector<ElementSource> pointSources;
    TrackedVector<int32_t> polyStart;
    // Batch-local points in a tube batch until renumbered, wire point
    // numbers in a joint batch.
    TrackedVector<int32_t> polyVertices;
    TrackedVector<std::array<float, 2>> vertexUV;
    TrackedVector<TubeRing> rings;
    TrackedVector<JointRing> jointRings;

    TrackedVector<math::Vec3<double>> hullPoints;
    math::HullTriangles hullTriangles;
    TrackedVector<int32_t> hullRing;
    TrackedVector<int32_t> hullPointIds;
    math::HullScratch hullScratch;

    int64_t primitiveCount() const { return static_cast<int64_t>(polyStart.size()) - 1; }
};

}  // namespace zv::geo::wire
