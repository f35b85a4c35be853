#pragma once

// The working records of a plane clip, kept with their capacity from one cook
// of a clip node to the next: signed point distances, the selection, the
// class of every primitive, the cut points, the vertex and piece records of
// the output, the fill builder's lists and the output numbering.
//
// Records hold point, vertex and primitive numbers in 32 bits: the clip
// refuses inputs whose numbers would not fit (clip_plane.h).

#include <cstdint>
#include <utility>

#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::clip {

enum class PrimitiveClass : uint8_t { Keep = 0, Drop = 1, Cut = 2 };

// Which side of the plane the clip keeps.
enum KeepSide : int32_t { kKeepAbove = 0, kKeepBelow = 1, kKeepBoth = 2 };

// Where an input edge crosses the plane: at pointA + t * (pointB - pointA).
struct CutPoint {
    int64_t pointA;
    int64_t pointB;
    float t;
};

// One output vertex. point >= 0 is an input point, a negative point the cut
// point ~point. sourceA and sourceB are input vertices (-1 none); sourceB
// weighs t and sourceA 1 - t.
struct ClipVertex {
    int32_t point;
    int32_t sourceA;
    int32_t sourceB;
    float t;
};

// One output primitive over vertices[firstVertex, firstVertex + vertexCount).
// sourcePrim -1 is a fill polygon; side 1 above, -1 below, 0 undecided.
struct ClipPiece {
    int32_t sourcePrim;
    uint8_t closed;
    uint8_t cut;
    int8_t side;
    int32_t firstVertex;
    int32_t vertexCount;
};

// An in-plane edge of a kept cut polygon, between two point references in
// the form of ClipVertex::point, in the polygon's direction.
struct CapSegment {
    int64_t from;
    int64_t to;
};

// The key of the undirected edge between input points p and q (both below
// 2^31): the larger in the low 32 bits, the smaller in the high ones.
inline int64_t edgeKey(int64_t p, int64_t q) {
    const int64_t hi = p < q ? p : q;
    const int64_t lo = p < q ? q : p;
    return (hi << 32) | lo;
}

// The records of one page of input primitives before they are joined: the
// number of its primitives kept whole and of their vertices, the pieces of
// its other primitives over their own vertex list (firstVertex counted from
// its start), and its cut primitives.
struct ClipPageRecords {
    int64_t keptPieceCount = 0;
    int64_t keptVertexCount = 0;
    UnfilledVector<ClipVertex> cutVertices;
    UnfilledVector<ClipVertex> pieceVertices;
    UnfilledVector<ClipPiece> cutPieces;
    TrackedVector<int32_t> cutPrimitives;

    void clear() {
        keptPieceCount = 0;
        keptVertexCount = 0;
        cutVertices.clear();
        pieceVertices.clear();
        cutPieces.clear();
        cutPrimitives.clear();
    }
};

struct ClipScratch {
    ClipScratch();

    // Per input point: the signed distance, 0 within the snapping tolerance.
    TrackedVector<double> distances;
    ElementGroup selection;
    // Per input primitive, a PrimitiveClass.
    TrackedVector<uint8_t> primClass;
    // Edge key to index into cutPoints.
    IndexHashMap cutEdges;
    TrackedVector<CutPoint> cutPoints;
    UnfilledVector<ClipVertex> vertices;
    UnfilledVector<ClipVertex> pieceVertices;
    UnfilledVector<ClipPiece> keptPieces;
    UnfilledVector<ClipPiece> cutPieces;
    UnfilledVector<ClipPiece> capPieces;
    // keptPieces, cutPieces and capPieces joined: output primitive i.
    UnfilledVector<ClipPiece> pieces;
    TrackedVector<CapSegment> capSegments;
    TrackedVector<CapSegment> capSegmentsBelow;
    // Per page of input primitives, its records until buildPieces joins
    // them; keptRecorded when classifyPrimitives already counted the kept
    // primitives (a clip of every primitive).
    TrackedVector<ClipPageRecords> pageRecords;
    bool keptRecorded = false;

    // Fill builder: segment ends {to, segment} sorted, taken segments, the
    // closed loops (only the first loopCount entries are current), twice
    // their signed areas, the fills with holes spliced in (first fillCount
    // current), each loop's fill or -1 for a hole, and one splice.
    TrackedVector<std::pair<int64_t, uint64_t>> capEnds;
    TrackedVector<uint8_t> capUsed;
    TrackedVector<TrackedVector<int64_t>> capLoops;
    TrackedVector<TrackedVector<int64_t>> capFills;
    TrackedVector<double> capAreas;
    TrackedVector<int64_t> capFillOf;
    TrackedVector<int64_t> capSplice;
    // The positions of the references of capLoops, capFills and capSplice,
    // 3 doubles per reference, kept in step with them.
    TrackedVector<TrackedVector<double>> capLoopPositions;
    TrackedVector<TrackedVector<double>> capFillPositions;
    TrackedVector<double> capSplicePositions;

    // Per input point its output point, or -1.
    TrackedVector<int32_t> pointMap;
    // The input point of every kept output point, ascending.
    UnfilledVector<int32_t> keptPoints;
    // Per output vertex the index of its record in vertices.
    UnfilledVector<int32_t> vertexRecordOf;
};

}  // namespace zv::geo::clip
