#include "geo/fracture/piece_assembly.h"

#include <utility>

namespace zv::geo::fracture {

bool assemblePieces(CookBuffers& buffers, const Detail& part, StringsTable* strings, Detail& pieces) {
    int64_t P = 0;
    int64_t V = 0;
    int64_t F = 0;
    for (const CellPiece& piece : buffers.cells) {
        P += static_cast<int64_t>(piece.points.size());
        V += static_cast<int64_t>(piece.vertices.size());
        F += static_cast<int64_t>(piece.primitives.size());
    }
    pieces = Detail(strings);
    buffers.primitiveCells.clear();
    buffers.primitiveNeighbours.clear();
    buffers.interiorFlags.clear();
    buffers.interiorBlends.clear();
    if (F == 0) {
        pieces = part;
        buffers.primitiveNeighbours.assign(static_cast<size_t>(part.primitiveCount()), -1);
        buffers.interiorFlags.assign(static_cast<size_t>(part.primitiveCount()), 0);
        return false;
    }
    buffers.pointSources.resize(static_cast<size_t>(P));
    buffers.pointPositions.resize(static_cast<size_t>(3 * P));
    buffers.vertexSources.resize(static_cast<size_t>(V));
    buffers.primitiveSources.resize(static_cast<size_t>(F));
    buffers.primitiveCells.resize(static_cast<size_t>(F));
    buffers.primitiveNeighbours.resize(static_cast<size_t>(F));
    buffers.interiorFlags.resize(static_cast<size_t>(F));
    pieces.setPointCount(P);
    pieces.setVertexAndPrimitiveCounts(V, F);
    TrackedVector<std::pair<int64_t, int64_t>> curveCopies;
    const bool curves = part.hasCurveData();
    int64_t b = 0;
    int64_t v = 0;
    int64_t f = 0;
    for (size_t c = 0; c < buffers.cells.size(); ++c) {
        CellPiece& piece = buffers.cells[c];
        for (size_t k = 0; k < piece.points.size(); ++k) {
            const PiecePoint& p = piece.points[k];
            const auto at = static_cast<size_t>(b) + k;
            buffers.pointSources[at] = p.sources;
            for (int a = 0; a < 3; ++a) {
                buffers.pointPositions[3 * at + static_cast<size_t>(a)] = p.position[a];
            }
        }
        for (const PiecePrimitive& prim : piece.primitives) {
            pieces.setPrimitive(f, v, prim.vertexCount, prim.closed != 0);
            if (prim.whole && curves && part.primitiveKind(prim.sourcePrimitive) != 0) {
                curveCopies.push_back({f, prim.sourcePrimitive});
            }
            for (int32_t j = 0; j < prim.vertexCount; ++j) {
                const PieceVertex& vertex = piece.vertices[static_cast<size_t>(prim.firstVertex + j)];
                pieces.setVertexPoint(v, b + vertex.point);
                buffers.vertexSources[static_cast<size_t>(v)] = vertex.sources;
                ++v;
            }
            const auto at = static_cast<size_t>(f);
            buffers.primitiveSources[at] = prim.sourcePrimitive;
            buffers.primitiveCells[at] = static_cast<int32_t>(c);
            buffers.primitiveNeighbours[at] = prim.interior ? prim.neighbourSite : -1;
            buffers.interiorFlags[at] = prim.interior;
            if (prim.interior && prim.interiorSourceList >= 0) {
                InteriorFaceBlend blend;
                blend.primitive = f;
                blend.weights = piece.interiorSources[static_cast<size_t>(prim.interiorSourceList)];
                buffers.interiorBlends.push_back(std::move(blend));
            }
            ++f;
        }
        b += static_cast<int64_t>(piece.points.size());
    }
    TrackedVector<CellPiece>().swap(buffers.cells);
    for (const auto& [to, from] : curveCopies) {
        pieces.copyCurveInfo(to, part, from);
    }
    return true;
}

}  // namespace zv::geo::fracture
