#pragma once

// The new elements of skinned grids in the output: one point per sample and
// row polygons, column polygons or faces by connectivity, each grid's
// elements after those of the grids before it and after every element the
// output held.

#include <cstdint>
#include <span>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/skin/grid.h"

namespace zv::geo::skin {

enum class Connectivity : int32_t {
    Rows = 0,
    Columns = 1,
    RowsAndColumns = 2,
    Triangles = 3,
    Quads = 4,
    AlternatingTriangles = 5,
    ReverseTriangles = 6,
};

struct ElementCounts {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t primitives = 0;
};

// Sets sourceSamples and the four layout counters of the grid and returns
// its new element counts.
ElementCounts layOutGrid(Grid& grid, Connectivity connectivity);

// Where the grids' elements go: running sums of their new points, vertices
// and primitives (one entry more than grids, starting at 0) after the
// output's counts before the skin.
struct SkinLayout {
    std::span<const Grid> grids;
    const TrackedVector<long long>& pointOffsets;
    const TrackedVector<long long>& vertexOffsets;
    const TrackedVector<long long>& primOffsets;
    int64_t oldPoints;
    int64_t oldVertices;
    int64_t oldPrimitives;
    Connectivity connectivity;
};

// The grid owning relative element i: the last one whose offset is <= i.
size_t gridOf(const TrackedVector<long long>& offsets, int64_t i);

// Primitive j of a grid: first vertex relative to the grid's first vertex.
PrimitiveInfo gridPrimitive(const Grid& grid, int64_t j, Connectivity connectivity);

// The sample at vertex w of a grid, in the grid's own vertex order.
int32_t gridVertexSample(const Grid& grid, int64_t w, Connectivity connectivity);

// Start, vertex count and closed flag of the new primitives; with curve data
// in the output each is also made a polygon.
void writeSkinPrimitives(Detail& output, const SkinLayout& layout);
// The point of every new vertex.
void writeSkinVertices(Detail& output, const SkinLayout& layout);
// "P" of the new points: blendedPositions when a grid has them.
void writeSkinPositions(Detail& output, const SkinLayout& layout);

}  // namespace zv::geo::skin
