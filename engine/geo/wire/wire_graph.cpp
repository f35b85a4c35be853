#include "geo/wire/wire_graph.h"

#include <algorithm>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/page_attribute.h"
#include "geo/wire/point_classification.h"

namespace zv::geo::wire {

namespace {

// Above this many edges the incidence offsets would not fit 32 bits; every
// edge makes at least six wire points, so the output could not either.
constexpr std::size_t kMaxEdges = std::numeric_limits<int32_t>::max() / 2;

void addEdge(const WireInput& input, int32_t a, int32_t b, PolyWireScratch& s) {
    if (a == b) {
        return;
    }
    const math::Vec3<double> d = input.position(b) - input.position(a);
    if (math::dot(d, d) == 0.0) {
        return;
    }
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    const int64_t key = edgeKey(lo, hi);
    if (s.edgeIndex.insert(key, static_cast<int64_t>(s.edges.size()))) {
        s.edges.push_back({lo, hi, a});
    } else {
        s.edges[static_cast<std::size_t>(*s.edgeIndex.find(key))].dir = a;
    }
}

void buildIncidences(int64_t points, PolyWireScratch& s) {
    const auto n = static_cast<std::size_t>(points);
    s.valence.assign(n, 0);
    for (const WireEdge& e : s.edges) {
        ++s.valence[static_cast<std::size_t>(e.lo)];
        ++s.valence[static_cast<std::size_t>(e.hi)];
    }
    s.edgeStart.resize(n + 1);
    s.edgeStart[0] = 0;
    for (std::size_t p = 0; p < n; ++p) {
        s.edgeStart[p + 1] = s.edgeStart[p] + s.valence[p];
    }
    s.edgeList.assign(static_cast<std::size_t>(s.edgeStart[n]), -1);
    // valence, zeroed, serves as the cursor of each point and ends as before.
    TrackedVector<int32_t>& cursor = s.valence;
    for (std::size_t p = 0; p < n; ++p) {
        cursor[p] = 0;
    }
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
        const WireEdge& e = s.edges[i];
        s.edgeList[static_cast<std::size_t>(s.edgeStart[e.lo] + cursor[e.lo]++)] = static_cast<int32_t>(i);
        s.edgeList[static_cast<std::size_t>(s.edgeStart[e.hi] + cursor[e.hi]++)] = static_cast<int32_t>(i);
    }
}

template <class Body>
void forPointBlocks(int64_t points, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, points, kPageSize),
                      [&](const tbb::blocked_range<int64_t>& r) { body(r.begin(), r.end()); });
}

int32_t otherEnd(const WireEdge& e, int32_t c) {
    return e.lo == c ? e.hi : e.lo;
}

void walk(int32_t start, int32_t edge, PolyWireScratch& s) {
    s.chainStart.push_back(static_cast<int32_t>(s.chainPoints.size()));
    s.chainPoints.push_back(start);
    int32_t c = start;
    int32_t e = edge;
    for (;;) {
        s.edgeUsed[static_cast<std::size_t>(e)] = 1;
        s.chainEdges.push_back(e);
        const int32_t next = otherEnd(s.edges[static_cast<std::size_t>(e)], c);
        s.chainPoints.push_back(next);
        if (next == start || s.pointKind[static_cast<std::size_t>(next)] != kPassThrough) {
            return;
        }
        int32_t following = -1;
        for (int32_t k = s.edgeStart[next]; k < s.edgeStart[next + 1]; ++k) {
            const int32_t f = s.edgeList[static_cast<std::size_t>(k)];
            if (f != e && !s.edgeUsed[static_cast<std::size_t>(f)]) {
                following = f;
                break;
            }
        }
        if (following < 0) {
            return;
        }
        e = following;
        c = next;
    }
}

// Walks from s along each of its unused edges in incidence order; a walk
// never frees an edge, so this takes the first unused edge each time.
void walkFrom(int32_t point, PolyWireScratch& s) {
    for (int32_t k = s.edgeStart[point]; k < s.edgeStart[point + 1]; ++k) {
        const int32_t e = s.edgeList[static_cast<std::size_t>(k)];
        if (!s.edgeUsed[static_cast<std::size_t>(e)]) {
            walk(point, e, s);
        }
    }
}

}  // namespace

bool buildWireGraph(const WireInput& input, const ElementGroup* selection, PolyWireScratch& s) {
    const Detail& in = input.detail;
    s.keptPrims.clear();
    s.edges.clear();
    s.edgeIndex.clear();
    const bool curves = in.hasCurveData();
    const int64_t prims = in.primitiveCount();
    for (int64_t prim = 0; prim < prims; ++prim) {
        if ((selection && !selection->contains(prim)) || (curves && in.primitiveKind(prim) != 0)) {
            s.keptPrims.push_back(static_cast<int32_t>(prim));
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(prim);
        const int32_t n = info.vertexCount;
        if (n < 2) {
            continue;
        }
        const int32_t edges = info.closed ? n : n - 1;
        int32_t a = static_cast<int32_t>(in.vertexPoint.get(info.start, 0));
        const int32_t first = a;
        for (int32_t k = 0; k < edges; ++k) {
            const int32_t b =
                k + 1 < n ? static_cast<int32_t>(in.vertexPoint.get(info.start + k + 1, 0)) : first;
            addEdge(input, a, b, s);
            a = b;
        }
        if (s.edges.size() > kMaxEdges) {
            return false;
        }
    }
    buildIncidences(in.pointCount(), s);
    return true;
}

void classifyPoints(const WireInput& input, PolyWireScratch& s) {
    const int64_t points = input.detail.pointCount();
    const auto n = static_cast<std::size_t>(points);
    const int32_t divisions = input.settings.divisionCount >= 4 ? input.settings.divisionCount : 3;
    s.pointKind.assign(n, kUnused);
    s.pointRadius.assign(n, input.settings.radius);
    s.pointDivisions.assign(n, divisions);
    s.jointOffset.assign(n, 0.0);
    if (points == 0) {
        return;
    }
    forPointBlocks(points, [&](int64_t first, int64_t end) { classifyWirePoints(input, s, first, end); });
    forPointBlocks(points, [&](int64_t first, int64_t end) { computeJointOffsets(input, s, first, end); });
}

void buildChains(PolyWireScratch& s) {
    const std::size_t edges = s.edges.size();
    s.edgeUsed.assign(edges, 0);
    s.chainPoints.clear();
    s.chainEdges.clear();
    s.chainStart.clear();
    s.chainPoints.reserve(2 * edges);
    s.chainEdges.reserve(edges);
    const auto points = static_cast<int32_t>(s.pointKind.size());
    for (int32_t p = 0; p < points; ++p) {
        const uint8_t kind = s.pointKind[static_cast<std::size_t>(p)];
        if (kind != kUnused && kind != kPassThrough) {
            walkFrom(p, s);
        }
    }
    for (int32_t p = 0; p < points; ++p) {
        walkFrom(p, s);
    }
    s.chainStart.push_back(static_cast<int32_t>(s.chainPoints.size()));
}

int64_t batchThreshold(int64_t edgeCount, int64_t threads) {
    const int64_t t = std::max<int64_t>(threads, 1);
    const int64_t q = edgeCount / (8 * t);
    return q >= 256 ? q : 255;
}

void makeTubeBatches(PolyWireScratch& s, int64_t threads) {
    s.batches.clear();
    const int64_t threshold = batchThreshold(static_cast<int64_t>(s.edges.size()), threads);
    const auto chains = static_cast<int32_t>(s.chainStart.size()) - 1;
    int32_t first = 0;
    int64_t sum = 0;
    for (int32_t k = 0; k < chains; ++k) {
        sum += s.chainStart[k + 1] - s.chainStart[k] - 1;
        if (sum > threshold || k + 1 == chains) {
            s.batches.emplace_back(first, k + 1);
            first = k + 1;
            sum = 0;
        }
    }
    s.tubeBatchCount = static_cast<int32_t>(s.batches.size());
}

}  // namespace zv::geo::wire
