/*
 * Turns finished tube batches into a numbered layout and then writes that layout into a detail.
 * assembleWireOutput sums the tube points, groups the joint rings, builds hulls in extra batches,
 * and only then sums primitives and vertices and picks the input elements that stay.
 * writeWireOutput reads the scratch without changing it, so assembly must have completed first.
 * Kept points, vertices and primitives are numbered before the wire ones.
 */
#include "geo/wire/output_assembly.h"

#include <algorithm>
#include <tuple>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "geo/wire/joint_hulls.h"
#include "geo/wire/output_topology.h"
#include "geo/wire/wire_sources.h"

namespace zv::geo::wire {

namespace {

// Bodies run concurrently, so each may write only to its own batch.
template <class Body>
void forBatches(int32_t first, int32_t end, const CookStop& stop, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<int32_t>(first, end, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t b = r.begin(); b < r.end(); ++b) {
            stop.check();
            body(b);
        }
    });
}

void gatherJointRings(PolyWireScratch& s) {
    s.jointRings.clear();
    for (int32_t b = 0; b < s.tubeBatchCount; ++b) {
        WireBatch& batch = s.batches[static_cast<std::size_t>(b)];
        const auto start = static_cast<int32_t>(s.batchPointStart[static_cast<std::size_t>(b)]);
        for (JointRing ring : batch.jointRings) {
            // Batch-local starts become wire point numbers here, which is why batchPointStart has
            // to be filled first.
            ring.ringStart += start;
            s.jointRings.push_back(ring);
        }
        TrackedVector<JointRing>().swap(batch.jointRings);
    }
    std::sort(s.jointRings.begin(), s.jointRings.end(), [](const JointRing& a, const JointRing& b) {
        return std::tie(a.point, a.ringStart, a.ringSize) < std::tie(b.point, b.ringStart, b.ringSize);
    });
    s.jointGroupStart.clear();
    const auto n = static_cast<int32_t>(s.jointRings.size());
    if (n > 0) {
        s.jointGroupStart.push_back(0);
        for (int32_t i = 1; i < n; ++i) {
            if (s.jointRings[i].point != s.jointRings[i - 1].point) {
                s.jointGroupStart.push_back(i);
            }
        }
    }
    // The closing entry ends the last group: rings at points 4, 4, 4, 9, 9, 9 give 0, 3, 6, while
    // no rings give just 0, meaning no groups.
    s.jointGroupStart.push_back(n);
}

void markPointUse(const Detail& in, PolyWireScratch& s, const CookStop& stop) {
    const auto points = static_cast<std::size_t>(in.pointCount());
    s.pointMap.assign(points, -1);
    s.pointUse.assign(points, 0);
    const int64_t prims = in.primitiveCount();
    auto mark = [&](int64_t prim, uint8_t use) {
        const PrimitiveInfo info = in.primitiveInfo(prim);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            s.pointUse[static_cast<std::size_t>(in.vertexPoint.get(info.start + v, 0))] = use;
        }
    };
    for (int64_t prim = 0; prim < prims; ++prim) {
        checkStretch(stop, prim);
        mark(prim, 1);
    }
    // Runs after the marks of 1, so that a point shared by a wired and a kept primitive ends as 2.
    for (const int32_t prim : s.keptPrims) {
        mark(prim, 2);
    }
    s.keptPoints.clear();
    for (std::size_t p = 0; p < points; ++p) {
        // Points used by no primitive pass through as well; those used solely by wired primitives
        // are dropped and keep -1 in pointMap.
        if (s.pointUse[p] != 1) {
            s.pointMap[p] = static_cast<int32_t>(s.keptPoints.size());
            s.keptPoints.push_back(static_cast<int32_t>(p));
        }
    }
    s.keptVertices.clear();
    s.keptPrimStart.clear();
    for (const int32_t prim : s.keptPrims) {
        // This start is in output numbering, while keptVertices holds input vertex numbers: kept
        // primitives of 4 and 3 vertices start at 0 and 4.
        s.keptPrimStart.push_back(static_cast<int32_t>(s.keptVertices.size()));
        const PrimitiveInfo info = in.primitiveInfo(prim);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            s.keptVertices.push_back(static_cast<int32_t>(info.start + v));
        }
    }
}

}  // namespace

// Adding one to q keeps the count within eight batches per worker: 1000 groups and 4 threads give
// q = 31, chunks of 32 and so 32 batches, while 100 groups give q = 3 and fall back to chunks of
// 16.
int64_t jointChunk(int64_t groups, int64_t threads) {
    const int64_t q = groups / (8 * std::max<int64_t>(threads, 1));
    return q >= 16 ? q + 1 : 16;
}

void assembleWireOutput(const WireInput& input, PolyWireScratch& s, int64_t threads) {
    const int32_t tubes = s.tubeBatchCount;
    s.batchPointStart.assign(1, 0);
    for (int32_t b = 0; b < tubes; ++b) {
        s.batchPointStart.push_back(
            s.batchPointStart.back() +
            static_cast<int64_t>(s.batches[static_cast<std::size_t>(b)].points.size()));
    }
    gatherJointRings(s);

    const auto groups = static_cast<int32_t>(s.jointGroupStart.size()) - 1;
    const auto chunk = static_cast<int32_t>(jointChunk(groups, threads));
    // All joint batches are added before the parallel work, as growing the vector could move
    // batches that other threads are reading.
    for (int32_t start = 0; start < groups; start += chunk) {
        s.batches.emplace_back(start, std::min(start + chunk, groups));
    }
    const auto batches = static_cast<int32_t>(s.batches.size());
    if (batches > tubes) {
        forBatches(tubes, batches, input.settings.stop,
                   [&](int32_t b) { buildJointHulls(input, s, s.batches[static_cast<std::size_t>(b)]); });
    }
    if (tubes > 0) {
        forBatches(0, tubes, input.settings.stop, [&](int32_t b) { renumberBatchVertices(s, b); });
    }

    // Hull sizes are known only now, so these sums can't be taken along with the point sums. Joint
    // batches add no points of their own.
    s.batchPrimStart.assign(1, 0);
    s.batchVertexStart.assign(1, 0);
    for (const WireBatch& batch : s.batches) {
        s.batchPrimStart.push_back(s.batchPrimStart.back() + batch.primitiveCount());
        s.batchVertexStart.push_back(s.batchVertexStart.back() +
                                     static_cast<int64_t>(batch.polyVertices.size()));
    }
    markPointUse(input.detail, s, input.settings.stop);
}

void writeWireOutput(Detail& out, const WireInput& input, const PolyWireScratch& s) {
    const Detail& in = input.detail;
    const WireCounts counts = wireCounts(s);
    out = Detail(out.strings());
    out.setPointCount(counts.keptPoints + counts.wirePoints);

    const WirePointSource points{s};
    const KeptSource keptPoints{s.keptPoints};
    interpolateAttributes(out, in, AttributeOwner::Point, out.pointCount(), points);
    interpolateGroups(out, in, AttributeOwner::Point, out.pointCount(), keptPoints);
    out.setVertexAndPrimitiveCounts(counts.keptVertices + counts.wireVertices,
                                    counts.keptPrims + counts.wirePrims);
    const KeptSource keptVertices{s.keptVertices};
    const KeptSource keptPrims{s.keptPrims};
    interpolateAttributes(out, in, AttributeOwner::Vertex, out.vertexCount(), keptVertices);
    interpolateAttributes(out, in, AttributeOwner::Primitive, out.primitiveCount(), keptPrims);
    interpolateGroups(out, in, AttributeOwner::Primitive, out.primitiveCount(), keptPrims);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, DetailSource{});

    writePrimitiveTables(out, in, s, counts);
    writeVertexPoints(out, in, s, counts);
    if (in.hasCurveData()) {
        for (std::size_t i = 0; i < s.keptPrims.size(); ++i) {
            out.copyCurveInfo(static_cast<int64_t>(i), in, s.keptPrims[i]);
        }
    }
    // Comes after the point attributes are interpolated, so that the computed positions are the
    // ones that remain.
    writeWirePositions(out, s, counts);
    if (input.settings.texture && counts.wirePrims > 0) {
        writeWireUVs(out, s, counts);
    }
}

}  // namespace zv::geo::wire
