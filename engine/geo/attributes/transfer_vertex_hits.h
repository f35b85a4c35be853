#pragma once

// The vertex stage of attribute transfer: for every selected destination
// vertex, the closest point on the nearest selected source primitive, found
// through a PrimBvh, with the weights of that point's shape.

#include <cstdint>

#include "core/detail.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_scratch.h"

namespace zv::geo::attributes {

// How a source primitive of t vertices is measured; its kind is not
// consulted.
enum class PrimShape : int32_t { Point = 0, Polyline = 1, Triangle = 2, Quad = 3, Polygon = 4 };

PrimShape primShape(int32_t t, bool closed);

// The weight of vertex i of the hit primitive, which has t vertices:
// barycentric for triangles, bilinear for quads, the segment pair of a
// polyline, the centroid fan triangle of a polygon.
double vertexWeight(PrimShape shape, int32_t t, const VertexHit& hit, int32_t i);

// Fills scratch.primitives from scratch.sourcePrimitives, builds the
// hierarchy, resets the hits and blends and searches every destination
// vertex of scratch.destVertices in parallel.
void runVertexStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                    TransferScratch& scratch);

// The search for the destination vertices [begin, end): a hit within
// settings.maxD2 and its blend factor, or no hit.
void findVertexHits(const Detail& source, const Detail& dest, const TransferSettings& settings,
                    TransferScratch& scratch, int64_t begin, int64_t end);

}  // namespace zv::geo::attributes
