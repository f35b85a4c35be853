/*
 * Collects source elements as samples, builds the kd-tree over them and gathers weighted nearest
 * samples for the selected destination elements. Each stage fills the sample lists and the tree in
 * the scratch, then gatherSamples sorts the queries along a space-filling curve and runs them in
 * parallel into the stage's own record. Both stages reuse the same lists, tree and query buffers,
 * so they must run one after the other on one scratch. The source and destination selections must
 * be set before a stage runs.
 */
#include "geo/attributes/transfer_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/attributes/selection_runs.h"

namespace zv::geo::attributes {

namespace {

// The largest int32_t value, which bounds the number of slots in a record.
constexpr int64_t kMaxSlots = 2147483647;

const PageAttribute<float>& positionsOf(const Detail& d) {
    return std::get<PageAttribute<float>>(d.P()->values);
}

math::Vec3d pointPosition(const PageAttribute<float>& p, int64_t point) {
    return {p.get(point, 0), p.get(point, 1), p.get(point, 2)};
}

// A key that keeps nearby positions of the box near each other: 21 bits
// per axis, interleaved. Positions outside the box (or NaN) clamp to it.
uint64_t mortonKey(const math::Vec3d& p, const math::BBox3<double>& box) {
    constexpr double kCells = 2097151;
    uint64_t key = 0;
    for (int a = 0; a < 3; ++a) {
        const double extent = box.max[a] - box.min[a];
        // An axis without extent puts everything in cell 0 instead of dividing by zero.
        double t = extent > 0 ? (p[a] - box.min[a]) / extent * kCells : 0;
        // A NaN fails the comparison and becomes 0. The clamp has to come before the cast, since
        // converting NaN or a negative cell number such as -1 to an unsigned integer is undefined.
        t = t >= 0 ? std::min(t, kCells) : 0;
        const auto cell = static_cast<uint64_t>(t);
        for (int bit = 0; bit < 21; ++bit) {
            key |= ((cell >> bit) & 1) << (3 * bit + a);
        }
    }
    return key;
}

// The members of group below n with their query positions, in Morton order
// of the positions, so that queries that run together share tree paths.
template <class Position>
void orderQueries(int64_t n, const ElementGroup& group, Position&& position, TransferScratch& s) {
    // Indexed by element number, not by place in the order, so the entries of unselected elements
    // are left unset or stale and must not be read.
    s.queryPositions.resize(static_cast<size_t>(n));
    s.queryOrder.clear();
    math::BBox3<double> box;
    forEachSelectedRun(group.bits, n, [&](int64_t begin, int64_t end) {
        for (int64_t e = begin; e < end; ++e) {
            s.queryPositions[e] = position(e);
            box.extend(s.queryPositions[e]);
            s.queryOrder.push_back({0, static_cast<int32_t>(e)});
        }
    });
    // The keys need the complete box, hence a second pass after all positions are known.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.queryOrder.size(), 4096), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                s.queryOrder[i].first = mortonKey(s.queryPositions[s.queryOrder[i].second], box);
            }
        });
    // Equal keys fall back to the element number, which keeps the order the same from run to run.
    tbb::parallel_sort(s.queryOrder.begin(), s.queryOrder.end());
}

// Sizes out for n destination elements and fills the slots of every member
// of group with the samples nearest to position(e).
template <class Position>
bool gatherSamples(int64_t n, const ElementGroup& group, Position&& position,
                   const TransferSettings& settings, TransferScratch& s, TransferSamples& out) {
    const int32_t samples = s.tree.size();
    const int64_t k = std::min<int64_t>(settings.samples, samples);
    if (n * k > kMaxSlots) {
        return false;
    }
    out.k = k;
    // Old contents may remain in indices and weights; counts tells which slots of an element are
    // valid.
    out.indices.resize(static_cast<size_t>(n * k));
    out.weights.resize(static_cast<size_t>(n * k));
    // These defaults stand for unselected elements and for those that find no sample within maxD2.
    out.counts.assign(static_cast<size_t>(n), 0);
    out.blend.assign(static_cast<size_t>(n), 1.0f);
    if (k < 1) {
        return true;
    }
    orderQueries(n, group, position, s);
    const double r = settings.radius;
    const int32_t id = settings.blend.kernel;
    // One query per thread, with room for k entries reserved once, so the heap does not allocate
    // for every element.
    tbb::enumerable_thread_specific<SampleQuery> queries([&] {
        SampleQuery q;
        q.maxD2 = settings.maxD2;
        q.k = k;
        q.heap.reserve(static_cast<size_t>(k));
        return q;
    });
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.queryOrder.size(), 256),
        [&](const tbb::blocked_range<size_t>& range) {
            SampleQuery& q = queries.local();
            // A query far from the samples visits much of the tree.
            StopCounter searches(settings.stop, kQueriesPerLook);
            for (size_t i = range.begin(); i < range.end(); ++i) {
                searches.add(1);
                // An element occurs once in the order and owns the slots from e * k up to (e + 1)
                // * k, so the tasks write to separate places without locking.
                const int64_t e = s.queryOrder[i].second;
                q.position = s.queryPositions[e];
                q.heap.clear();
                s.tree.search(q, 0, samples);
                if (q.heap.empty()) {
                    continue;
                }
                // Sorts by ascending distance, which puts the nearest sample first; the fallback
                // weight and the blend factor below rely on that. The heap order is lost, but the
                // next query clears the heap anyway.
                std::sort_heap(q.heap.begin(), q.heap.end());
                const int64_t base = e * k;
                double sum = 0;
                for (size_t j = 0; j < q.heap.size(); ++j) {
                    const double d2 = q.heap[j].first;
                    double w = id == kKernelUniform ? 1 : 0;
                    // Without a positive radius, all weights stay 0 except under the uniform
                    // kernel, and the nearest sample is taken below.
                    if (r > 0 && id != kKernelUniform) {
                        const double c = std::sqrt(d2) / r;
                        w = c >= 1 ? 0 : kernel(id, c);
                    }
                    // The tree numbers samples by their place in the list; sampleNumbers turns
                    // that into the source element. With points 4 and 9 selected, sample 1 is
                    // point 9.
                    out.indices[base + j] = s.sampleNumbers[q.heap[j].second];
                    out.weights[base + j] = static_cast<float>(w);
                    sum += w;
                }
                // Scales the weights to add up to about 1. With radius 2, the Elendt kernel and
                // samples at distances 0 and 1, the weights 1 and 0.5625 become 0.64 and 0.36.
                if (sum > 0) {
                    for (size_t j = 0; j < q.heap.size(); ++j) {
                        out.weights[base + j] = static_cast<float>(double{out.weights[base + j]} / sum);
                    }
                    out.counts[e] = static_cast<int32_t>(q.heap.size());
                } else {
                    // All samples lie at or beyond the radius, so the nearest one gets the full
                    // weight and the count hides the other slots.
                    out.weights[base] = 1.0f;
                    out.counts[e] = 1;
                }
                out.blend[e] = blendFactor(settings.blend, q.heap.front().first);
            }
        },
        tbb::auto_partitioner());
    return true;
}

}  // namespace

bool primitiveCentroid(const Detail& d, int64_t primitive, math::Vec3d& centroid) {
    const PrimitiveInfo info = d.primitiveInfo(primitive);
    if (info.vertexCount < 1) {
        return false;
    }
    const PageAttribute<float>& p = positionsOf(d);
    math::Vec3d sum;
    // The mean runs over vertices, so a point used by two vertices of the primitive counts twice.
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        sum += pointPosition(p, d.vertexPoint.get(info.start + i, 0));
    }
    centroid = sum * (1.0 / info.vertexCount);
    return true;
}

void appendPrimitiveCentroid(const Detail& d, int64_t primitive, TrackedVector<math::Vec3d>& positions,
                             TrackedVector<int32_t>& numbers) {
    math::Vec3d centroid;
    // Both lists grow together or not at all, which keeps sample i and its number at the same
    // index. Skipped primitives make the sample index and the primitive number drift apart.
    if (primitiveCentroid(d, primitive, centroid)) {
        positions.push_back(centroid);
        numbers.push_back(static_cast<int32_t>(primitive));
    }
}

bool runPointStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                   TransferScratch& s) {
    s.samplePositions.clear();
    s.sampleNumbers.clear();
    const PageAttribute<float>& sp = positionsOf(source);
    forEachSelectedRun(s.sourcePoints.bits, source.pointCount(), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            s.samplePositions.push_back(pointPosition(sp, i));
            s.sampleNumbers.push_back(static_cast<int32_t>(i));
        }
    });
    // The tree build is not given the stop, so it is looked at directly before and after.
    settings.stop.check();
    s.tree.build(s.samplePositions);
    settings.stop.check();
    const PageAttribute<float>& dp = positionsOf(dest);
    return gatherSamples(
        dest.pointCount(), s.destPoints, [&](int64_t e) { return pointPosition(dp, e); }, settings, s,
        s.pointSamples);
}

bool runPrimitiveStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                       TransferScratch& s) {
    s.samplePositions.clear();
    s.sampleNumbers.clear();
    forEachSelectedRun(s.sourcePrimitives.bits, source.primitiveCount(), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            appendPrimitiveCentroid(source, i, s.samplePositions, s.sampleNumbers);
        }
    });
    settings.stop.check();
    s.tree.build(s.samplePositions);
    settings.stop.check();
    return gatherSamples(
        dest.primitiveCount(), s.destPrimitives,
        [&](int64_t e) {
            math::Vec3d centroid;
            // The result can be ignored because centroid keeps its initial value when the
            // primitive has no vertices, and that value serves as the query position.
            primitiveCentroid(dest, e, centroid);
            return centroid;
        },
        settings, s, s.primitiveSamples);
}

}  // namespace zv::geo::attributes
