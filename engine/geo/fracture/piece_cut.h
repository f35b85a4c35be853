#pragma once

// Cuts a cell piece by one plane, keeping the side s(x) = n·x - d <= 0.
// Crossing points are shared by every polygon using the same edge; a
// concave polygon split into several parts becomes several polygons.

#include <cstdint>
#include <utility>

#include "core/memory_tracker.h"
#include "geo/fracture/cell_piece.h"
#include "geo/fracture/convex_cell.h"
#include "geo/fracture/key_order.h"

namespace zv::geo::fracture {

// A vertex of a polygon being clipped: point >= 0 a piece point, < 0 the
// complement of a new point's index.
struct ClipVertex {
    int32_t point;
    SourceEntry sources;
};

// Working lists of one cut, reused from plane to plane.
struct PieceCutScratch {
    TrackedVector<double> dist;
    // Per point of the piece the last new point made on an edge to a higher
    // point, or -1; per new point that edge's higher end and the one made
    // before it from the same lower end.
    TrackedVector<int32_t> crossingHead;
    TrackedVector<std::pair<int32_t, int32_t>> crossingLinks;
    // Grown only: the polygon being clipped uses a prefix.
    TrackedVector<ClipVertex> clipVertices;
    TrackedVector<std::pair<int32_t, int32_t>> runs;
    TrackedVector<int32_t> validRuns;
    TrackedVector<int32_t> runNext;
    TrackedVector<uint8_t> runVisited;
    TrackedVector<KeyIndex> runKeys;
    TrackedVector<PiecePrimitive> nextPrimitives;
    TrackedVector<int32_t> keptIndex;
    CellPiece compacted;
    // One byte per point of the cut piece: 1 when it lies on the plane.
    TrackedVector<uint8_t> onPlane;
    // The primitives of the cut piece that may have an edge on the plane,
    // ascending: the parts of cut polygons and those left with at least two
    // vertices on it.
    TrackedVector<int32_t> touching;
};

// Distances within tol of the plane count as 0. True when the plane was
// applied (some cuttable primitive had a vertex beyond it); false leaves the
// piece as it was.
bool cutPiece(CellPiece& piece, const CutPlane& plane, double tol, PieceCutScratch& scratch);

// cutPiece without removing anything: the new points are appended, the
// vertices of cut polygons are appended after the others and the points and
// vertices no primitive uses stay in place. The order of the points that
// remain in use is the one cutPiece gives.
bool cutPieceInPlace(CellPiece& piece, const CutPlane& plane, double tol, PieceCutScratch& scratch);

// Writes into to the points and vertices of from's primitives in their
// order, the primitives renumbered; index receives each point's new index or
// -1. The interior source lists are left alone.
void compactPiece(const CellPiece& from, TrackedVector<int32_t>& index, CellPiece& to);

}  // namespace zv::geo::fracture
