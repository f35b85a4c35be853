#pragma once

// The adjacency tables the measurement passes share: the primitive of every
// vertex, the vertices of every point (grouped and ordered by primitive) and
// the undirected edges of the valid polygons with their half-edges.

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// vertexPrim for every vertex of every primitive.
void mapVerticesToPrimitives(Context& c);
// pointVertexStart, pointVertexCursor and pointVertices, each point's slice
// sorted by primitive, then vertex.
void buildPointVertices(Context& c);
// edges, halfEdgeValence, halfEdgeTwin, edgeIndexOf and halfEdgeEdge (the
// edge index of every half-edge, -1 when it lies on no edge).
void buildEdgeTable(Context& c);

}  // namespace zv::geo::measure
