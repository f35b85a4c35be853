#include "geo/groups/blast_plan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <numeric>

#include "core/page_attribute.h"
#include "core/streaming_stores.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::groups {

namespace {

int32_t pointOf(const Detail& d, int64_t v) {
    return static_cast<int32_t>(d.vertexPoint.get(v, 0));
}

// Hole edges of closed polygon with info that keeps some of its points.
void recordHoleEdges(const Detail& input, const PrimitiveInfo& info, BlastScratch& s) {
    const int32_t n = info.vertexCount;
    auto kept = [&](int32_t k) {
        return s.keepPoint[pointOf(input, info.start + k)] != 0;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (kept(k)) {
            continue;
        }
        const int32_t p = (k + n - 1) % n;
        const int32_t pointK = pointOf(input, info.start + k);
        const int32_t pointP = pointOf(input, info.start + p);
        if (!kept(p)) {
            const int32_t rk = holeRoot(s.holeParent, pointK);
            const int32_t rp = holeRoot(s.holeParent, pointP);
            if (rk != rp) {
                s.holeParent[rk] = rp;
            }
            continue;
        }
        int32_t q = k;
        while (!kept(q)) {
            q = (q + 1) % n;
        }
        const int32_t next = pointOf(input, info.start + q);
        if (next != pointP) {
            s.holeEdges.push_back({next, pointP, pointK});
        }
    }
}

// The knots of NURBS primitive j without those of its deleted points, into
// s.curveKnots; false when too few points are left.
bool rebuildKnots(const Detail& input, int64_t j, const PrimitiveInfo& info, int32_t m, BlastScratch& s) {
    const int32_t order = input.primitiveOrder(j);
    if (m < order) {
        return false;
    }
    const int64_t start = input.primKnotStart.get(j, 0);
    const int64_t count = input.primKnotCount.get(j, 0);
    s.curveKnots.clear();
    for (int64_t k = 0; k < count; ++k) {
        s.curveKnots.push_back(input.knots.get(start + k, 0));
    }
    for (int32_t i = info.vertexCount - 1; i >= 0; --i) {
        if (s.keepPoint[pointOf(input, info.start + i)] || s.curveKnots.empty()) {
            continue;
        }
        const std::size_t at =
            std::min<std::size_t>(static_cast<std::size_t>(i) + 1, s.curveKnots.size() - 1);
        s.curveKnots.erase(s.curveKnots.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const auto size = static_cast<int64_t>(s.curveKnots.size());
    if (!info.closed && size == m + order && order >= 2) {
        for (int32_t k = 0; k <= order - 2; ++k) {
            s.curveKnots[k] = s.curveKnots[order - 1];
        }
        for (int32_t k = m + 1; k <= m + order - 1; ++k) {
            s.curveKnots[k] = s.curveKnots[m];
        }
    }
    return true;
}

// body(page, first, last) for every 1024-element page of [0, count), pages
// in parallel.
template <class Body>
void parallelEachPage(int64_t count, Body&& body) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        for (int64_t begin = first; begin < last; begin += kPageSize) {
            body(begin >> kPageShift, begin, std::min(begin + kPageSize, last));
        }
    });
}

int64_t pagesOf(int64_t count) {
    return (count + kPageMask) >> kPageShift;
}

// Turns per-page counts at [page + 1] into the first index of every page.
template <class T>
void accumulate(TrackedVector<T>& firstOfPage) {
    for (std::size_t p = 1; p < firstOfPage.size(); ++p) {
        firstOfPage[p] += firstOfPage[p - 1];
    }
}

// The bits of one page of a selection, read once.
class PageBits {
public:
    PageBits(const BitArray& bits, int64_t page) {
        const int64_t first = page * BitArray::kPageWords;
        for (int64_t w = 0; w < BitArray::kPageWords; ++w) {
            words_[w] = first + w < bits.words() ? bits.word(first + w) : 0;
        }
    }
    // Bit j of the array, j on this page.
    bool test(int64_t j) const {
        const int64_t k = j & kPageMask;
        return (words_[k >> 6] >> (k & 63)) & 1;
    }
    // The set bits of [first, last), a range of this page.
    int64_t count(int64_t first, int64_t last) const {
        int64_t n = 0;
        for (int64_t i = first; i < last;) {
            const int64_t k = i & kPageMask;
            const int64_t length = std::min<int64_t>(64 - (k & 63), last - i);
            uint64_t word = words_[k >> 6] >> (k & 63);
            if (length < 64) {
                word &= (uint64_t{1} << length) - 1;
            }
            n += std::popcount(word);
            i += length;
        }
        return n;
    }

private:
    uint64_t words_[BitArray::kPageWords];
};

// Whether the eight flags from flags on are all set.
bool allKept(const uint8_t* flags) {
    uint64_t word = 0;
    std::memcpy(&word, flags, sizeof(word));
    return word == 0x0101010101010101u;
}

// The point map and sources of points [first, last) from output point out;
// returns the next output point.
int32_t numberRun(const uint8_t* keepPoint, int32_t* map, int32_t* sources, int64_t first, int64_t last,
                  int32_t out) {
    for (int64_t i = first; i < last; ++i) {
        if (keepPoint[i]) {
            map[i] = out;
            sources[out++] = static_cast<int32_t>(i);
        } else {
            map[i] = -1;
        }
    }
    return out;
}

// s.keepPoint[i] = keep(i), counted per page of points; then the kept
// points numbered in input order, both in parallel over pages.
template <class Keep>
void numberKeptPoints(BlastScratch& s, int64_t points, const Keep& keep) {
    SubsetPlan& plan = s.plan;
    TrackedVector<int32_t> firstOfPage(static_cast<std::size_t>(pagesOf(points)) + 1, 0);
    s.keepPoint.resize(static_cast<std::size_t>(points));
    uint8_t* const keepPoint = s.keepPoint.data();
    parallelEachPage(points, [&](int64_t page, int64_t first, int64_t last) {
        // Local copies: the byte stores below could alias anything reached
        // through a reference.
        const Keep test = keep;
        uint8_t* const flags = keepPoint;
        int32_t kept = 0;
        for (int64_t i = first; i < last; ++i) {
            const uint8_t k = test(i) ? 1 : 0;
            flags[i] = k;
            kept += k;
        }
        firstOfPage[page + 1] = kept;
    });
    accumulate(firstOfPage);
    plan.pointMap.resize(static_cast<std::size_t>(points));
    plan.pointSources.resize(static_cast<std::size_t>(firstOfPage.back()));
    int32_t* const map = plan.pointMap.data();
    int32_t* const sources = plan.pointSources.data();
    parallelEachPage(points, [&](int64_t page, int64_t first, int64_t last) {
        int32_t out = firstOfPage[page];
        if (firstOfPage[page + 1] - out == last - first) {
            for (int64_t i = first; i < last; ++i) {
                map[i] = out;
                sources[out++] = static_cast<int32_t>(i);
            }
            return;
        }
        int64_t i = first;
        for (; i + 8 <= last; i += 8) {
            if (allKept(keepPoint + i)) {
                for (int32_t k = 0; k < 8; ++k) {
                    map[i + k] = out + k;
                    sources[out + k] = static_cast<int32_t>(i + k);
                }
                out += 8;
                continue;
            }
            out = numberRun(keepPoint, map, sources, i, i + 8, out);
        }
        numberRun(keepPoint, map, sources, i, last, out);
    });
}

// Where the marking pass of primitive deletion writes: the point marks and
// the plan's records and vertices. Passed by value so that the byte stores
// cannot be taken to alias it.
struct MarkTargets {
    uint8_t* kept;
    uint8_t* gone;
    SubsetPrimitive* records;
    int32_t* sources;
    int32_t* points;
    bool negate;
};

// Stores a record past the caches where the processor can: the records are
// read again only once the whole plan is built, by when they would have been
// evicted, so fetching their lines first only costs memory bandwidth.
void streamRecord(SubsetPrimitive* to, const SubsetPrimitive& r) {
#if defined(__x86_64__)
    static_assert(sizeof(SubsetPrimitive) == 24 && offsetof(SubsetPrimitive, closed) == 12 &&
                  offsetof(SubsetPrimitive, knotStart) == 16);
    const auto pair = [](uint32_t low, uint32_t high) {
        return static_cast<int64_t>(low | static_cast<uint64_t>(high) << 32);
    };
    auto* const out = reinterpret_cast<long long*>(to);
    streamStore(out, pair(static_cast<uint32_t>(r.source), static_cast<uint32_t>(r.firstVertex)));
    streamStore(out + 1, pair(static_cast<uint32_t>(r.vertexCount), r.closed ? 1u : 0u));
    streamStore(out + 2, pair(static_cast<uint32_t>(r.knotStart), static_cast<uint32_t>(r.knotCount)));
#else
    *to = r;
#endif
}

// The records of the kept primitives of [first, last), all of n vertices and
// one closed flag, from record and vertex on. A loop of its own: interleaved
// with the marking loop's stores these cost several times more.
void writeUniformRecords(const PageBits& bits, int64_t first, int64_t last, const MarkTargets& t, int32_t n,
                         bool closed, int64_t record, int64_t vertex) {
    for (int64_t j = first; j < last; ++j) {
        if (bits.test(j) == t.negate) {
            streamRecord(t.records + record++,
                         {static_cast<int32_t>(j), static_cast<int32_t>(vertex), n, closed, -1, 0});
            vertex += n;
        }
    }
    endStreaming();
}

// The marks, records and vertices of primitives [first, last) of page, from
// the first record and vertex of the page; false, with some marks set, when
// the page does not hold primitives of one vertex count and closed flag
// whose vertices lie on data pages, one page each.
bool markUniformPage(const Detail& input, const PageBits& bits, int64_t page, int64_t first, int64_t last,
                     MarkTargets t, int64_t record, int64_t vertex) {
    const PageSlot& startSlot = input.primStart.slot(page);
    const PageSlot& countSlot = input.primVertexCount.slot(page);
    const PageSlot& closedSlot = input.primClosed.slot(page);
    if (isConstantSlot(startSlot) || !isConstantSlot(countSlot) || !isConstantSlot(closedSlot)) {
        return false;
    }
    const long long* const starts = PageAttribute<long long>::pageValues(startSlot);
    const auto n = static_cast<int32_t>(PageAttribute<long long>::constantComponent(countSlot, 0, 1));
    const bool closed = PageAttribute<long long>::constantComponent(closedSlot, 0, 1) != 0;
    if (n < 1) {
        return false;
    }
    const int64_t firstVertex = vertex;
    int64_t vertexPage = -1;
    const long long* vertexPoints = nullptr;
    for (int64_t j = first; j < last; ++j) {
        const bool deleted = bits.test(j) != t.negate;
        if (deleted && t.negate) {
            continue;
        }
        const long long start = starts[j & kPageMask];
        const int64_t onPage = start >> kPageShift;
        if ((start + n - 1) >> kPageShift != onPage) {
            return false;
        }
        if (onPage != vertexPage) {
            const PageSlot& slot = input.vertexPoint.slot(onPage);
            if (isConstantSlot(slot)) {
                return false;
            }
            vertexPage = onPage;
            vertexPoints = PageAttribute<long long>::pageValues(slot);
        }
        const long long* const points = vertexPoints + (start & kPageMask);
        uint8_t* const mark = deleted ? t.gone : t.kept;
        // Quads with their loads ahead of the stores: a byte store may alias
        // the vertex points, which would order each load after it.
        if (n == 4) {
            const long long p0 = points[0];
            const long long p1 = points[1];
            const long long p2 = points[2];
            const long long p3 = points[3];
            std::atomic_ref<uint8_t>(mark[p0]).store(1, std::memory_order_relaxed);
            std::atomic_ref<uint8_t>(mark[p1]).store(1, std::memory_order_relaxed);
            std::atomic_ref<uint8_t>(mark[p2]).store(1, std::memory_order_relaxed);
            std::atomic_ref<uint8_t>(mark[p3]).store(1, std::memory_order_relaxed);
        } else {
            for (int32_t k = 0; k < n; ++k) {
                std::atomic_ref<uint8_t>(mark[points[k]]).store(1, std::memory_order_relaxed);
            }
        }
        if (deleted) {
            continue;
        }
        for (int32_t k = 0; k < n; ++k) {
            t.sources[vertex + k] = static_cast<int32_t>(start + k);
            t.points[vertex + k] = static_cast<int32_t>(points[k]);
        }
        vertex += n;
    }
    writeUniformRecords(bits, first, last, t, n, closed, record, firstVertex);
    return true;
}

// markUniformPage for any page.
void markPage(const Detail& input, const PageBits& bits, int64_t page, int64_t first, int64_t last,
              MarkTargets t, int64_t record, int64_t vertex) {
    if (markUniformPage(input, bits, page, first, last, t, record, vertex)) {
        return;
    }
    PrimitivePage topology(input, page);
    for (int64_t j = first; j < last; ++j) {
        const PrimitiveInfo info = topology.primitive(j);
        const bool deleted = bits.test(j) != t.negate;
        if (deleted && t.negate) {
            continue;
        }
        const long long* const points = topology.points(info);
        if (deleted) {
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                std::atomic_ref<uint8_t>(t.gone[points[k]]).store(1, std::memory_order_relaxed);
            }
            continue;
        }
        t.records[record++] = {
            static_cast<int32_t>(j), static_cast<int32_t>(vertex), info.vertexCount, info.closed, -1, 0};
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            std::atomic_ref<uint8_t>(t.kept[points[k]]).store(1, std::memory_order_relaxed);
            t.sources[vertex] = static_cast<int32_t>(info.start + k);
            t.points[vertex++] = static_cast<int32_t>(points[k]);
        }
    }
}

// Kept primitives and kept vertices per page of primitives, at [page + 1].
struct PrimitivePageCounts {
    explicit PrimitivePageCounts(int64_t prims)
        : prims(static_cast<std::size_t>(pagesOf(prims)) + 1, 0),
          vertices(static_cast<std::size_t>(pagesOf(prims)) + 1, 0) {}

    TrackedVector<int64_t> prims;
    TrackedVector<int64_t> vertices;
};

// The kept primitives and vertices of primitives [first, last) of page under
// primitive deletion, into counts at [page + 1].
void countKeptPrimitives(const Detail& input, const PageBits& bits, int64_t page, int64_t first, int64_t last,
                         bool negate, PrimitivePageCounts& counts) {
    const int64_t selectedPrims = bits.count(first, last);
    const int64_t keptPrims = negate ? selectedPrims : last - first - selectedPrims;
    const PageSlot& slot = input.primVertexCount.slot(page);
    int64_t keptVertices = 0;
    if (isConstantSlot(slot)) {
        keptVertices = keptPrims * PageAttribute<long long>::constantComponent(slot, 0, 1);
    } else {
        const long long* const count = PageAttribute<long long>::pageValues(slot);
        for (int64_t j = first; j < last; ++j) {
            keptVertices += bits.test(j) == negate ? count[j & kPageMask] : 0;
        }
    }
    counts.prims[page + 1] = keptPrims;
    counts.vertices[page + 1] = keptVertices;
}

// The output vertex count of a polygon under point deletion, -1 when it goes.
int32_t keptPolygonVertices(const uint8_t* keepPoint, const PrimitiveInfo& info, const long long* points) {
    int32_t m = 0;
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        m += keepPoint[points[k]];
    }
    return m < info.vertexCount && m < (info.closed ? 3 : 2) ? -1 : m;
}

// Sizes the plan's primitive records and vertices for the page counts,
// turned into the first record and vertex of every page.
void sizeKeptPrimitives(SubsetPlan& plan, PrimitivePageCounts& at) {
    accumulate(at.prims);
    accumulate(at.vertices);
    const auto vertices = static_cast<std::size_t>(at.vertices.back());
    plan.primitives.resize(static_cast<std::size_t>(at.prims.back()));
    plan.vertexSources.resize(vertices);
    plan.vertexPoints.resize(vertices);
}

// The plan's polygons under point deletion from the page counts, in
// parallel over pages of primitives at the offsets of their page.
void writeKeptPolygons(const Detail& input, BlastScratch& s, PrimitivePageCounts& at) {
    SubsetPlan& plan = s.plan;
    sizeKeptPrimitives(plan, at);
    SubsetPrimitive* const records = plan.primitives.data();
    int32_t* const sources = plan.vertexSources.data();
    int32_t* const targets = plan.vertexPoints.data();
    const int32_t* const pointMap = plan.pointMap.data();
    const uint8_t* const keepPoint = s.keepPoint.data();
    parallelEachPage(input.primitiveCount(), [&](int64_t page, int64_t first, int64_t last) {
        int64_t record = at.prims[page];
        int64_t vertex = at.vertices[page];
        PrimitivePage topology(input, page);
        for (int64_t j = first; j < last; ++j) {
            const PrimitiveInfo info = topology.primitive(j);
            const long long* const points = topology.points(info);
            const int32_t m = keptPolygonVertices(keepPoint, info, points);
            if (m < 0) {
                continue;
            }
            records[record++] = {
                static_cast<int32_t>(j), static_cast<int32_t>(vertex), m, info.closed, -1, 0};
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                const auto point = static_cast<int32_t>(points[k]);
                if (keepPoint[point]) {
                    sources[vertex] = static_cast<int32_t>(info.start + k);
                    targets[vertex++] = pointMap[point];
                }
            }
        }
    });
}

// The primitives of point deletion one at a time: holes, curves and knots.
void planKeptSerially(const Detail& input, BlastScratch& s, bool fillHoles) {
    SubsetPlan& plan = s.plan;
    if (fillHoles) {
        s.holeParent.resize(static_cast<std::size_t>(input.pointCount()));
        std::iota(s.holeParent.begin(), s.holeParent.end(), 0);
        s.holeEdges.clear();
    }
    plan.primitives.reserve(static_cast<std::size_t>(input.primitiveCount()));
    plan.vertexSources.reserve(static_cast<std::size_t>(input.vertexCount()));
    plan.vertexPoints.reserve(static_cast<std::size_t>(input.vertexCount()));
    const int64_t prims = input.primitiveCount();
    for (int64_t j = 0; j < prims; ++j) {
        const PrimitiveInfo info = input.primitiveInfo(j);
        const int32_t n = info.vertexCount;
        int32_t m = n;
        for (int32_t k = 0; k < n; ++k) {
            m -= s.keepPoint[pointOf(input, info.start + k)] ? 0 : 1;
        }
        const int32_t kind = input.primitiveKind(j);
        if (fillHoles && m > 0 && m < n && kind == 0 && info.closed) {
            recordHoleEdges(input, info, s);
        }
        SubsetPrimitive record{
            static_cast<int32_t>(j), static_cast<int32_t>(plan.vertexSources.size()), m, info.closed, -1, 0};
        if (m < n) {
            if (kind == 2) {
                continue;
            }
            if (kind == 1) {
                if (!rebuildKnots(input, j, info, m, s)) {
                    continue;
                }
                record.knotStart = static_cast<int32_t>(plan.knots.size());
                record.knotCount = static_cast<int32_t>(s.curveKnots.size());
                plan.knots.insert(plan.knots.end(), s.curveKnots.begin(), s.curveKnots.end());
            } else if (m < (info.closed ? 3 : 2)) {
                continue;
            }
        }
        for (int32_t k = 0; k < n; ++k) {
            const int32_t point = pointOf(input, info.start + k);
            if (s.keepPoint[point]) {
                plan.vertexSources.push_back(static_cast<int32_t>(info.start + k));
                plan.vertexPoints.push_back(plan.pointMap[point]);
            }
        }
        plan.primitives.push_back(record);
    }
}

}  // namespace

int32_t holeRoot(TrackedVector<int32_t>& parent, int32_t p) {
    while (parent[p] != p) {
        parent[p] = parent[parent[p]];
        p = parent[p];
    }
    return p;
}

void planPointDeletion(const Detail& input, BlastScratch& s, const ElementGroup& selected, bool negate,
                       bool fillHoles) {
    numberKeptPoints(s, input.pointCount(), [&](int64_t i) { return selected.contains(i) == negate; });
    if (fillHoles || input.hasCurveData()) {
        planKeptSerially(input, s, fillHoles);
        return;
    }
    const int64_t prims = input.primitiveCount();
    const uint8_t* const keepPoint = s.keepPoint.data();
    PrimitivePageCounts counts(prims);
    parallelEachPage(prims, [&](int64_t page, int64_t first, int64_t last) {
        int64_t keptPrims = 0;
        int64_t keptVertices = 0;
        PrimitivePage topology(input, page);
        for (int64_t j = first; j < last; ++j) {
            const PrimitiveInfo info = topology.primitive(j);
            const int32_t m = keptPolygonVertices(keepPoint, info, topology.points(info));
            keptPrims += m >= 0 ? 1 : 0;
            keptVertices += m >= 0 ? m : 0;
        }
        counts.prims[page + 1] = keptPrims;
        counts.vertices[page + 1] = keptVertices;
    });
    writeKeptPolygons(input, s, counts);
}

void planPrimitiveDeletion(const Detail& input, BlastScratch& s, const BitArray& selected, bool negate) {
    SubsetPlan& plan = s.plan;
    const int64_t prims = input.primitiveCount();
    const int64_t pointCount = input.pointCount();
    const auto points = static_cast<std::size_t>(pointCount);
    PrimitivePageCounts counts(prims);
    // The point arrays are sized unwritten; one pass over pages counts the
    // kept primitives and vertices of each page of primitives and clears the
    // marks of each page of points.
    s.pointOnKeptPrim.resize(points);
    s.pointOnDeletedPrim.resize(negate ? 0 : points);
    s.keepPoint.resize(points);
    plan.pointSources.resize(points);
    plan.pointMap.resize(points);
    uint8_t* const onKept = s.pointOnKeptPrim.data();
    uint8_t* const onDeleted = s.pointOnDeletedPrim.data();
    parallelEachPage(std::max(prims, pointCount), [&](int64_t page, int64_t first, int64_t last) {
        if (first < pointCount) {
            const auto count = static_cast<std::size_t>(std::min(last, pointCount) - first);
            std::memset(onKept + first, 0, count);
            if (!negate) {
                std::memset(onDeleted + first, 0, count);
            }
        }
        if (first < prims) {
            countKeptPrimitives(input, PageBits(selected, page), page, first, std::min(last, prims), negate,
                                counts);
        }
    });
    sizeKeptPrimitives(plan, counts);

    // Points on kept primitives stay; without negate so do points on none.
    // Under negate the points of deleted primitives need no mark. The
    // vertices take their input points, renumbered once the kept points are.
    int32_t* const targets = plan.vertexPoints.data();
    const MarkTargets marks{onKept,  onDeleted, plan.primitives.data(), plan.vertexSources.data(),
                            targets, negate};
    parallelEachPage(prims, [&](int64_t page, int64_t first, int64_t last) {
        const PageBits bits(selected, page);
        markPage(input, bits, page, first, last, marks, counts.prims[page], counts.vertices[page]);
    });
    if (negate) {
        numberKeptPoints(s, input.pointCount(), [onKept](int64_t i) { return onKept[i] != 0; });
    } else {
        numberKeptPoints(s, input.pointCount(),
                         [onKept, onDeleted](int64_t i) { return onKept[i] != 0 || onDeleted[i] == 0; });
    }
    if (plan.pointSources.size() == points) {
        return;
    }
    const int32_t* const pointMap = plan.pointMap.data();
    parallelForPages(static_cast<int64_t>(plan.vertexPoints.size()), [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            targets[v] = pointMap[targets[v]];
        }
    });
}

void planHoles(BlastScratch& s) {
    const auto count = static_cast<int32_t>(s.holeEdges.size());
    for (HoleEdge& e : s.holeEdges) {
        e.region = holeRoot(s.holeParent, e.region);
    }
    s.holeEdgeOrder.resize(static_cast<std::size_t>(count));
    std::iota(s.holeEdgeOrder.begin(), s.holeEdgeOrder.end(), 0);
    auto less = [&](int32_t l, int32_t r) {
        const HoleEdge& a = s.holeEdges[l];
        const HoleEdge& b = s.holeEdges[r];
        if (a.region != b.region) {
            return a.region < b.region;
        }
        return a.from != b.from ? a.from < b.from : l < r;
    };
    std::sort(s.holeEdgeOrder.begin(), s.holeEdgeOrder.end(), less);
    s.holeEdgeUsed.assign(static_cast<std::size_t>(count), 0);
    SubsetPlan& plan = s.plan;

    // The unused edge of a region from point `from`, or -1.
    auto nextEdge = [&](int32_t region, int32_t from) {
        auto it =
            std::lower_bound(s.holeEdgeOrder.begin(), s.holeEdgeOrder.end(), 0, [&](int32_t e, int32_t) {
                const HoleEdge& h = s.holeEdges[e];
                return h.region != region ? h.region < region : h.from < from;
            });
        for (; it != s.holeEdgeOrder.end(); ++it) {
            const HoleEdge& h = s.holeEdges[*it];
            if (h.region != region || h.from != from) {
                return -1;
            }
            if (!s.holeEdgeUsed[*it]) {
                return *it;
            }
        }
        return -1;
    };
    // The unused edge of region with the highest index, or -1.
    auto lastUnused = [&](int32_t region) {
        int32_t best = -1;
        auto it = std::lower_bound(s.holeEdgeOrder.begin(), s.holeEdgeOrder.end(), 0,
                                   [&](int32_t e, int32_t) { return s.holeEdges[e].region < region; });
        for (; it != s.holeEdgeOrder.end() && s.holeEdges[*it].region == region; ++it) {
            if (!s.holeEdgeUsed[*it]) {
                best = std::max(best, *it);
            }
        }
        return best;
    };

    // A region is unvisited exactly while its first edge is unused.
    for (int32_t first = 0; first < count; ++first) {
        if (s.holeEdgeUsed[first]) {
            continue;
        }
        const int32_t region = s.holeEdges[first].region;
        for (int32_t start = lastUnused(region); start >= 0; start = lastUnused(region)) {
            s.holeLoop.assign(1, s.holeEdges[start].to);
            int32_t current = s.holeLoop[0];
            bool closed = false;
            while (true) {
                const int32_t e = nextEdge(region, current);
                if (e < 0) {
                    break;
                }
                s.holeEdgeUsed[e] = 1;
                const int32_t next = s.holeEdges[e].to;
                if (next == s.holeLoop[0]) {
                    closed = true;
                    break;
                }
                s.holeLoop.push_back(next);
                current = next;
                if (static_cast<int32_t>(s.holeLoop.size()) > count) {
                    break;
                }
            }
            s.holeEdgeUsed[start] = 1;
            if (!closed || s.holeLoop.size() < 3) {
                continue;
            }
            plan.primitives.push_back({-1, static_cast<int32_t>(plan.vertexSources.size()),
                                       static_cast<int32_t>(s.holeLoop.size()), true, -1, 0});
            for (const int32_t point : s.holeLoop) {
                plan.vertexSources.push_back(-1);
                plan.vertexPoints.push_back(plan.pointMap[point]);
            }
        }
    }
}

}  // namespace zv::geo::groups
