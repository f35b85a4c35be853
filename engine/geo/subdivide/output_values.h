#pragma once

// Page-parallel writers of the refined values into the output's refined
// points and vertices, and of recomputed point normals.

#include "core/detail.h"
#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/output_layout.h"
#include "geo/subdivide/point_data.h"

namespace zv::geo::subdivide {

// Every integer point attribute takes its defaults on the refined points.
void resetRefinedIntegers(const OutputLayout& layout, Detail& out);
// The channel's columns of the evaluated rows into the attribute of its name.
void writeEvaluatedChannel(const OutputLayout& layout, const PointData& data, const PointChannel& channel,
                           Detail& out);
// The channel's values at the refined corners into the vertex attribute of
// its name.
void writeRefinedFVar(const Level& level, const OutputLayout& layout, const FVar& fvar, Detail& out);
// "N" of every output point from the finished mesh, each vertex weighted
// equally.
void writeNormals(Detail& out);

}  // namespace zv::geo::subdivide
