#pragma once

// Face clusters of the face path: corner tables of the selected polygons
// (s.facePrims), the clusters (each face alone, or connected components),
// their boundary loops, front points and face normals.

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

void buildClusters(const Detail& input, bool splitComponents, CookScratch& s);

// Whether the clusters are one of every face, in face order: its corner
// walk is then the corner order.
bool isLoneClusterInCornerOrder(const CookScratch& s);

}  // namespace zv::geo::extrude
