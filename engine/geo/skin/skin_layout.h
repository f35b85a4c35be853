#pragma once

// The new elements of skinned grids in the output: one point per sample and
// row polygons, column polygons or faces by connectivity, each grid's
// elements after those of the grids before it and after every element the
// output held.

#include <algorithm>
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

// Calls fn(b, e, g) for the runs [b, e) of [first, last) that lie in one
// grid, g, for new elements numbered from base by offsets.
template <class Fn>
void forEachGridRun(int64_t first, int64_t last, int64_t base, const TrackedVector<long long>& offsets,
                    Fn&& fn) {
    for (int64_t b = first; b < last;) {
        const size_t g = gridOf(offsets, b - base);
        const int64_t e = std::min<int64_t>(last, base + offsets[g + 1]);
        fn(b, e, g);
        b = e;
    }
}

// Calls fn(k, sample) for the vertices w + k, k below count, of a grid,
// walking its layout without a division per vertex.
template <class Fn>
void forEachVertexSample(const Grid& grid, int64_t w, int64_t count, Connectivity connectivity, Fn&& fn);

// Start, vertex count and closed flag of the new primitives; with curve data
// in the output each is also made a polygon.
void writeSkinPrimitives(Detail& output, const SkinLayout& layout);
// The point of every new vertex.
void writeSkinVertices(Detail& output, const SkinLayout& layout);
// "P" of the new points: blendedPositions when a grid has them.
void writeSkinPositions(Detail& output, const SkinLayout& layout);

template <class Fn>
void forEachVertexSample(const Grid& grid, int64_t w, int64_t count, Connectivity connectivity, Fn&& fn) {
    int64_t k = 0;
    const int64_t rowVertices = grid.columns * grid.rowPolygons;
    for (int64_t r = w / grid.columns, c = w % grid.columns; k < count && w + k < rowVertices; ++k) {
        fn(k, grid.at(r, c));
        if (++c == grid.columns) {
            c = 0;
            ++r;
        }
    }
    const int64_t columnVertices = grid.rows * grid.columnPolygons;
    const int64_t inColumns = std::max<int64_t>(w + k - rowVertices, 0);
    for (int64_t c = inColumns / grid.rows, r = inColumns % grid.rows;
         k < count && w + k < rowVertices + columnVertices; ++k) {
        fn(k, grid.at(r, c));
        if (++r == grid.rows) {
            r = 0;
            ++c;
        }
    }
    if (k >= count) {
        return;
    }
    const bool quads = connectivity == Connectivity::Quads;
    const int64_t perCell = quads ? 4 : 6;
    const int64_t inFaces = w + k - rowVertices - columnVertices;
    const int64_t cell = inFaces / perCell;
    int64_t j = inFaces % perCell;
    int64_t v = cell / grid.spansU;
    int64_t u = cell % grid.spansU;
    // Corners R, S, U, W by vertex of the cell: quads, then the two splits.
    constexpr int32_t kCorners[3][6] = {{0, 1, 2, 3, 0, 0}, {0, 1, 2, 0, 2, 3}, {0, 1, 3, 1, 2, 3}};
    for (; k < count; u = 0, ++v) {
        const int32_t* rowA = grid.indices.data() + v * grid.columns;
        const int32_t* rowB = grid.indices.data() + (v + 1 == grid.rows ? 0 : v + 1) * grid.columns;
        for (; u < grid.spansU && k < count; ++u) {
            const int64_t u1 = u + 1 == grid.columns ? 0 : u + 1;
            const int32_t samples[4] = {rowA[u], rowA[u1], rowB[u1], rowB[u]};
            if (quads && j == 0 && k + 4 <= count) {
                fn(k, samples[0]);
                fn(k + 1, samples[1]);
                fn(k + 2, samples[2]);
                fn(k + 3, samples[3]);
                k += 4;
                continue;
            }
            bool reverse = connectivity == Connectivity::ReverseTriangles;
            if (connectivity == Connectivity::AlternatingTriangles) {
                reverse = ((u + v) & 1) != 0;
            }
            const int32_t* corners = kCorners[quads ? 0 : (reverse ? 2 : 1)];
            for (; j < perCell && k < count; ++j, ++k) {
                fn(k, samples[corners[j]]);
            }
            j = 0;
        }
    }
}

}  // namespace zv::geo::skin
