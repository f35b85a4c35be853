/*
 * Builds the pieces of all sites in parallel while holding the output to given limits. If the part
 * has primitives taken whole, a first pass only counts their share and can refuse before any piece
 * is built. Both passes use one scratch per thread and add to shared totals that are read before
 * each site; going over returns false with cells emptied.
 */
#include "geo/fracture/cell_phase.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <atomic>

namespace zv::geo::fracture {

namespace {

struct Totals {
    std::atomic<int64_t> points{0};
    std::atomic<int64_t> vertices{0};
    std::atomic<int64_t> primitives{0};

    void add(int64_t p, int64_t v, int64_t f) {
        points.fetch_add(p, std::memory_order_relaxed);
        vertices.fetch_add(v, std::memory_order_relaxed);
        primitives.fetch_add(f, std::memory_order_relaxed);
    }
    // Reaching a limit exactly is still allowed. Relaxed order is enough because the sums guard no
    // other data, and the deciding check runs after the parallel loop has finished.
    bool over(const OutputLimits& limits) const {
        return points.load(std::memory_order_relaxed) > limits.points ||
               vertices.load(std::memory_order_relaxed) > limits.vertices ||
               primitives.load(std::memory_order_relaxed) > limits.primitives;
    }
};

using Scratches = tbb::enumerable_thread_specific<CellScratch>;

template <class Body>
void forEachSite(size_t sites, Body&& body) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, sites, 1),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t c = r.begin(); c != r.end(); ++c) {
                body(c);
            }
        },
        tbb::auto_partitioner());
}

bool hasWholePrimitive(const CellInputs& in) {
    const int64_t primitives = in.part->primitiveCount();
    for (int64_t k = 0; k < primitives; ++k) {
        if (in.openFlags[k]) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool buildCellPieces(const TrackedVector<TrackedVector<int32_t>>& neighbours, const CellInputs& in,
                     const OutputLimits& limits, TrackedVector<CellPiece>& cells, const CookStop& stop) {
    const size_t sites = neighbours.size();
    cells.clear();
    // Sized up front so that each task writes only its own element and the list never moves.
    cells.resize(sites);
    // Each thread's scratch counts the work of its sites.
    Scratches scratches([&stop] {
        CellScratch s;
        s.steps = StopCounter(stop, kStopStretch);
        return s;
    });
    // Every cell holding a vertex takes the whole primitive, so output can multiply: 1000 vertices
    // reaching 50 cells become 50000.
    if (hasWholePrimitive(in)) {
        Totals whole;
        forEachSite(sites, [&](size_t c) {
            if (whole.over(limits)) {
                return;
            }
            const PieceSize size =
                wholePrimitiveShare(static_cast<int32_t>(c), neighbours[c], in, scratches.local());
            whole.add(size.points, size.vertices, size.primitives);
        });
        if (whole.over(limits)) {
            cells.clear();
            cells.shrink_to_fit();
            return false;
        }
    }
    Totals totals;
    forEachSite(sites, [&](size_t c) {
        // Totals only grow, so skipping the remaining sites can't change the outcome.
        if (totals.over(limits)) {
            return;
        }
        CellPiece& piece = cells[c];
        buildCellPiece(static_cast<int32_t>(c), neighbours[c], in, scratches.local(), piece);
        totals.add(static_cast<int64_t>(piece.points.size()), static_cast<int64_t>(piece.vertices.size()),
                   static_cast<int64_t>(piece.primitives.size()));
    });
    if (totals.over(limits)) {
        cells.clear();
        cells.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace zv::geo::fracture
