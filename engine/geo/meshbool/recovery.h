#pragma once

// Polygons recovered from a Boolean part's triangles: triangles are grouped
// by the source polygon they were cut from and rebuilt as polygons, with the
// barycentric sources of every corner and the seam points that may go.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/operand.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {

struct PiecePolygon {
    int firstCorner;  // in its chunk's corners
    int cornerCount;
    int key;
    uint8_t unchanged;  // reproduces its source polygon
};

// Result halfedges in output winding, and the polygons over them.
struct PieceChunk {
    TrackedVector<int> corners;
    TrackedVector<PiecePolygon> polygons;
};

// Source keys: (operand B ? 2 nA : 0) + (back copy ? the operand's primitive
// count : 0) + source primitive; -1 for a surface's boundary strip.
struct PartContext {
    const Mesh* a = nullptr;
    const Mesh* b = nullptr;
    const ResultMesh* result = nullptr;
    int mode = 2;
    bool removeInline = true;
    CookStop stop;  // asked between steps and every so many triangles, keys and corners
    int nA = 0;
    int nB = 0;

    // Per result triangle: side (-1 strip), source triangle, key.
    TrackedVector<int8_t> triSide;
    TrackedVector<int> triSource;
    TrackedVector<int> triKey;
    TrackedVector<float> barycentric;  // three per halfedge
    TrackedVector<int> keyOffsets;
    TrackedVector<int> bucketed;
    TrackedVector<int> usedKeys;
    TrackedVector<uint8_t> visited;
    TrackedVector<int> component;
    TrackedVector<uint8_t> touch;      // two per vertex, mode 2 only
    TrackedVector<uint8_t> removable;  // per vertex; empty when none may go
    TrackedVector<PieceChunk> chunks;

    const Mesh& mesh(int side) const { return side == 0 ? *a : *b; }
    bool backCopy(int t) const;
    // Source vertex numbers of the halfedge's start with nonzero weights.
    Sources cornerSources(int halfedge) const;
};

// Fills the context's tables and chunks for one part. Throws CookError
// kCookInterrupted once the context's stop is requested.
void recoverPolygons(PartContext& context);

}  // namespace zv::geo::meshbool
