/*
 * Fills flat scratch arrays with the primitives of the spans, then copies them into the output's
 * paged tables. buildTopology splits the pieces, sizes the arrays and runs writePieceTopology in
 * parallel, where ArrayWriter receives what walkSpanTopology emits. Tasks share the arrays without
 * locks because each span writes from its own firstPrimitive and firstVertex. The arrays must
 * therefore have their final size before the tasks start.
 */
#include "geo/sweep/topology.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/page_attribute.h"
#include "geo/sweep/spans.h"
#include "geo/sweep/topology_walk.h"

namespace zv::geo::sweep {

namespace {

// Writes from a piece's first primitive and first vertex on.
struct ArrayWriter {
    const Grid& grid;
    int32_t* counts;
    uint8_t* closed;
    int32_t* points;

    // Tells writePieceTopology how many start vertices to fill; it stays 0 for a span that emits
    // nothing.
    int64_t written = 0;

    void primitive(int32_t vertexCount, bool isClosed) {
        *counts++ = vertexCount;
        *closed++ = isClosed ? 1 : 0;
        ++written;
    }
    void vertex(int64_t i, int64_t j) { *points++ = static_cast<int32_t>(nodePoint(grid, i, j)); }
};

// Values are indexed by the element's number in the whole table, the page by its low bits, so a
// range need not start at a page boundary.
template <class T, class Source>
void writeTable(PageAttribute<long long>& table, int64_t first, int64_t last, const Source* values) {
    table.writePageRange(first, last, [&](int64_t b, int64_t e, long long* page) {
        for (int64_t k = b; k < e; ++k) {
            page[k & kPageMask] = static_cast<T>(values[k]);
        }
    });
}

}  // namespace

// The range counts spans, not pieces; several spans may refer to the same piece and grid.
void writePieceTopology(Scratch& scratch, bool swapRowsColumns, int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
        const Span& span = scratch.spans[static_cast<std::size_t>(k)];
        const Piece& piece = scratch.pieces[static_cast<std::size_t>(span.piece)];
        const Grid& grid = scratch.grids[static_cast<std::size_t>(span.piece)];
        ArrayWriter writer{grid, scratch.primVertexCounts.data() + span.firstPrimitive,
                           scratch.primClosedFlags.data() + span.firstPrimitive,
                           scratch.vertexPoints.data() + span.firstVertex};
        walkSpanTopology(span, piece, grid, swapRowsColumns, writer);
        // Start vertices are a running sum of the counts just written. From firstVertex 100,
        // counts 4, 4 and 3 give starts 100, 104 and 108.
        int64_t start = span.firstVertex;
        for (int64_t p = span.firstPrimitive; p < span.firstPrimitive + writer.written; ++p) {
            scratch.primStartVertices[static_cast<std::size_t>(p)] = static_cast<int32_t>(start);
            start += scratch.primVertexCounts[static_cast<std::size_t>(p)];
        }
    }
}

void buildTopology(Detail& out, Scratch& scratch, const Totals& totals, bool pointsOnly, bool swapRowsColumns,
                   const CookStop& stop) {
    // Done before the pointsOnly return, so scratch.spans is filled for this cook even when no
    // primitives are built.
    splitIntoSpans(scratch, stop);
    out.setPointCount(totals.points);
    if (pointsOnly) {
        return;
    }
    const auto prims = static_cast<std::size_t>(totals.primitives);
    stop.check();
    // ArrayWriter holds raw pointers into these arrays, so a later resize could leave it pointing
    // at freed memory.
    scratch.primVertexCounts.resize(prims);
    scratch.primClosedFlags.resize(prims);
    scratch.primStartVertices.resize(prims);
    stop.check();
    scratch.vertexPoints.resize(static_cast<std::size_t>(totals.vertices));
    stop.check();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, static_cast<int64_t>(scratch.spans.size()), 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            // An exception thrown here cancels the remaining tasks and is rethrown by parallel_for
            // to the caller.
            stop.check();
            writePieceTopology(scratch, swapRowsColumns, r.begin(), r.end());
        },
        tbb::auto_partitioner());
    // The output gets its vertices and primitives before the page writes below fill their values.
    out.setVertexAndPrimitiveCounts(totals.vertices, totals.primitives);
    parallelForPages(totals.primitives, [&](int64_t first, int64_t last) {
        writeTable<long long>(out.primStart, first, last, scratch.primStartVertices.data());
        writeTable<long long>(out.primVertexCount, first, last, scratch.primVertexCounts.data());
        writeTable<long long>(out.primClosed, first, last, scratch.primClosedFlags.data());
    });
    parallelForPages(totals.vertices, [&](int64_t first, int64_t last) {
        writeTable<long long>(out.vertexPoint, first, last, scratch.vertexPoints.data());
    });
}

}  // namespace zv::geo::sweep
