#pragma once

// Flat arrays of the geometry to fracture that every cell reads: the point
// positions in double precision, per primitive its bounding box and whether
// it is anything but a closed polygon, and a tree over the boxes.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/fracture/primitive_tree.h"

namespace zv::geo::fracture {

struct PreparedInput {
    // Three doubles per point.
    TrackedVector<double> positions;
    // {min x, min y, min z, max x, max y, max z} per primitive; empty
    // (min +infinity, max -infinity) without vertices.
    TrackedVector<double> boxes;
    // 1 for an open primitive, a curve or one of fewer than 3 vertices.
    TrackedVector<uint8_t> openFlags;
    // The point of every vertex, and per primitive its first vertex and
    // vertex count.
    TrackedVector<int32_t> vertexPoints;
    TrackedVector<int64_t> firstVertices;
    TrackedVector<int32_t> vertexCounts;
    PrimitiveTree tree;
};

// Sizes and fills the arrays, page-parallel, positions and vertex points
// first, then builds the tree. Throws CookError kCookInterrupted when the
// stop is requested.
void prepareInput(const Detail& part, PreparedInput& prepared, const CookStop& stop = {});

}  // namespace zv::geo::fracture
