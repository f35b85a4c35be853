/*
 * Reduces the wired polygons to unique edges, cuts these into chains and groups the chains into
 * batches of similar work. The steps share PolyWireScratch and run in order: buildWireGraph leaves
 * edges and incidence lists, classifyPoints gives each point its kind, buildChains needs both, and
 * makeTubeBatches needs the chain starts. Edge numbers follow the order in which edges are first
 * met in the scan, and chains and batches take their order from points and edges, so the thread
 * count affects only where batches are cut.
 */
#include "geo/wire/wire_graph.h"

#include <algorithm>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/wire/point_classification.h"

namespace zv::geo::wire {

namespace {

// Above this many polygon edges the incidence offsets might not fit 32 bits;
// every edge adds a ring of at least three wire points, so the output could
// not be numbered either.
constexpr std::size_t kMaxEdges = std::numeric_limits<int32_t>::max() / 2;

// The map emptied, with room for every edge of the wired polygons at most so
// that it never grows during the scan: at least twice as many slots as
// edges, a power of two, 64 or more.
void sizeEdgeIndex(IndexHashMap& map, int64_t edges) {
    // Starts from the present size, so the map never shrinks. From 64 slots, 100 edges need 202
    // and get 256. At most half the slots fill up, which guarantees the probing in insert an empty
    // slot to stop at.
    int64_t slots = std::max<int64_t>(map.slotCount(), IndexHashMap::kInitialSlots);
    while (slots < 2 * edges + 2) {
        slots *= 2;
    }
    if (slots == map.slotCount()) {
        map.clear();
        return;
    }
    map.keys.assign(static_cast<std::size_t>(slots), IndexHashMap::kEmpty);
    map.values.assign(static_cast<std::size_t>(slots), -1);
    map.count = 0;
}

// Inserts the edges of the scan into the map in scan order, each a few
// edges after its home slot was prefetched, so that the map's scattered
// accesses overlap. The map's own hash and linear probing.
class EdgeInserter {
public:
    // The mask is fixed here, so the map must have its final size before this is built and must
    // not grow while it is in use.
    explicit EdgeInserter(PolyWireScratch& s) : s_(s), mask_(s.edgeIndex.keys.size() - 1) {}

    void add(int32_t a, int32_t b, const math::Vec3<double>& pa, const math::Vec3<double>& pb) {
        if (a == b) {
            return;
        }
        const math::Vec3<double> d = pb - pa;
        // Points at one position give an edge no direction, and the tube needs one.
        if (math::dot(d, d) == 0.0) {
            return;
        }
        // The queue is a ring of 16 entries. When it is full the oldest goes into the map first,
        // which keeps scan order; with first_ = 3 and 15 entries held, the next one lands at 18 %
        // 16 = 2.
        if (size_ == kDepth) {
            insert(pending_[first_]);
            first_ = (first_ + 1) % kDepth;
            --size_;
        }
        Pending& p = pending_[(first_ + size_) % kDepth];
        p.lo = std::min(a, b);
        p.hi = std::max(a, b);
        p.start = a;
        p.key = edgeKey(p.lo, p.hi);
        auto h = static_cast<uint64_t>(p.key);
        // lo sits in the upper half of the key while the slot comes from the low bits, so the
        // folds bring lo down into them.
        h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        p.slot = h & mask_;
        __builtin_prefetch(s_.edgeIndex.keys.data() + p.slot, 1);
        __builtin_prefetch(s_.edgeIndex.values.data() + p.slot, 1);
        ++size_;
    }

    void drain() {
        for (; size_ > 0; --size_) {
            insert(pending_[first_]);
            first_ = (first_ + 1) % kDepth;
        }
    }

private:
    struct Pending {
        int32_t lo, hi, start;
        int64_t key;
        std::size_t slot;
    };
    static constexpr int32_t kDepth = 16;

    void insert(const Pending& p) {
        IndexHashMap& map = s_.edgeIndex;
        for (std::size_t slot = p.slot;; slot = (slot + 1) & mask_) {
            if (map.keys[slot] == p.key) {
                // A repeated edge keeps its number but takes the latest direction: 5 to 2 and then
                // 2 to 5 is one edge with lo 2, hi 5 and dir 2.
                s_.edges[static_cast<std::size_t>(map.values[slot])].dir = p.start;
                return;
            }
            if (map.keys[slot] == IndexHashMap::kEmpty) {
                map.keys[slot] = p.key;
                map.values[slot] = static_cast<int64_t>(s_.edges.size());
                ++map.count;
                s_.edges.push_back({p.lo, p.hi, p.start});
                return;
            }
        }
    }

    PolyWireScratch& s_;
    std::size_t mask_;
    Pending pending_[kDepth] = {};
    int32_t first_ = 0;
    int32_t size_ = 0;
};

// Lists the edges at each point in one flat array, with point p owning edgeStart[p] up to
// edgeStart[p + 1]. Valences 1, 2, 1 give starts 0, 1, 3, 4. Edges are filled in by rising number,
// so every list is sorted.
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
    // Each edge fills two entries, and kMaxEdges keeps twice the edge count within 32 bits.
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

// Ranges run at the same time, so body may write only the entries of its own range. The call
// returns once all ranges are done; an exception from one of them cancels the rest and reaches the
// caller.
template <class Body>
void forPointBlocks(int64_t points, const CookStop& stop, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, points, kPageSize),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          stop.check();
                          body(r.begin(), r.end());
                      });
}

// c must be one of the two ends.
int32_t otherEnd(const WireEdge& e, int32_t c) {
    return e.lo == c ? e.hi : e.lo;
}

// Appends one chain, starting with an edge the caller knows is unused. It stops on returning to
// start, at a point that is not pass-through, or when no unused edge leads on. Marking each edge
// as it is taken ensures an end and puts every edge in one chain only.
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
    const bool curves = in.hasCurveData();
    const int64_t prims = in.primitiveCount();
    auto wired = [&](int64_t prim) {
        return (!selection || selection->contains(prim)) && (!curves || in.primitiveKind(prim) == 0);
    };
    int64_t bound = 0;
    for (int64_t prim = 0; prim < prims; ++prim) {
        if (wired(prim)) {
            const PrimitiveInfo info = in.primitiveInfo(prim);
            // Repeated and zero-length edges are counted too, so this is an upper limit that sizes
            // the map and the edge list before the second scan.
            bound += info.vertexCount < 2 ? 0 : (info.closed ? info.vertexCount : info.vertexCount - 1);
        }
    }
    if (bound > static_cast<int64_t>(kMaxEdges)) {
        return false;
    }
    sizeEdgeIndex(s.edgeIndex, bound);
    s.edges.reserve(static_cast<std::size_t>(bound));
    EdgeInserter inserter(s);
    StopCounter counter(input.settings.stop, kStopStretch);
    for (int64_t prim = 0; prim < prims; ++prim) {
        counter.add(1);
        if (!wired(prim)) {
            s.keptPrims.push_back(static_cast<int32_t>(prim));
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(prim);
        const int32_t n = info.vertexCount;
        if (n < 2) {
            // Too short to have an edge, such a polygon is wired but adds nothing, and it is not
            // kept either.
            continue;
        }
        const int32_t edges = info.closed ? n : n - 1;
        const auto first = static_cast<int32_t>(in.vertexPoint.get(info.start, 0));
        const math::Vec3<double> firstPosition = input.position(first);
        int32_t a = first;
        math::Vec3<double> pa = firstPosition;
        for (int32_t k = 0; k < edges; ++k) {
            // Only a closed polygon gets this far: with four vertices it has edges k = 0 to 3 and
            // the last returns to the first vertex, while an open one stops at k = 2.
            const bool closing = k + 1 == n;
            const int32_t b =
                closing ? first : static_cast<int32_t>(in.vertexPoint.get(info.start + k + 1, 0));
            const math::Vec3<double> pb = closing ? firstPosition : input.position(b);
            inserter.add(a, b, pa, pb);
            a = b;
            pa = pb;
        }
        counter.add(edges);
    }
    // Up to 16 edges still wait in the queue, and the incidences must see them.
    inserter.drain();
    buildIncidences(in.pointCount(), s);
    return true;
}

void classifyPoints(const WireInput& input, PolyWireScratch& s) {
    const int64_t points = input.detail.pointCount();
    const auto n = static_cast<std::size_t>(points);
    // A ring needs three points to enclose anything, so smaller counts become 3.
    const int32_t divisions = input.settings.divisionCount >= 4 ? input.settings.divisionCount : 3;
    s.pointKind.assign(n, kUnused);
    s.pointRadius.assign(n, input.settings.radius);
    s.pointDivisions.assign(n, divisions);
    s.jointOffset.assign(n, 0.0);
    if (points == 0) {
        return;
    }
    const CookStop& stop = input.settings.stop;
    forPointBlocks(points, stop,
                   [&](int64_t first, int64_t end) { classifyWirePoints(input, s, first, end); });
    // A separate pass, so that the kinds, radii and divisions of all points are settled before any
    // offset is computed.
    forPointBlocks(points, stop,
                   [&](int64_t first, int64_t end) { computeJointOffsets(input, s, first, end); });
}

void buildChains(PolyWireScratch& s, const CookStop& stop) {
    const std::size_t edges = s.edges.size();
    s.edgeUsed.assign(edges, 0);
    s.chainPoints.clear();
    s.chainEdges.clear();
    s.chainStart.clear();
    // A chain has one point more than edges, so the worst case is every edge being its own chain:
    // 3 edges, 6 points.
    s.chainPoints.reserve(2 * edges);
    s.chainEdges.reserve(edges);
    const auto points = static_cast<int32_t>(s.pointKind.size());
    // Joints and ends go first so that open wires are walked whole. With ends 0 and 3 and
    // pass-through points 1 and 2, starting at 0 gives one chain 0, 1, 2, 3, while starting at 1
    // would cut it in two.
    for (int32_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        const uint8_t kind = s.pointKind[static_cast<std::size_t>(p)];
        if (kind != kUnused && kind != kPassThrough) {
            walkFrom(p, s);
        }
    }
    // A loop may start at any of its points; a triangle gives 0, 1, 2, 0.
    for (int32_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        walkFrom(p, s);
    }
    // The closing entry gives the last chain its end, and an empty graph still gets one entry,
    // hence zero chains.
    s.chainStart.push_back(static_cast<int32_t>(s.chainPoints.size()));
}

// Aims at about eight batches per thread, so that uneven ones balance out, but not at tiny ones:
// 100000 edges on 4 threads give 3125, while 8000 give 250, raised to 255.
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
        // A chain is never split, so a batch can exceed the threshold. With 255, chains of 200,
        // 100 and 50 edges make a batch of the first two and one of the last, which closes because
        // no chain follows.
        if (sum > threshold || k + 1 == chains) {
            s.batches.emplace_back(first, k + 1);
            first = k + 1;
            sum = 0;
        }
    }
    s.tubeBatchCount = static_cast<int32_t>(s.batches.size());
}

}  // namespace zv::geo::wire
