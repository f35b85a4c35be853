#pragma once

// The triangle mesh of one Boolean part as plain arrays. Triangle t owns
// halfedges 3t, 3t + 1 and 3t + 2; the next halfedge of 3t + 2 is 3t.

#include <array>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {

struct Corefined;

struct ResultMesh {
    TrackedVector<double> positions;    // three per vertex
    TrackedVector<int> startVertex;     // per halfedge
    TrackedVector<int> pairedHalfedge;  // per halfedge; -1 on an open edge of a surface's wall
    TrackedVector<int> triNumbers;      // operand triangle number per triangle
    TrackedVector<uint8_t> fixed;       // per vertex, with a surface operand: on its boundary
    double epsilon = 0;
    int status = 0;  // 0 built; 1 a position is not finite; 2 not a closed manifold

    int triangleCount() const { return static_cast<int>(triNumbers.size()); }
    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
};

// The four parts of two solids, in the order of Part's values, computed in
// one pass; only those marked wanted are filled. The operands' exact meshes
// are cut along their intersection. Throws CookError kCookInterrupted once
// stop is requested.
void solidParts(Mesh& a, Mesh& b, const std::array<bool, 4>& wanted, std::array<ResultMesh, 4>& parts,
                const CookStop& stop);

// One part of two operands of which at least one is a surface: the part of
// each surface's zero-thickness shell (front wall, reversed back wall, welded
// where its boundary meets the other operand) rebuilt from the cut meshes.
// Throws CookError kCookInterrupted once stop is requested.
void shellPart(const Mesh& a, const Mesh& b, const Corefined& cut, Part part, double tolerance,
               ResultMesh& out, const CookStop& stop = {});

}  // namespace zv::geo::meshbool
