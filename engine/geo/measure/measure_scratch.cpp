/*
 * Gives back the memory that the measure tables otherwise keep between cooks, by emptying each
 * table together with its capacity.
 */
#include "geo/measure/measure_scratch.h"

namespace zv::geo::measure {

namespace {

template <class T>
void freeTable(TrackedVector<T>& table) {
    // The temporary takes over the old buffer and frees it at the end of the statement; clear()
    // would keep the capacity.
    TrackedVector<T>().swap(table);
}

}  // namespace

// The list is kept by hand: a table added to the struct must be added here too, or its storage
// outlives the release.
void MeasureScratch::release() {
    freeTable(pointPos);
    freeTable(primNormal);
    freeTable(primArea);
    freeTable(primCentroidSum);
    freeTable(primPerimeter);
    freeTable(primVolume);
    freeTable(pointArea);
    freeTable(pointLength);
    freeTable(pointVolume);
    freeTable(pointCentroidSum);
    freeTable(pointAngleSum);
    freeTable(cornerAngle);
    freeTable(diagonalTerm);
    freeTable(pointMeanCurvature);
    freeTable(primMeanCurvature);
    freeTable(pointGaussCurvature);
    freeTable(primGaussCurvature);
    freeTable(edges);
    freeTable(halfEdgeValence);
    freeTable(halfEdgeTwin);
    freeTable(edgeIndexOf);
    freeTable(halfEdgeEdge);
    freeTable(edgeTerm);
    freeTable(vertexPrim);
    freeTable(pointVertexStart);
    freeTable(pointVertexCursor);
    freeTable(pointVertices);
    freeTable(measurableMask);
    freeTable(sourceValues);
    freeTable(values);
    freeTable(pieceIndex);
    freeTable(pieceParents);
    freeTable(rangeMagnitudes);
    freeTable(primMask);
    freeTable(elementMask);
}

}  // namespace zv::geo::measure
