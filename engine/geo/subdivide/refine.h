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

// With legacyEdgeOrder the parent faces keep their indices (each as the quad
// of its last corner), every quad keeps its vertex at the slot of its corner
// and the half at an edge's second point keeps the edge's index.
void refineQuads(const Level& parent, const Rules& rules, bool legacyEdgeOrder, Level& child);
// Every face of parent must be a triangle.
void refineTriangles(const Level& parent, const Rules& rules, Level& child);

}  // namespace zv::geo::subdivide
