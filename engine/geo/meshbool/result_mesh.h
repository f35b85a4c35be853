#pragma once

// The triangle mesh of one Boolean part as plain arrays. Triangle t owns
// halfedges 3t, 3t + 1 and 3t + 2; the next halfedge of 3t + 2 is 3t.

#include <array>

#include "core/memory_tracker.h"
#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {

struct ResultMesh {
    TrackedVector<double> positions;    // three per vertex
    TrackedVector<int> startVertex;     // per halfedge
    TrackedVector<int> pairedHalfedge;  // per halfedge
    TrackedVector<int> triNumbers;      // operand triangle number per triangle
    double epsilon = 0;
    int status = 0;  // 0 built; 1 a position is not finite; 2 not a closed manifold

    int triangleCount() const { return static_cast<int>(triNumbers.size()); }
    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
};

// The four parts of two solids, in the order of Part's values, computed in
// one pass; only those marked wanted are filled. The operands' exact meshes
// are cut along their intersection.
void solidParts(Mesh& a, Mesh& b, const std::array<bool, 4>& wanted, std::array<ResultMesh, 4>& parts);

}  // namespace zv::geo::meshbool
