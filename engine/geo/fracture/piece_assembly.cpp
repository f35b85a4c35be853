/*
 * Joins the pieces of all cells into one geometry in three passes. The first measures every cell
 * and turns the sizes into start offsets, the second copies the cells in parallel into flat tables
 * at those offsets, and the third writes the topology tables to the geometry's pages. Since the
 * offsets give each cell its own range in every table, the copying needs no locks. Cells are
 * emptied as they are copied, so anything read from them has to be gathered earlier.
 */
#include "geo/fracture/piece_assembly.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <utility>

#include "core/cook_stop_work.h"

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

// Both the measuring and the copying ask this, so the number of blends reserved for a cell equals
// the number written.
bool hasBlend(const PiecePrimitive& prim) {
    return prim.interior && prim.interiorSourceList >= 0;
}

// One entry per cell and a last one holding the totals.
void measureCells(const TrackedVector<CellPiece>& cells, TrackedVector<CellStart>& starts,
                  const CookStop& stop) {
    starts.resize(cells.size() + 1);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, cells.size()), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t c = r.begin(); c != r.end(); ++c) {
            const CellPiece& piece = cells[c];
            CellStart& size = starts[c];
            // During this pass the entry holds the cell's sizes; the loop below turns sizes into
            // starts.
            size = {static_cast<int64_t>(piece.points.size()), static_cast<int64_t>(piece.vertices.size()),
                    static_cast<int64_t>(piece.primitives.size()), 0};
            for (const PiecePrimitive& prim : piece.primitives) {
                size.blend += hasBlend(prim) ? 1 : 0;
            }
        }
    });
    // Running sum over the cells: point counts 4, 0 and 3 become starts 0, 4 and 4, with 7 as the
    // total in the last entry.
    CellStart at{0, 0, 0, 0};
    for (size_t c = 0; c < cells.size(); ++c) {
        checkStretch(stop, static_cast<int64_t>(c));
        // Taken before the slot is overwritten with the start.
        const CellStart size = starts[c];
        starts[c] = at;
        at.point += size.point;
        at.vertex += size.vertex;
        at.primitive += size.primitive;
        at.blend += size.blend;
    }
    starts.back() = at;
}

// The topology of the assembled geometry in flat arrays, written to its
// pages afterwards.
struct Topology {
    TrackedVector<long long> vertexPoints;
    TrackedVector<long long> primitiveStarts;
    TrackedVector<long long> primitiveCounts;
    TrackedVector<long long> primitiveClosed;
};

// Copies the piece into the tables and frees it.
void moveCell(CookBuffers& buffers, CellPiece& piece, int32_t cell, const CellStart& start,
              Topology& topology) {
    // Writes only inside the ranges that begin at start, which is what lets cells be moved
    // concurrently. The tables must already have their final size.
    for (size_t k = 0; k < piece.points.size(); ++k) {
        const PiecePoint& p = piece.points[k];
        const auto at = static_cast<size_t>(start.point) + k;
        buffers.pointSources[at] = p.sources;
        for (int a = 0; a < 3; ++a) {
            buffers.pointPositions[3 * at + static_cast<size_t>(a)] = p.position[a];
        }
    }
    // Vertices are renumbered in primitive order. The range was sized from piece.vertices, so the
    // primitives' vertex counts have to add up to exactly that size, as they do after
    // compactPiece.
    auto v = static_cast<size_t>(start.vertex);
    auto f = static_cast<size_t>(start.primitive);
    auto blend = static_cast<size_t>(start.blend);
    for (const PiecePrimitive& prim : piece.primitives) {
        topology.primitiveStarts[f] = static_cast<long long>(v);
        topology.primitiveCounts[f] = prim.vertexCount;
        topology.primitiveClosed[f] = prim.closed != 0 ? 1 : 0;
        for (int32_t j = 0; j < prim.vertexCount; ++j) {
            const PieceVertex& vertex = piece.vertices[static_cast<size_t>(prim.firstVertex + j)];
            // Piece vertices hold point numbers local to the cell: local point 2 in a cell
            // starting at point 10 becomes point 12.
            topology.vertexPoints[v] = start.point + vertex.point;
            buffers.vertexSources[v] = vertex.sources;
            ++v;
        }
        buffers.primitiveSources[f] = prim.sourcePrimitive;
        buffers.primitiveCells[f] = cell;
        buffers.primitiveNeighbours[f] = prim.interior ? prim.neighbourSite : -1;
        buffers.interiorFlags[f] = prim.interior;
        if (hasBlend(prim)) {
            InteriorFaceBlend& b = buffers.interiorBlends[blend++];
            b.primitive = static_cast<int64_t>(f);
            // The list is moved, not copied, so two primitives of a cell must not name the same
            // one: the second would find it already taken.
            b.weights = std::move(piece.interiorSources[static_cast<size_t>(prim.interiorSourceList)]);
        }
        ++f;
    }
    piece = CellPiece();
}

// Pages are filled in parallel, and the mask turns an element index into its place within the
// page. The source must have at least as many entries as the column.
void writeColumn(PageAttribute<long long>& to, const TrackedVector<long long>& from) {
    parallelForPages(to.size(), [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = from[static_cast<size_t>(i)];
            }
        });
    });
}

}  // namespace

bool assemblePieces(CookBuffers& buffers, const Detail& part, StringsTable* strings, Detail& pieces,
                    const CookStop& stop) {
    TrackedVector<CellStart> starts;
    measureCells(buffers.cells, starts, stop);
    const CellStart total = starts.back();
    pieces = Detail(strings);
    buffers.primitiveCells.clear();
    buffers.primitiveNeighbours.clear();
    buffers.interiorFlags.clear();
    buffers.interiorBlends.clear();
    // Nothing was assembled, so the geometry passes through unchanged. The tables cleared above
    // would otherwise keep entries of an earlier cook; the cell and blend tables stay empty here.
    if (total.primitive == 0) {
        pieces = part;
        buffers.primitiveNeighbours.assign(static_cast<size_t>(part.primitiveCount()), -1);
        buffers.interiorFlags.assign(static_cast<size_t>(part.primitiveCount()), 0);
        return false;
    }
    const auto P = static_cast<size_t>(total.point);
    const auto V = static_cast<size_t>(total.vertex);
    const auto F = static_cast<size_t>(total.primitive);
    Topology topology;
    // Every table gets its full size now because moveCell writes by index and never grows one.
    // Each task touches a different container, so the resizes can run side by side.
    tbb::parallel_invoke(
        [&] { buffers.pointSources.resize(P); }, [&] { buffers.pointPositions.resize(3 * P); },
        [&] { buffers.vertexSources.resize(V); }, [&] { topology.vertexPoints.resize(V); },
        [&] { buffers.primitiveSources.resize(F); }, [&] { buffers.primitiveCells.resize(F); },
        [&] { buffers.primitiveNeighbours.resize(F); }, [&] { buffers.interiorFlags.resize(F); },
        [&] { buffers.interiorBlends.resize(static_cast<size_t>(total.blend)); },
        [&] { topology.primitiveStarts.resize(F); }, [&] { topology.primitiveCounts.resize(F); },
        [&] { topology.primitiveClosed.resize(F); });
    // Pairs of assembled primitive and source primitive. They are collected before the copying
    // loop, which empties the pieces this reads.
    TrackedVector<std::pair<int64_t, int64_t>> curveCopies;
    if (part.hasCurveData()) {
        // Counts primitives cell by cell in the same order as the start offsets, so f is the index
        // the primitive gets in the assembled geometry.
        int64_t f = 0;
        StopCounter primitives(stop, kStopStretch);
        for (const CellPiece& piece : buffers.cells) {
            primitives.add(1 + static_cast<int64_t>(piece.primitives.size()));
            for (const PiecePrimitive& prim : piece.primitives) {
                // Only a primitive marked whole takes its curve data along, and only when its kind
                // is not 0.
                if (prim.whole && part.primitiveKind(prim.sourcePrimitive) != 0) {
                    curveCopies.push_back({f, prim.sourcePrimitive});
                }
                ++f;
            }
        }
    }
    // A step per element copied and per cell.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, buffers.cells.size()), [&](const tbb::blocked_range<size_t>& r) {
            StopCounter steps(stop, kStepsPerLook);
            for (size_t c = r.begin(); c != r.end(); ++c) {
                const CellPiece& piece = buffers.cells[c];
                // Counted before moveCell, which leaves the piece empty.
                steps.add(1 + static_cast<int64_t>(piece.points.size() + piece.vertices.size() +
                                                   piece.primitives.size()));
                moveCell(buffers, buffers.cells[c], static_cast<int32_t>(c), starts[c], topology);
            }
        });
    // Swapping with an empty vector also gives up the capacity, which clear would keep.
    TrackedVector<CellPiece>().swap(buffers.cells);
    // The counts come before the columns, since writeColumn runs to the column's own size.
    pieces.setPointCount(total.point);
    pieces.setVertexAndPrimitiveCounts(total.vertex, total.primitive);
    writeColumn(pieces.vertexPoint, topology.vertexPoints);
    writeColumn(pieces.primStart, topology.primitiveStarts);
    writeColumn(pieces.primVertexCount, topology.primitiveCounts);
    writeColumn(pieces.primClosed, topology.primitiveClosed);
    // Needs the target primitives to exist, so it follows the counts.
    for (const auto& [to, from] : curveCopies) {
        pieces.copyCurveInfo(to, part, from);
    }
    return true;
}

}  // namespace zv::geo::fracture
