/*
 * Generates a rectangular point lattice and the polylines or faces that join it. The point at row
 * r and column c has the number r * cols + c, a rule that the topology and the positions must both
 * follow, since they are built separately. buildGrid compares the shape with the previous one and
 * reruns just the stages affected, down to a plain translation. It does not test the sizes itself,
 * so gridSizeError has to be asked beforehand.
 */
#include "geo/generators/grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geo/generators/lattice.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

int64_t pointCount(const GridShape& p) {
    // Widened before multiplying: 100000 x 100000 already exceeds 32 bits.
    return int64_t{p.rows} * int64_t{p.cols};
}

// The column, row and normal axes (0 X, 1 Y, 2 Z) of a plane.
std::array<int, 3> planeAxes(int orient) {
    if (orient == 0) {
        return {0, 1, 2};
    }
    if (orient == 1) {
        return {2, 1, 0};
    }
    // Any orient other than 0 and 1 lands here, not just 2.
    return {0, 2, 1};
}

int64_t rowLineCount(const GridShape& p) {
    // A line needs two points, so with a single column there are no row lines at all; colLineCount
    // applies the same rule to rows.
    return (p.surftype == kConnectRows || p.surftype == kConnectRowCol) && p.cols >= 2 ? p.rows : 0;
}

int64_t colLineCount(const GridShape& p) {
    return (p.surftype == kConnectCols || p.surftype == kConnectRowCol) && p.rows >= 2 ? p.cols : 0;
}

// Vertex and primitive counts.
std::pair<int64_t, int64_t> topologySize(const GridShape& p) {
    if (!isLineConnectivity(p.surftype)) {
        // The lower limit of 1 gives no cells for an empty lattice; without it, 0 rows and 0
        // columns would yield (-1) * (-1) = 1 cell. A 3 x 4 grid has 6 cells: 24 vertices and 6
        // primitives as quadrilaterals, 36 and 12 as triangles.
        const int64_t cells = (int64_t{std::max(p.rows, 1)} - 1) * (int64_t{std::max(p.cols, 1)} - 1);
        const int32_t perCell = cellVertexCount(p.surftype);
        return {perCell * cells, cellPrimCount(p.surftype) * cells};
    }
    const int64_t rowLines = rowLineCount(p);
    const int64_t colLines = colLineCount(p);
    // For 3 x 4 with rows and columns: 4 * 3 + 3 * 4 = 24 vertices in 7 lines.
    return {p.cols * rowLines + p.rows * colLines, rowLines + colLines};
}

// The centre is left out on purpose of the comparison, so that buildGrid can handle a change of
// centre alone as a move. A NaN compares unequal to itself and thus forces a rebuild.
bool sameFrame(const GridShape& a, const GridShape& b) {
    return a.size[0] == b.size[0] && a.size[1] == b.size[1] && a.orient == b.orient && a.r[0] == b.r[0] &&
           a.r[1] == b.r[1] && a.r[2] == b.r[2];
}

void buildLines(Detail& d, const GridShape& p) {
    const int64_t rowLines = rowLineCount(p);
    const int64_t colLines = colLineCount(p);
    const int64_t rows = p.rows;
    const int64_t cols = p.cols;
    const int64_t rowVertices = cols * rowLines;
    fillTable(d.primVertexCount, 0, rowLines, cols);
    fillTable(d.primVertexCount, rowLines, rowLines + colLines, rows);
    fillTable(d.primClosed, 0, rowLines + colLines, 0);
    writeTable(d.primStart, rowLines + colLines,
               [&](int64_t i) { return i < rowLines ? i * cols : rowVertices + (i - rowLines) * rows; });
    writeTable(d.vertexPoint, rowVertices + rows * colLines, [&](int64_t k) {
        if (k < rowVertices) {
            return k;
        }
        // Column lines step through the points cols apart. In the 3 x 4 case vertex 16 gives w =
        // 4, column 1 and row 1, hence point 1 + 1 * 4 = 5.
        const int64_t w = k - rowVertices;
        return w / rows + (w % rows) * cols;
    });
}

void buildFaces(Detail& d, const GridShape& p) {
    const auto [vertices, prims] = topologySize(p);
    const int64_t cols = p.cols;
    const int64_t cellsPerRow = cols - 1;
    const int32_t perCell = cellVertexCount(p.surftype);
    const int32_t perPrim = cellPrimVertexCount(p.surftype);
    fillTable(d.primVertexCount, 0, prims, perPrim);
    fillTable(d.primClosed, 0, prims, 1);
    writeTable(d.primStart, prims, [perPrim](int64_t i) { return i * perPrim; });
    // The corner offsets from a cell's first point, by vertex of the cell,
    // for even and odd cells.
    int64_t offsets[2][6] = {};
    for (int32_t odd = 0; odd < 2; ++odd) {
        for (int32_t k = 0; k < perCell; ++k) {
            const int32_t corner = cellVertexCorner(p.surftype, odd != 0, k);
            // Bit 0 of a corner is its column step and bit 1 its row step; with 4 columns, corner
            // 3 lies 1 + 4 = 5 points on.
            offsets[odd][k] = (corner & 1) + (corner >> 1) * cols;
        }
    }
    // Each range walks its cells from the first one's row and column.
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        d.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            // A range may begin inside a cell, so the vertex within the cell is recovered as well:
            // with 6 vertices per cell, b = 8 is vertex 2 of cell 1.
            const int64_t cell = b / perCell;
            int64_t k = b % perCell;
            int64_t row = cell / cellsPerRow;
            int64_t col = cell % cellsPerRow;
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = row * cols + col + offsets[(row + col) & 1][k];
                if (++k == perCell) {
                    k = 0;
                    if (++col == cellsPerRow) {
                        col = 0;
                        ++row;
                    }
                }
            }
        });
    });
}

void buildTopology(Detail& d, const GridShape& p) {
    const auto [vertices, prims] = topologySize(p);
    d.setVertexAndPrimitiveCounts(vertices, prims);
    d.clearCurves();
    if (isLineConnectivity(p.surftype)) {
        buildLines(d, p);
    } else {
        buildFaces(d, p);
    }
}

void buildPositions(Detail& d, const GridShape& p) {
    const std::array<int, 3> axes = planeAxes(p.orient);
    Vec3<float> u, v;
    u[axes[0]] = 1.0f;
    v[axes[1]] = 1.0f;
    const LatticeRotation rotation(Vec3<float>{p.r[0], p.r[1], p.r[2]});
    const Vec3<float> U = rotation.apply(u);
    const Vec3<float> V = rotation.apply(v);
    // A single column or row gets step 0 instead of a division by zero, and stays at the origin's
    // side, half the size from the centre.
    const float colScale = p.cols >= 2 ? 1.0f / static_cast<float>(p.cols - 1) : 0.0f;
    const float rowScale = p.rows >= 2 ? 1.0f / static_cast<float>(p.rows - 1) : 0.0f;
    const Vec3<float> colStep = U * p.size[0] * colScale;
    const Vec3<float> rowStep = V * p.size[1] * rowScale;
    const Vec3<float> t{p.t[0], p.t[1], p.t[2]};
    // The position of row 0, column 0. The centre is added after the rotation and so is not
    // rotated. Size 10 with 5 columns starts at -5 and advances by 2.5 to reach 5.
    const Vec3<float> origin = t - 0.5f * (p.size[0] * U + p.size[1] * V);
    const int64_t cols = p.cols;
    // Computed from the index and not accumulated, so the result does not depend on how the points
    // are split among threads.
    writePositions(d.positions(), pointCount(p), [&](int64_t i) {
        const auto row = static_cast<float>(i / cols);
        const auto col = static_cast<float>(i % cols);
        return (origin + row * rowStep) + col * colStep;
    });
}

}  // namespace

const char* gridSizeError(const GridShape& p) {
    // The point test comes first because it also bounds the cell count; for huge rows and columns,
    // six vertices per cell would overflow 64 bits. A 30000 x 30000 grid passes it, but as
    // triangles fails the vertex test.
    if (pointCount(p) > kMaxLatticeElements) {
        return "Too many points.";
    }
    if (topologySize(p).first > kMaxLatticeElements) {
        return "Too many vertices.";
    }
    return nullptr;
}

void buildGrid(Detail& out, const GridShape& p, const GridShape* last) {
    // Equal point counts are not enough: 2 x 6 and 3 x 4 both have 12 points but join and place
    // them differently. This is also false without a last shape, which keeps the later tests from
    // dereferencing null.
    const bool sameLattice = last && p.rows == last->rows && p.cols == last->cols;
    if (!last || pointCount(p) != pointCount(*last)) {
        out.setPointCount(pointCount(p));
    }
    if (!sameLattice || p.surftype != last->surftype) {
        buildTopology(out, p);
    }
    if (!sameLattice || !sameFrame(p, *last)) {
        buildPositions(out, p);
        return;
    }
    // Only the centre can still differ here. When the move is refused, the positions are computed
    // anew.
    if (!movePointsToCentre(out.positions(), pointCount(p), last->t, p.t)) {
        buildPositions(out, p);
    }
}

}  // namespace zv::geo::generators
