#pragma once

// The working set of one measure node: flat tables indexed by point, vertex,
// primitive, edge or element, kept with their capacity between cooks. Every
// cook resizes the tables it reads and writes every entry it reads; tables
// its measure does not read keep an earlier cook's contents.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::measure {

// One undirected edge of the valid polygons.
struct MeasureEdge {
    int32_t prim0;     // primitive of the representative half-edge
    int32_t prim1;     // primitive of the twin half-edge, -1 for a one-sided edge
    int32_t pointA;    // start of the representative half-edge
    int32_t pointB;    // its end
    int32_t valence;   // half-edges on the edge
    int32_t halfEdge;  // the representative half-edge (its start vertex)
};

struct MeasureScratch {
    TrackedVector<double> pointPos;    // 3 per point
    TrackedVector<double> primNormal;  // unit Newell normal, 3 per primitive
    TrackedVector<double> primArea;
    TrackedVector<double> primCentroidSum;  // 3 per primitive
    TrackedVector<double> primPerimeter;
    TrackedVector<double> primVolume;
    TrackedVector<double> pointArea;
    TrackedVector<double> pointLength;
    TrackedVector<double> pointVolume;
    TrackedVector<double> pointCentroidSum;  // 3 per point
    TrackedVector<double> pointAngleSum;
    TrackedVector<double> cornerAngle;   // per vertex
    TrackedVector<double> diagonalTerm;  // per vertex: diagonal v0-vk at first vertex + k - 1
    TrackedVector<double> pointMeanCurvature;
    TrackedVector<double> primMeanCurvature;
    TrackedVector<double> pointGaussCurvature;
    TrackedVector<double> primGaussCurvature;
    TrackedVector<MeasureEdge> edges;
    TrackedVector<int32_t> halfEdgeValence;
    TrackedVector<int32_t> halfEdgeTwin;
    TrackedVector<int32_t> edgeIndexOf;
    TrackedVector<int32_t> halfEdgeEdge;
    TrackedVector<double> edgeTerm;
    TrackedVector<int32_t> vertexPrim;
    TrackedVector<int64_t> pointVertexStart;  // P + 1 offsets into pointVertices
    TrackedVector<int64_t> pointVertexCursor;
    TrackedVector<int32_t> pointVertices;
    TrackedVector<uint8_t> measurableMask;
    TrackedVector<double> sourceValues;  // 1 or 3 per point
    TrackedVector<double> values;        // the output components per element
    TrackedVector<int32_t> pieceIndex;
    TrackedVector<int32_t> pieceParents;
    TrackedVector<double> rangeMagnitudes;
    TrackedVector<uint8_t> primMask;
    TrackedVector<uint8_t> elementMask;

    // Empties every table and frees its storage.
    void release();
};

}  // namespace zv::geo::measure
