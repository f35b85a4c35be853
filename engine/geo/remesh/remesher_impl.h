#pragma once

// The working state of one remeshing run: flat arrays by corner and point,
// appended to and never compacted until the results are exported.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/remesh/remesher.h"
#include "geo/remesh/tri_bvh.h"

namespace zv::geo::remesh {

constexpr uint8_t PointLocked = 1;
constexpr uint8_t PointRemoved = 2;
constexpr uint8_t PointMoved = 4;
constexpr uint8_t PointBoundary = 8;

constexpr uint8_t EdgeHard = 1;
constexpr uint8_t EdgeCrease = 2;

// Steps of one ring walk before it gives up on broken topology.
constexpr int kRingSteps = 4096;

inline int next(int c) {
    return c % 3 == 2 ? c - 2 : c + 1;
}

inline int prev(int c) {
    return c % 3 == 0 ? c + 2 : c - 1;
}

// Undirected edge key, the smaller point in the upper half, with its corner.
struct EdgeKey {
    uint64_t key;
    int32_t corner;
    bool operator<(const EdgeKey& o) const { return key < o.key || (key == o.key && corner < o.corner); }
};

inline uint64_t edgeKey(int32_t a, int32_t b) {
    const uint32_t lo = static_cast<uint32_t>(a < b ? a : b);
    const uint32_t hi = static_cast<uint32_t>(a < b ? b : a);
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Sorts by key, then corner; in parallel when large.
void sortEdgeKeys(TrackedVector<EdgeKey>& keys);

struct Remesher::Impl {
    const Input* input = nullptr;
    Options options;
    bool hasSizes = false;
    bool hasReference = false;
    TrackedVector<math::Vec3f> triangleNormals;
    TriBvh hierarchy;

    TrackedVector<math::Vec3d> positions;
    TrackedVector<math::Vec3d> refPositions;
    TrackedVector<float> pointSizes;
    TrackedVector<int32_t> cornerPoints;
    TrackedVector<int32_t> twins;
    TrackedVector<uint8_t> edgeFlags;

    TrackedVector<int32_t> outCorner;
    TrackedVector<int32_t> valence;
    TrackedVector<int32_t> sourcePoint;
    TrackedVector<uint8_t> pointFlags;
    TrackedVector<int32_t> projTriangle;
    TrackedVector<float> projU;
    TrackedVector<float> projV;
    TrackedVector<int32_t> segmentStart;
    TrackedVector<int32_t> segmentEnd;
    TrackedVector<float> segmentT;

    TrackedVector<math::Vec3d> smoothed;
    TrackedVector<uint8_t> projected;

    double triangleEstimate = 0;

    int pointTotal() const { return static_cast<int>(positions.size()); }
    int cornerTotal() const { return static_cast<int>(cornerPoints.size()); }
    int point(int c) const { return cornerPoints[static_cast<size_t>(c)]; }
    int twin(int c) const { return twins[static_cast<size_t>(c)]; }
    uint8_t edge(int c) const { return edgeFlags[static_cast<size_t>(c)]; }
    uint8_t flags(int p) const { return pointFlags[static_cast<size_t>(p)]; }
    const math::Vec3d& position(int p) const { return positions[static_cast<size_t>(p)]; }
    // Where lengths are measured: reference positions when given.
    const math::Vec3d& measured(int p) const {
        return hasReference ? refPositions[static_cast<size_t>(p)] : positions[static_cast<size_t>(p)];
    }
    double lengthSquared(int p, int q) const { return math::lengthSquared(measured(p) - measured(q)); }
    // Target length of edge (p, q).
    double target(int p, int q) const {
        return hasSizes ? (static_cast<double>(pointSizes[static_cast<size_t>(p)]) +
                           static_cast<double>(pointSizes[static_cast<size_t>(q)])) /
                              2
                        : options.targetSize;
    }

    // Visits the corners that start at p around its fan, at most maxSteps of
    // them; visit returns false to stop.
    template <class Visit>
    void walkRing(int p, int maxSteps, Visit&& visit) const {
        const int start = outCorner[static_cast<size_t>(p)];
        if (start < 0) {
            return;
        }
        int steps = 0;
        int u = start;
        while (true) {
            if (steps == maxSteps || !visit(u)) {
                return;
            }
            ++steps;
            u = twin(prev(u));
            if (u < 0) {
                break;
            }
            if (u == start) {
                return;
            }
        }
        for (int w = twin(start); w >= 0 && steps < maxSteps; w = twin(u)) {
            u = next(w);
            if (u == start || !visit(u)) {
                return;
            }
            ++steps;
        }
    }

    void load();
    void finish(Remesher& out);
    // Frees the working mesh; the normals and the hierarchy stay.
    void freeWork();
    void reserve();
    // A new point or triangle with the defaults; its index.
    int addPoint();
    int addTriangle(int a, int b, int c);

    bool splitEdge(int c, bool onHardEdge);
    void preSplitHard();
    void splitLong();
    bool tryCollapse(int c);
    void collapseShort();
    void flipEdges();
    void smooth();

private:
    void pairEdges();
    void markCreases();
    void splitFans();
    void countValences();
    // The input edge under a point made on a hard edge, or under one of its ends.
    void placeOnInputEdge(int m, int p0, int p1);
};

}  // namespace zv::geo::remesh
