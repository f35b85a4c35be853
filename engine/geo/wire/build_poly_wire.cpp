/*
 * Runs a wire cook from input to finished geometry. The graph, the point kinds, the chains and the
 * tube batches are handed from step to step in s, so the calls must keep their order. An upper
 * bound on the output is checked before any tube is built, the batches are then filled in
 * parallel, and out is handed only to the last step, so a TooManyElements result leaves it
 * untouched.
 */
#include "geo/wire/build_poly_wire.h"

#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "core/cook_stop_work.h"
#include "geo/wire/output_assembly.h"
#include "geo/wire/tube_builder.h"
#include "geo/wire/wire_graph.h"

namespace zv::geo::wire {

namespace {

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// Meant for counts, which are not negative: an overflow in either direction gives the maximum.
int64_t add(int64_t a, int64_t b) {
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

// Saturates like add: 4 times 3e18 gives the int64 maximum, which then fails the limit check
// instead of wrapping to a small number.
int64_t mul(int64_t a, int64_t b) {
    int64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

// The output elements a wire cook would make at most, saturating at the
// int64 maximum: the kept elements (all input points standing for the kept
// ones) plus what every chain edge and the joint hulls can add.
struct WireBound {
    int64_t points;
    int64_t vertices;
    int64_t primitives;
};

WireBound wireOutputBound(const WireInput& input, const PolyWireScratch& s) {
    const Detail& in = input.detail;
    WireBound bound{in.pointCount(), 0, static_cast<int64_t>(s.keptPrims.size())};
    for (const int32_t prim : s.keptPrims) {
        // Plain addition is enough here, as buildPolyWire has already held the input's vertex
        // count to the int32 maximum.
        bound.vertices += in.primitiveInfo(prim).vertexCount;
    }
    StopCounter counter(input.settings.stop, kStopStretch);
    for (const int32_t e : s.chainEdges) {
        counter.add(1);
        const EdgeBudget b = edgeBudget(input, s, s.edges[static_cast<std::size_t>(e)]);
        bound.points = add(bound.points, b.points);
        bound.primitives = add(bound.primitives, b.polygons);
        // Each polygon is counted with four vertices.
        bound.vertices = add(bound.vertices, mul(4, b.polygons));
    }
    // Hull triangles: two per ring point at a smooth joint.
    const auto chains = static_cast<int32_t>(s.chainStart.size()) - 1;
    // chainStart holds one entry more than there are chains; chain k owns the points from
    // chainStart[k] up to, not including, chainStart[k + 1].
    for (int32_t k = 0; k < chains; ++k) {
        const int32_t first = s.chainPoints[static_cast<std::size_t>(s.chainStart[k])];
        const int32_t last = s.chainPoints[static_cast<std::size_t>(s.chainStart[k + 1] - 1)];
        for (const int32_t end : {first, last}) {
            // A chain that ends where it began has no free ends and adds nothing. A joint is
            // counted once per chain end that meets it.
            if (first != last && s.pointKind[static_cast<std::size_t>(end)] == kSmoothJoint) {
                const int64_t ring = s.pointDivisions[static_cast<std::size_t>(end)];
                // A ring of 8 points adds 16 triangles and 48 vertices.
                bound.primitives = add(bound.primitives, mul(2, ring));
                bound.vertices = add(bound.vertices, mul(6, ring));
            }
        }
    }
    return bound;
}

}  // namespace

WireResult buildPolyWire(Detail& out, const WireInput& input, const ElementGroup* selection,
                         PolyWireScratch& s) {
    // Comes first because the later steps index with int32_t.
    if (input.detail.vertexCount() > kMaxElements) {
        return WireResult::TooManyElements;
    }
    if (!buildWireGraph(input, selection, s)) {
        return WireResult::TooManyElements;
    }
    classifyPoints(input, s);
    buildChains(s, input.settings.stop);
    const WireBound bound = wireOutputBound(input, s);
    // The bound may exceed the real output, so a cook close to the limit can be refused although
    // its result would fit.
    if (bound.points > kMaxElements || bound.vertices > kMaxElements || bound.primitives > kMaxElements) {
        return WireResult::TooManyElements;
    }

    const int64_t threads = tbb::this_task_arena::max_concurrency();
    makeTubeBatches(s, threads);
    // Each batch index goes to one task, so each entry of s.batches has a single writer and needs
    // no lock. A stop thrown in a task cancels the batches not yet started and is rethrown here.
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, s.tubeBatchCount, 1),
                      [&](const tbb::blocked_range<int32_t>& r) {
                          for (int32_t b = r.begin(); b < r.end(); ++b) {
                              input.settings.stop.check();
                              buildTubes(input, s, s.batches[static_cast<std::size_t>(b)]);
                          }
                      });
    // parallel_for returns only when its tasks are finished, so the batches are complete when they
    // are assembled.
    assembleWireOutput(input, s, threads);
    writeWireOutput(out, input, s);
    return WireResult::Done;
}

}  // namespace zv::geo::wire
