#pragma once

// One level of a subdivision mesh and its adjacency, as flat index tables.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::subdivide {

struct Level {
    int numPoints = 0;
    // Faces + 1 entries; entry 0 is 0, the last the corner count.
    TrackedVector<int> faceStart{0};
    // The level point of each corner, face after face.
    TrackedVector<int> faceVerts;
    // Per corner, the edge from it to the next corner of its face.
    TrackedVector<int> faceEdges;
    // Two end points per edge, in the order the first face met them.
    TrackedVector<int> edgeVerts;
    TrackedVector<float> edgeSharpness;
    TrackedVector<float> pointSharpness;
    // Per face, 1 for a hole; empty when no face is one.
    TrackedVector<uint8_t> faceHole;
    // Level 0 only: the input point, primitive and vertex of each element.
    TrackedVector<int> pointOrigin;
    TrackedVector<int> faceOrigin;
    TrackedVector<int> cornerOrigin;

    int faceCount() const { return static_cast<int>(faceStart.size()) - 1; }
    int cornerCount() const { return faceStart.back(); }
    int edgeCount() const { return static_cast<int>(edgeVerts.size() / 2); }
};

// Compressed rows: the faces (with local corner) around each point, the
// edges at each point and the faces (with local corner) along each edge, all
// in increasing order.
struct Incidence {
    TrackedVector<int> pointFaceStart;
    TrackedVector<int> pointFaces;
    TrackedVector<int> pointFaceCorners;
    TrackedVector<int> pointEdgeStart;
    // An edge whose two end points are one point is listed once.
    TrackedVector<int> pointEdges;
    TrackedVector<int> edgeFaceStart;
    TrackedVector<int> edgeFaces;
    TrackedVector<int> edgeFaceCorners;
};

// Fills an empty incidence from the level's points, faces and edges.
void buildIncidence(const Level& level, Incidence& incidence);

}  // namespace zv::geo::subdivide
