/*
 * Computes how each grid's samples become points, vertices and primitives, and writes those
 * elements into the output. layOutGrid has to run first, since it sets the counters the other
 * functions divide and offset by. Inside a grid, primitives and vertices follow one fixed order:
 * row polygons, column polygons, then faces cell by cell. gridPrimitive, gridVertexSample and
 * forEachVertexSample must agree on that order, so a change to one affects the others. The writers
 * add the grid's offsets and the output's old counts to turn local numbers into absolute ones.
 */
#include "geo/skin/skin_layout.h"

#include <algorithm>
#include <variant>

namespace zv::geo::skin {

namespace {

bool isQuads(Connectivity c) {
    return c == Connectivity::Quads;
}

// Calls fn(i, g) for every new element i of [first, last) (absolute
// numbers), g its grid, for new elements numbered from base by offsets.
template <class Fn>
void forEachNew(int64_t first, int64_t last, int64_t base, const TrackedVector<long long>& offsets, Fn&& fn) {
    if (first >= last) {
        return;
    }
    size_t g = gridOf(offsets, first - base);
    for (int64_t i = first; i < last; ++i) {
        // A while, not an if, because a grid without elements repeats an offset: with 0, 4, 4, 9,
        // element 4 steps from grid 0 past grid 1 to grid 2.
        while (i - base >= offsets[g + 1]) {
            ++g;
        }
        fn(i, g);
    }
}

}  // namespace

// Samples must be ordered with source ones (point >= 0) before made ones, as the end of the source
// run is found by binary search. The incoming sourceSamples must not exceed that run, since the
// search starts there.
ElementCounts layOutGrid(Grid& grid, Connectivity connectivity) {
    // Source samples come first: the leading run ends where the made ones
    // start.
    const auto firstMade = std::partition_point(grid.samples.begin() + grid.sourceSamples, grid.samples.end(),
                                                [](const GridSample& sample) { return sample.point >= 0; });
    grid.sourceSamples = firstMade - grid.samples.begin();
    const bool rows = connectivity == Connectivity::Rows || connectivity == Connectivity::RowsAndColumns;
    const bool columns =
        connectivity == Connectivity::Columns || connectivity == Connectivity::RowsAndColumns;
    grid.rowPolygons = rows ? grid.rows : 0;
    grid.columnPolygons = columns ? grid.columns : 0;
    // Relies on the enum order: Triangles and the values after it make faces. For the other kinds
    // the spans aren't set here, and the face count below needs them to be 0.
    if (static_cast<int32_t>(connectivity) >= static_cast<int32_t>(Connectivity::Triangles)) {
        // A wrapped direction has one more span, joining the last line to the first: 4 rows give 3
        // spans open and 4 wrapped. std::max keeps an empty open grid at 0 instead of -1.
        grid.spansV = std::max<int64_t>(0, grid.wrapV ? grid.rows : grid.rows - 1);
        grid.spansU = std::max<int64_t>(0, grid.closedU ? grid.columns : grid.columns - 1);
    }
    const int64_t perFace = isQuads(connectivity) ? 4 : 3;
    const int64_t faces = grid.spansV * grid.spansU * (isQuads(connectivity) ? 1 : 2);
    ElementCounts counts;
    counts.points = static_cast<int64_t>(grid.samples.size());
    counts.primitives = grid.rowPolygons + grid.columnPolygons + faces;
    // A row polygon has one vertex per column, a column polygon one per row. For 3 rows by 4
    // columns, RowsAndColumns gives 12 + 12 = 24 vertices; open quads give 6 faces with 24
    // vertices, open triangles 12 faces with 36.
    counts.vertices = grid.columns * grid.rowPolygons + grid.rows * grid.columnPolygons + faces * perFace;
    return counts;
}

size_t gridOf(const TrackedVector<long long>& offsets, int64_t i) {
    // upper_bound goes past repeated offsets, so an empty grid isn't picked: offsets 0, 4, 4, 9
    // with i 4 give grid 2. i must be at least 0 and below the last offset for the result to own
    // it.
    const auto it = std::upper_bound(offsets.begin(), offsets.end(), static_cast<long long>(i));
    return static_cast<size_t>(it - offsets.begin()) - 1;
}

// j is reduced section by section until it counts within its own kind. With 3 rows, 4 columns and
// RowsAndColumns, j 4 is column polygon 1, starting at vertex 12 + 3 = 15 with 3 vertices.
PrimitiveInfo gridPrimitive(const Grid& grid, int64_t j, Connectivity connectivity) {
    if (j < grid.rowPolygons) {
        return {j * grid.columns, grid.columns, grid.closedU};
    }
    j -= grid.rowPolygons;
    const int64_t rowVertices = grid.columns * grid.rowPolygons;
    if (j < grid.columnPolygons) {
        return {rowVertices + j * grid.rows, grid.rows, grid.wrapV};
    }
    j -= grid.columnPolygons;
    const int32_t n = isQuads(connectivity) ? 4 : 3;
    return {rowVertices + grid.rows * grid.columnPolygons + j * n, n, true};
}

int32_t gridVertexSample(const Grid& grid, int64_t w, Connectivity connectivity) {
    const int64_t rowVertices = grid.columns * grid.rowPolygons;
    if (w < rowVertices) {
        return grid.at(w / grid.columns, w % grid.columns);
    }
    w -= rowVertices;
    const int64_t columnVertices = grid.rows * grid.columnPolygons;
    if (w < columnVertices) {
        // Column vertices run along the rows first: with 3 rows, w 5 is row 2 of column 1.
        return grid.at(w % grid.rows, w / grid.rows);
    }
    w -= columnVertices;
    int64_t cell = 0;
    int64_t corner = 0;
    bool second = false;
    if (isQuads(connectivity)) {
        cell = w / 4;
        corner = w % 4;
    } else {
        // Each cell has 6 vertices, 3 per triangle: w 10 is cell 1, second triangle, corner 1.
        cell = w / 6;
        second = (w / 3) % 2 != 0;
        corner = w % 3;
    }
    const int64_t v = cell / grid.spansU;
    const int64_t u = cell % grid.spansU;
    // The remainder matters in the joining span of a closed direction, where the neighbour of the
    // last column is column 0.
    const int64_t u1 = (u + 1) % grid.columns;
    const int64_t v1 = (v + 1) % grid.rows;
    // Corners R, S, U, W of the cell as (row, column).
    const int64_t cornerRows[4] = {v, v, v1, v1};
    const int64_t cornerColumns[4] = {u, u1, u1, u};
    // Corner lists of the two faces: R S U / R U W and R S W / S U W.
    constexpr int32_t kSplit[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};
    int32_t k = 0;
    if (isQuads(connectivity)) {
        k = static_cast<int32_t>(corner);
    } else {
        bool reverse = connectivity == Connectivity::ReverseTriangles;
        if (connectivity == Connectivity::AlternatingTriangles) {
            // Cells alternate like a checkerboard: row 0, column 1 is reversed, row 1, column 1 is
            // not.
            reverse = (u + v) % 2 != 0;
        }
        k = kSplit[reverse ? 1 : 0][second ? 1 : 0][corner];
    }
    return grid.at(cornerRows[k], cornerColumns[k]);
}

void writeSkinPrimitives(Detail& output, const SkinLayout& layout) {
    const int64_t base = layout.oldPrimitives;
    const int64_t total = base + layout.primOffsets.back();
    const auto info = [&](int64_t p, size_t g) {
        PrimitiveInfo r =
            gridPrimitive(layout.grids[g], p - base - layout.primOffsets[g], layout.connectivity);
        r.start += layout.oldVertices + layout.vertexOffsets[g];
        return r;
    };
    // Faces share one count and are closed: whole pages of them become
    // constant pages. Row and column polygons are few.
    const long long faceCount = isQuads(layout.connectivity) ? 4 : 3;
    const long long closedFace = 1;
    for (size_t g = 0; g < layout.grids.size(); ++g) {
        const Grid& grid = layout.grids[g];
        const int64_t first = base + layout.primOffsets[g];
        // This is the number of the grid's first face, not a count of faces; it equals the end of
        // the grid's range when there are none.
        const int64_t faces = first + grid.rowPolygons + grid.columnPolygons;
        output.primVertexCount.setRange(faces, base + layout.primOffsets[g + 1], &faceCount);
        output.primClosed.setRange(faces, base + layout.primOffsets[g + 1], &closedFace);
        for (int64_t p = first; p < faces; ++p) {
            const PrimitiveInfo r = info(p, g);
            output.primVertexCount.set(p, 0, r.vertexCount);
            output.primClosed.set(p, 0, r.closed ? 1 : 0);
        }
    }
    output.primVertexCount.renewDataId();
    output.primClosed.renewDataId();
    parallelForPages(total, [&](int64_t first, int64_t last) {
        output.primStart.writePageRange(
            std::max(first, base), last, [&](int64_t b, int64_t e, long long* starts) {
                forEachGridRun(b, e, base, layout.primOffsets, [&](int64_t rb, int64_t re, size_t g) {
                    const Grid& grid = layout.grids[g];
                    const int64_t faces =
                        base + layout.primOffsets[g] + grid.rowPolygons + grid.columnPolygons;
                    // p carries on from the first loop into the second, as a run may start among
                    // row or column polygons and end among faces.
                    int64_t p = rb;
                    for (; p < std::min(re, faces); ++p) {
                        starts[p & kPageMask] = info(p, g).start;
                    }
                    // Faces follow each other at one vertex count.
                    for (long long start = p < re ? info(p, g).start : 0; p < re; ++p, start += faceCount) {
                        starts[p & kPageMask] = start;
                    }
                });
            });
    });
    if (!output.hasCurveData()) {
        return;
    }
    forEachNew(base, total, base, layout.primOffsets, [&](int64_t p, size_t g) {
        const PrimitiveInfo r = info(p, g);
        output.setPrimitive(p, r.start, r.vertexCount, r.closed);
    });
}

void writeSkinVertices(Detail& output, const SkinLayout& layout) {
    const int64_t base = layout.oldVertices;
    parallelForPages(base + layout.vertexOffsets.back(), [&](int64_t first, int64_t last) {
        output.vertexPoint.writePageRange(
            std::max(first, base), last, [&](int64_t b, int64_t e, long long* points) {
                forEachGridRun(b, e, base, layout.vertexOffsets, [&](int64_t rb, int64_t re, size_t g) {
                    // Sample s of the grid is point firstPoint + s: oldPoints 100, offset 12 and
                    // sample 5 give point 117.
                    const long long firstPoint = layout.oldPoints + layout.pointOffsets[g];
                    long long* out = points + (rb & kPageMask);
                    forEachVertexSample(layout.grids[g], rb - base - layout.vertexOffsets[g], re - rb,
                                        layout.connectivity,
                                        [&](int64_t k, int32_t s) { out[k] = firstPoint + s; });
                });
            });
    });
}

void writeSkinPositions(Detail& output, const SkinLayout& layout) {
    const int64_t base = layout.oldPoints;
    // The positions of grid g's points and the number of its first point.
    const auto positionsOf = [&](size_t g) {
        const Grid& grid = layout.grids[g];
        // The choice is made for the whole grid, so a non-empty blendedPositions needs an entry
        // for each sample.
        return grid.blendedPositions.empty() ? grid.positions.data() : grid.blendedPositions.data();
    };
    const auto firstOf = [&](size_t g) {
        return base + layout.pointOffsets[g];
    };
    auto* floats = std::get_if<PageAttribute<float>>(&output.P()->values);
    // "P" may be stored in a type other than float; its values then go one at a time through
    // setFromDouble, without the parallel page path below.
    if (!floats) {
        forEachNew(base, base + layout.pointOffsets.back(), base, layout.pointOffsets,
                   [&](int64_t p, size_t g) {
                       const math::Vec3f& q = positionsOf(g)[p - firstOf(g)];
                       output.P()->setFromDouble(p, 0, q.x);
                       output.P()->setFromDouble(p, 1, q.y);
                       output.P()->setFromDouble(p, 2, q.z);
                   });
        return;
    }
    parallelForPages(base + layout.pointOffsets.back(), [&](int64_t first, int64_t last) {
        floats->writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, float* values) {
            forEachGridRun(b, e, base, layout.pointOffsets, [&](int64_t rb, int64_t re, size_t g) {
                const math::Vec3f* positions = positionsOf(g) + (rb - firstOf(g));
                // Steps by 3 floats per point, so "P" must have three components.
                float* out = values + (rb & kPageMask) * 3;
                for (int64_t i = 0; i < re - rb; ++i, out += 3) {
                    out[0] = positions[i].x;
                    out[1] = positions[i].y;
                    out[2] = positions[i].z;
                }
            });
        });
    });
}

}  // namespace zv::geo::skin
