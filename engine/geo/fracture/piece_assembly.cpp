#include "geo/fracture/piece_assembly.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <utility>

namespace zv::geo::fracture {

namespace {

// Where a cell's points, vertices, primitives and interior blends start in
// the assembled geometry.
struct CellStart {
    int64_t point;
    int64_t vertex;
    int64_t primitive;
    int64_t blend;
};

bool hasBlend(const PiecePrimitive& prim) {
    return prim.interior && prim.interiorSourceList >= 0;
}

// One entry per cell and a last one holding the totals.
void measureCells(const TrackedVector<CellPiece>& cells, TrackedVector<CellStart>& starts) {
    starts.resize(cells.size() + 1);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, cells.size()), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t c = r.begin(); c != r.end(); ++c) {
            const CellPiece& piece = cells[c];
            CellStart& size = starts[c];
            size = {static_cast<int64_t>(piece.points.size()), static_cast<int64_t>(piece.vertices.size()),
                    static_cast<int64_t>(piece.primitives.size()), 0};
            for (const PiecePrimitive& prim : piece.primitives) {
                size.blend += hasBlend(prim) ? 1 : 0;
            }
        }
    });
    CellStart at{0, 0, 0, 0};
    for (size_t c = 0; c < cells.size(); ++c) {
        const CellStart size = starts[c];
        starts[c] = at;
        at.point += size.point;
        at.vertex += size.vertex;
        at.primitive += size.primitive;
        at.blend += size.blend;
    }
    starts.back() = at;
}

// Copies the piece into the tables and frees it.
void moveCell(CookBuffers& buffers, CellPiece& piece, int32_t cell, const CellStart& start) {
    for (size_t k = 0; k < piece.points.size(); ++k) {
        const PiecePoint& p = piece.points[k];
        const auto at = static_cast<size_t>(start.point) + k;
        buffers.pointSources[at] = p.sources;
        for (int a = 0; a < 3; ++a) {
            buffers.pointPositions[3 * at + static_cast<size_t>(a)] = p.position[a];
        }
    }
    auto v = static_cast<size_t>(start.vertex);
    auto f = static_cast<size_t>(start.primitive);
    auto blend = static_cast<size_t>(start.blend);
    for (const PiecePrimitive& prim : piece.primitives) {
        for (int32_t j = 0; j < prim.vertexCount; ++j) {
            buffers.vertexSources[v] = piece.vertices[static_cast<size_t>(prim.firstVertex + j)].sources;
            ++v;
        }
        buffers.primitiveSources[f] = prim.sourcePrimitive;
        buffers.primitiveCells[f] = cell;
        buffers.primitiveNeighbours[f] = prim.interior ? prim.neighbourSite : -1;
        buffers.interiorFlags[f] = prim.interior;
        if (hasBlend(prim)) {
            InteriorFaceBlend& b = buffers.interiorBlends[blend++];
            b.primitive = static_cast<int64_t>(f);
            b.weights = std::move(piece.interiorSources[static_cast<size_t>(prim.interiorSourceList)]);
        }
        ++f;
    }
    piece = CellPiece();
}

// The cell whose range of the elements that field counts holds index.
size_t cellHolding(const TrackedVector<CellStart>& starts, int64_t CellStart::*field, int64_t index) {
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, index,
                                        [&](int64_t i, const CellStart& s) { return i < s.*field; });
    return static_cast<size_t>(after - starts.begin()) - 1;
}

// Writes value(prim, vertex) for every assembled primitive, vertex its first
// assembled vertex.
template <class Value>
void writePrimitiveColumn(PageAttribute<long long>& to, const TrackedVector<CellPiece>& cells,
                          const TrackedVector<CellStart>& starts, Value&& value) {
    parallelForPages(to.size(), [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            size_t c = cellHolding(starts, &CellStart::primitive, b);
            auto k = static_cast<size_t>(b - starts[c].primitive);
            int64_t v = starts[c].vertex;
            for (size_t j = 0; j < k; ++j) {
                v += cells[c].primitives[j].vertexCount;
            }
            for (int64_t i = b; i < e; ++i) {
                while (k == cells[c].primitives.size()) {
                    ++c;
                    k = 0;
                    v = starts[c].vertex;
                }
                const PiecePrimitive& prim = cells[c].primitives[k++];
                values[i & kPageMask] = value(prim, v);
                v += prim.vertexCount;
            }
        });
    });
}

// Writes the assembled point of every vertex, primitive by primitive; the
// vertices of a cell that no primitive uses take point 0.
void writeVertexPoints(PageAttribute<long long>& to, const TrackedVector<CellPiece>& cells,
                       const TrackedVector<CellStart>& starts) {
    parallelForPages(to.size(), [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            size_t c = cellHolding(starts, &CellStart::vertex, b);
            int64_t corner = b - starts[c].vertex;
            size_t k = 0;
            for (int64_t i = b; i < e;) {
                const CellPiece& piece = cells[c];
                const int64_t cellEnd = std::min(e, starts[c + 1].vertex);
                for (; i < cellEnd; ++i) {
                    while (k < piece.primitives.size() && corner >= piece.primitives[k].vertexCount) {
                        corner -= piece.primitives[k++].vertexCount;
                    }
                    long long point = 0;
                    if (k < piece.primitives.size()) {
                        const auto at = static_cast<size_t>(piece.primitives[k].firstVertex + corner);
                        point = starts[c].point + piece.vertices[at].point;
                    }
                    values[i & kPageMask] = point;
                    ++corner;
                }
                ++c;
                corner = 0;
                k = 0;
            }
        });
    });
}

}  // namespace

bool assemblePieces(CookBuffers& buffers, const Detail& part, StringsTable* strings, Detail& pieces) {
    TrackedVector<CellStart> starts;
    measureCells(buffers.cells, starts);
    const CellStart total = starts.back();
    pieces = Detail(strings);
    buffers.primitiveCells.clear();
    buffers.primitiveNeighbours.clear();
    buffers.interiorFlags.clear();
    buffers.interiorBlends.clear();
    if (total.primitive == 0) {
        pieces = part;
        buffers.primitiveNeighbours.assign(static_cast<size_t>(part.primitiveCount()), -1);
        buffers.interiorFlags.assign(static_cast<size_t>(part.primitiveCount()), 0);
        return false;
    }
    const auto P = static_cast<size_t>(total.point);
    const auto V = static_cast<size_t>(total.vertex);
    const auto F = static_cast<size_t>(total.primitive);
    tbb::parallel_invoke(
        [&] { buffers.pointSources.resize(P); }, [&] { buffers.pointPositions.resize(3 * P); },
        [&] { buffers.vertexSources.resize(V); }, [&] { buffers.primitiveSources.resize(F); },
        [&] { buffers.primitiveCells.resize(F); }, [&] { buffers.primitiveNeighbours.resize(F); },
        [&] { buffers.interiorFlags.resize(F); },
        [&] { buffers.interiorBlends.resize(static_cast<size_t>(total.blend)); });
    TrackedVector<std::pair<int64_t, int64_t>> curveCopies;
    if (part.hasCurveData()) {
        int64_t f = 0;
        for (const CellPiece& piece : buffers.cells) {
            for (const PiecePrimitive& prim : piece.primitives) {
                if (prim.whole && part.primitiveKind(prim.sourcePrimitive) != 0) {
                    curveCopies.push_back({f, prim.sourcePrimitive});
                }
                ++f;
            }
        }
    }
    pieces.setPointCount(total.point);
    pieces.setVertexAndPrimitiveCounts(total.vertex, total.primitive);
    const TrackedVector<CellPiece>& cells = buffers.cells;
    writeVertexPoints(pieces.vertexPoint, cells, starts);
    writePrimitiveColumn(pieces.primStart, cells, starts, [](const PiecePrimitive&, int64_t v) { return v; });
    writePrimitiveColumn(pieces.primVertexCount, cells, starts,
                         [](const PiecePrimitive& prim, int64_t) { return prim.vertexCount; });
    writePrimitiveColumn(pieces.primClosed, cells, starts,
                         [](const PiecePrimitive& prim, int64_t) { return prim.closed != 0 ? 1 : 0; });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, buffers.cells.size()),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t c = r.begin(); c != r.end(); ++c) {
                              moveCell(buffers, buffers.cells[c], static_cast<int32_t>(c), starts[c]);
                          }
                      });
    TrackedVector<CellPiece>().swap(buffers.cells);
    for (const auto& [to, from] : curveCopies) {
        pieces.copyCurveInfo(to, part, from);
    }
    return true;
}

}  // namespace zv::geo::fracture
