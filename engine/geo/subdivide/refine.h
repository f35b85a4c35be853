#pragma once

// The topology of the next level: every face of n corners becomes n quads
// (Catmull-Clark, bilinear), every triangle four triangles (Loop). Child
// points are numbered vertex points first (point p stays p), then face
// points (quads only), then edge points; crease sharpness decays into the
// child edges and points, and origins are carried down.

#include <cstdint>

#include "geo/subdivide/level.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {

// Counts of one level, in 64 bits so that a child's can be checked.
struct LevelShape {
    int64_t points = 0;
    int64_t edges = 0;
    int64_t faces = 0;
    int64_t corners = 0;
};

LevelShape shapeOf(const Level& level);
// The shape of the level that refining one of this shape gives.
LevelShape childShape(const LevelShape& parent, bool triangles);

// The child quad of corner j of parent face `face` (n corners from `start`,
// faces parent faces), and the slot at which it holds the corner's vertex
// point.
inline int quadChildFace(int face, int start, int j, int n, int faces, bool legacyEdgeOrder) {
    if (!legacyEdgeOrder) {
        return start + j;
    }
    return j == n - 1 ? face : faces + (start - face) + j;
}
inline int quadRotation(int j, int n, bool legacyEdgeOrder) {
    return n == 4 || legacyEdgeOrder ? j % 4 : 0;
}

// With legacyEdgeOrder the parent faces keep their indices (each as the quad
// of its last corner), every quad keeps its vertex at the slot of its corner
// and the half at an edge's second point keeps the edge's index.
void refineQuads(const Level& parent, const Rules& rules, bool legacyEdgeOrder, Level& child);
// Every face of parent must be a triangle.
void refineTriangles(const Level& parent, const Rules& rules, Level& child);

}  // namespace zv::geo::subdivide
