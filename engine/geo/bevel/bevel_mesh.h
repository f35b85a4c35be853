#pragma once

// The half-edge mesh of a bevel's input polygons.

#include <cstdint>
#include <optional>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Fills the mesh lists of s from the closed polygons of 3 or more vertices
// of in: positions widened to double, unit normals by Newell's method with
// the sign reversed (counter-clockwise seen from +z gives -z), half-edge
// links, twins of consistently wound manifold edges and the half-edges
// leaving each point. The input has fewer than 2^31 points and vertices.
// The stop is looked at between the passes.
void buildBevelMesh(const Detail& in, BevelScratch& s, const CookStop& stop = {});

// The lowest-numbered mesh half-edge between points p and q, either way.
std::optional<int32_t> firstHalfEdge(const BevelScratch& s, int64_t p, int64_t q);

}  // namespace zv::geo::bevel
