/*
 * Computes the frames of the chosen curves in parallel and groups the framed vertices by point.
 * The frame pass writes each frame and done byte by vertex number and, when asked to count, leaves
 * a count and one vertex number for each point in the shared scratch. The run builder turns those
 * counts into offsets with a prefix sum, so it must come after a counting pass, and it then reuses
 * the count array as write positions. A strictly increasing vertex-to-point table means the
 * grouping is not needed, which is what one of the small queries here tests.
 */
#include "geo/frame/curve_frames.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_scan.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "core/page_attribute.h"
#include "core/page_slot.h"
#include "core/stop_sort.h"
#include "geo/frame/axes.h"

namespace zv::frame {

namespace {

constexpr int64_t kPrimitiveGrain = 64;
constexpr int64_t kChunksPerThread = 8;
constexpr int64_t kScanGrain = 16384;

// Calls fn(v, point of v) for the vertices [first, last), reading the
// vertex-to-point table a page at a time.
template <class Fn>
void forVertexPoints(const geo::Detail& d, int64_t first, int64_t last, Fn&& fn) {
    const geo::PageAttribute<long long>& table = d.vertexPoint;
    for (int64_t b = first; b < last;) {
        // Setting the low bits and adding one gives the start of the next page: with a mask of
        // 1023, b = 1500 gives 2048. A range may therefore start or end in the middle of a page.
        const int64_t e = std::min(last, (b | geo::kPageMask) + 1);
        const geo::PageSlot& slot = table.slot(b >> geo::kPageShift);
        // A constant slot has no value array to index, so its one value is read once and handed
        // out for the whole stretch.
        if (geo::isConstantSlot(slot)) {
            const long long point = table.get(b, 0);
            for (int64_t v = b; v < e; ++v) {
                fn(v, point);
            }
        } else {
            const long long* points = geo::PageAttribute<long long>::pageValues(slot);
            for (int64_t v = b; v < e; ++v) {
                fn(v, points[v & geo::kPageMask]);
            }
        }
        b = e;
    }
}

}  // namespace

// At most kPrimitiveGrain primitives a subrange, fewer when that would
// leave the threads too few subranges to balance.
int64_t curvePrimitiveGrain(int64_t primitives) {
    const int64_t threads = tbb::this_task_arena::max_concurrency();
    // With 8 threads the divisor is 64: 1000 primitives give a grain of 15, 10000 give 156 cut to
    // 64, and 10 give 0 raised to 1, since a grain must be positive.
    return std::clamp<int64_t>(primitives / (kChunksPerThread * threads), 1, kPrimitiveGrain);
}

bool verticesHaveOwnPoints(const geo::Detail& d) {
    std::atomic<bool> increasing{true};
    geo::parallelForPages(d.vertexCount(), [&](int64_t first, int64_t last) {
        // Each page starts from the last point of the page before it, so a repeat across a page
        // boundary is found too. The first page starts from -1 so that point 0 passes.
        long long previous = first > 0 ? d.vertexPoint.get(first - 1, 0) : -1;
        bool ok = true;
        forVertexPoints(d, first, last, [&](int64_t, long long point) {
            ok = ok && point > previous;
            previous = point;
        });
        if (!ok) {
            // The flag goes from true to false and not back, so the order of the stores does not
            // matter; the end of the parallel loop makes them visible to the load below.
            increasing.store(false, std::memory_order_relaxed);
        }
    });
    return increasing.load(std::memory_order_relaxed);
}

bool framesReadOnlyPositions(const FrameParms& p) {
    // A parameter that makes the frames read another attribute has to be added to this test, or
    // callers would be told that positions are enough.
    const bool rotateAttribs = p.rotateAttrib[0] || p.rotateAttrib[1] || p.rotateAttrib[2];
    return !p.transformByAttribs && !p.normalOnlyAttrib && !p.upOnlyAttrib && !rotateAttribs &&
           !p.upVectorAttrib && !p.endUpVectorAttrib && !p.curvatureScaleAttrib && !p.curvatureAttrib;
}

void computeCurveFrames(const geo::Detail& d, const FrameParms& parms, CurveChoice choice, bool countPoints,
                        OrientAlongCurveScratch& s) {
    const auto vertices = static_cast<std::size_t>(d.vertexCount());
    // Entries of frames mean something only where done is set; the same holds for pointVertex,
    // which is valid where the count is not zero.
    s.frames.resize(vertices);
    s.done.assign(vertices, 0);
    if (countPoints) {
        s.cursor.assign(static_cast<std::size_t>(d.pointCount()), 0);
        s.pointVertex.resize(static_cast<std::size_t>(d.pointCount()));
    }
    const int64_t primitives = d.primitiveCount();
    // Leaving after the sizing gives later steps arrays of the right length with no vertex done
    // and, when counting, zero counts.
    if (choice == CurveChoice::None || primitives == 0) {
        return;
    }
    const geo::ElementGroup* only = choice == CurveChoice::Selection ? &s.selection : nullptr;
    const ScaleRampLookup noRamp;
    Xform* frames = s.frames.data();
    uint8_t* done = s.done.data();
    int32_t* counts = countPoints ? s.cursor.data() : nullptr;
    int32_t* pointVertex = s.pointVertex.data();
    const CookStop stop = CookStop::current();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, primitives, curvePrimitiveGrain(primitives)),
        [&](const tbb::blocked_range<int64_t>& r) {
            stop.check();
            // One Work serves a whole subrange, so its vectors keep their capacity from curve to
            // curve and no two tasks share them.
            Work work(stop);
            for (int64_t prim = r.begin(); prim != r.end(); ++prim) {
                if (only && !only->contains(prim)) {
                    continue;
                }
                curveTransforms(d, prim, parms, work, frames, done, noRamp);
                if (!counts) {
                    continue;
                }
                const geo::PrimitiveInfo info = d.primitiveInfo(prim);
                forVertexPoints(
                    d, info.start, info.start + info.vertexCount, [&](int64_t v, long long point) {
                        if (done[v]) {
                            // Curves in different tasks can meet at a point, so both updates are
                            // atomic. For a point with several vertices the last store wins, which
                            // does no harm because pointVertex is read only where the count is 1.
                            std::atomic_ref<int32_t>(counts[point]).fetch_add(1, std::memory_order_relaxed);
                            std::atomic_ref<int32_t>(pointVertex[point])
                                .store(static_cast<int32_t>(v), std::memory_order_relaxed);
                        }
                    });
            }
        },
        tbb::auto_partitioner());
}

void buildPointRuns(const geo::Detail& d, OrientAlongCurveScratch& s) {
    const int64_t points = d.pointCount();
    s.pointStart.resize(static_cast<std::size_t>(points + 1));
    int32_t* start = s.pointStart.data();
    const int32_t* counts = s.cursor.data();
    const int32_t* pointVertex = s.pointVertex.data();
    // Room for every vertex until the total is known.
    s.pointVertices.resize(static_cast<std::size_t>(d.vertexCount()));
    int32_t* runs = s.pointVertices.data();
    start[0] = 0;
    // The running sum of the counts and whether a point has several; the
    // final pass also places the vertex of every point that has one.
    struct Sum {
        int32_t total = 0;
        bool shared = false;
    };
    const Sum all = tbb::parallel_scan(
        tbb::blocked_range<int64_t>(0, points, kScanGrain), Sum{},
        [&](const tbb::blocked_range<int64_t>& r, Sum sum, bool final) {
            for (int64_t p = r.begin(); p != r.end(); ++p) {
                // The scan may visit a range first without the sum of what lies before it. Offsets
                // are right only in the final pass, so all writes wait for it. Counts 1, 0, 2 give
                // starts 0, 1, 1, 3, and the first point's vertex goes to runs[0].
                if (final && counts[p] == 1) {
                    runs[sum.total] = pointVertex[p];
                }
                sum.total += counts[p];
                sum.shared = sum.shared || counts[p] > 1;
                if (final) {
                    start[p + 1] = sum.total;
                }
            }
            return sum;
        },
        [](const Sum& a, const Sum& b) {
            return Sum{a.total + b.total, a.shared || b.shared};
        });
    // The runs pointer is used again below, so this shrink must leave the storage where it is.
    s.pointVertices.resize(static_cast<std::size_t>(all.total));
    // With no shared point the scan has already placed every run.
    if (!all.shared) {
        return;
    }
    const uint8_t* done = s.done.data();
    // From here cursor[p] is the next free position in the run of p. Each fetch_add hands out a
    // different position, so tasks can fill one run together.
    s.cursor.assign(s.pointStart.begin(), s.pointStart.end());
    int32_t* cursor = s.cursor.data();
    geo::parallelForPages(d.vertexCount(), [&](int64_t first, int64_t last) {
        forVertexPoints(d, first, last, [&](int64_t v, long long point) {
            if (done[v]) {
                runs[std::atomic_ref<int32_t>(cursor[point]).fetch_add(1, std::memory_order_relaxed)] =
                    static_cast<int32_t>(v);
            }
        });
    });
    // Runs of several vertices were filled in any order: highest first.
    const CookStop stop = CookStop::current();
    geo::parallelForPages(points, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            // The fill order depends on scheduling; sorting makes the run, and with it any result
            // that depends on its first vertex, the same each time.
            if (start[p + 1] - start[p] > 1) {
                sortWithStop(runs + start[p], runs + start[p + 1], std::greater<>(), stop);
            }
        }
    });
}

}  // namespace zv::frame
