/*
 * Builds small cell pieces and cutting planes from plain coordinates and measures the pieces that
 * result. makePiece gives points, vertices and primitives predictable source numbers, so a test
 * can follow them through an operation. The checks read a piece through pointsOf: directedEdges
 * counts its edges, closedPiece uses those counts to test for a closed surface, and pieceVolume
 * sums signed volumes.
 */
#pragma once

// Hand-built cell pieces for the cut and interior-face tests.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "geo/fracture/cell_piece.h"
#include "geo/fracture/convex_cell.h"

namespace zv::geo::fracture::test {

using Point3 = std::array<double, 3>;

struct Polygon {
    std::vector<int32_t> points;
    // A whole primitive is built with closed = 0 and whole = 1, an ordinary polygon the other way
    // round.
    bool whole = false;
};

// Point i has source point i, the vertices are numbered in polygon order
// and have themselves as source; primitive k has source primitive k.
inline CellPiece makePiece(const std::vector<Point3>& points, const std::vector<Polygon>& polygons) {
    CellPiece piece;
    for (size_t i = 0; i < points.size(); ++i) {
        PiecePoint p;
        p.position[0] = points[i][0];
        p.position[1] = points[i][1];
        p.position[2] = points[i][2];
        p.sources = singleEntry(static_cast<int32_t>(i));
        piece.points.push_back(p);
    }
    for (size_t k = 0; k < polygons.size(); ++k) {
        PiecePrimitive prim{};
        // Must be read before this polygon's vertices are appended, since it is the index the
        // first of them will get.
        prim.firstVertex = static_cast<int32_t>(piece.vertices.size());
        prim.vertexCount = static_cast<int32_t>(polygons[k].points.size());
        prim.sourcePrimitive = static_cast<int32_t>(k);
        prim.neighbourSite = -1;
        prim.closed = polygons[k].whole ? 0 : 1;
        prim.whole = polygons[k].whole ? 1 : 0;
        prim.interiorSourceList = -1;
        for (const int32_t p : polygons[k].points) {
            // The size is read before push_back grows the array, so it equals the new vertex's own
            // index.
            piece.vertices.push_back({p, singleEntry(static_cast<int32_t>(piece.vertices.size()))});
        }
        piece.primitives.push_back(prim);
    }
    return piece;
}

// Only the normal is scaled to unit length; the offset is taken as the distance along that unit
// normal. The normal (2, 0, 0) with offset 2 therefore means x = 2. The normal must not be zero,
// as it is divided by its length.
inline CutPlane planeOf(double nx, double ny, double nz, double offset, int32_t neighbour = 5) {
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {{nx / length, ny / length, nz / length}, offset, neighbour};
}

// The unit cube [0, 1]^3 as six outward quads.
inline CellPiece unitCube() {
    return makePiece(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}});
}

inline std::vector<int32_t> pointsOf(const CellPiece& piece, const PiecePrimitive& prim) {
    std::vector<int32_t> points;
    for (int32_t i = 0; i < prim.vertexCount; ++i) {
        points.push_back(piece.vertices[static_cast<size_t>(prim.firstVertex + i)].point);
    }
    return points;
}

// Uses of each directed edge over the closed primitives.
inline std::map<std::pair<int32_t, int32_t>, int> directedEdges(const CellPiece& piece) {
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (const PiecePrimitive& prim : piece.primitives) {
        const std::vector<int32_t> points = pointsOf(piece, prim);
        for (size_t k = 0; k < points.size(); ++k) {
            // The modulo joins the last corner back to the first, and a new map entry starts at 0
            // before it is counted.
            ++edges[{points[k], points[(k + 1) % points.size()]}];
        }
    }
    return edges;
}

// Every edge once in each direction.
inline bool closedPiece(const CellPiece& piece) {
    const auto edges = directedEdges(piece);
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) {
            return false;
        }
    }
    return !edges.empty();
}

// Enclosed volume of outward polygons.
inline double pieceVolume(const CellPiece& piece) {
    double v = 0;
    for (const PiecePrimitive& prim : piece.primitives) {
        const std::vector<int32_t> points = pointsOf(piece, prim);
        const double* a = piece.points[static_cast<size_t>(points[0])].position;
        for (size_t k = 1; k + 1 < points.size(); ++k) {
            const double* b = piece.points[static_cast<size_t>(points[k])].position;
            const double* c = piece.points[static_cast<size_t>(points[k + 1])].position;
            v += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                  a[2] * (b[0] * c[1] - b[1] * c[0])) /
                 6;
        }
    }
    return v;
}

}  // namespace zv::geo::fracture::test
