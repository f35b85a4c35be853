#pragma once

// Closes a piece along a plane that has just cut it: the polygon edges left
// on the plane without a partner are chained into loops, holes are bridged
// to the outer loop around them and each outer loop becomes a face.

#include <cstdint>
#include <utility>

#include "core/memory_tracker.h"
#include "geo/fracture/cell_piece.h"
#include "geo/fracture/convex_cell.h"

namespace zv::geo::fracture {

struct CutEdge {
    int32_t from;
    int32_t to;
    // The sources of the polygon's vertex at from.
    SourceEntry sources;
    int32_t sourcePrimitive;
    int32_t interiorSourceList;
};

// Working lists reused from plane to plane.
struct InteriorScratch {
    TrackedVector<CutEdge> cutEdges;
    // Per piece point the last cut edge leaving it (-1 between planes), and
    // per cut edge the one before it from the same point.
    TrackedVector<int32_t> fromHead;
    TrackedVector<int32_t> fromNext;
    TrackedVector<CutEdge> boundary;
    // Per piece point the first boundary edge ending there (-1 between
    // planes), and per boundary edge the next one ending at its end.
    TrackedVector<int32_t> intoHead;
    TrackedVector<int32_t> intoNext;
    TrackedVector<uint8_t> visited;
    // Entries (point, boundary edge).
    TrackedVector<TrackedVector<std::pair<int32_t, int32_t>>> loops;
    TrackedVector<double> areas;
    TrackedVector<int32_t> outer;
    TrackedVector<std::pair<int32_t, int32_t>> joined;
    TrackedVector<int32_t> edgeIds;
    PrimitiveWeights weights;
    // Per source primitive its entry in weights, or -1 (always -1 between
    // faces).
    TrackedVector<int32_t> weightSlot;
};

// onPlane holds one byte per piece point, 1 for a point on the plane. Adds
// vertices, primitives and, with sourceLists, interior source lists (else
// each face's list is -1), never points.
void addInteriorFaces(CellPiece& piece, const CutPlane& plane, const uint8_t* onPlane,
                      InteriorScratch& scratch, bool sourceLists = true);

// The same faces, reading only the listed primitives of the piece: an
// ascending list that holds every primitive with an edge on the plane.
void addInteriorFaces(CellPiece& piece, const CutPlane& plane, const uint8_t* onPlane,
                      const TrackedVector<int32_t>& touching, InteriorScratch& scratch, bool sourceLists);

}  // namespace zv::geo::fracture
