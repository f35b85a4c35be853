#pragma once

// One level of a subdivision mesh and its adjacency, as flat index tables.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::subdivide {

struct Level {
    int numPoints = 0;
    // Faces + 1 entries; entry 0 is 0, the last the corner count.
    UnfilledVector<int> faceStart{0};
    // The level point of each corner, face after face.
    UnfilledVector<int> faceVerts;
    // Per corner, the edge from it to the next corner of its face.
    UnfilledVector<int> faceEdges;
    // Two end points per edge, in the order the first face met them.
    UnfilledVector<int> edgeVerts;
    UnfilledVector<float> edgeSharpness;
    UnfilledVector<float> pointSharpness;
    // Per face, 1 for a hole; empty when no face is one.
    UnfilledVector<uint8_t> faceHole;
    // The input point, primitive and vertex each element derives from.
    UnfilledVector<int> pointOrigin;
    UnfilledVector<int> faceOrigin;
    UnfilledVector<int> cornerOrigin;

    int faceCount() const { return static_cast<int>(faceStart.size()) - 1; }
    int cornerCount() const { return faceStart.back(); }
    int edgeCount() const { return static_cast<int>(edgeVerts.size() / 2); }
};

// Compressed rows: the faces (with local corner) around each point, the
// edges at each point and the faces (with local corner) along each edge, all
// in increasing order.
struct Incidence {
    UnfilledVector<int> pointFaceStart;
    UnfilledVector<int> pointFaces;
    UnfilledVector<int> pointFaceCorners;
    UnfilledVector<int> pointEdgeStart;
    // An edge whose two end points are one point is listed once.
    UnfilledVector<int> pointEdges;
    UnfilledVector<int> edgeFaceStart;
    UnfilledVector<int> edgeFaces;
    UnfilledVector<int> edgeFaceCorners;
};

// Fills an empty incidence from the level's points, faces and edges. Throws
// CookError kCookInterrupted once the stop is requested.
void buildIncidence(const Level& level, Incidence& incidence, const CookStop& stop = {});

}  // namespace zv::geo::subdivide
