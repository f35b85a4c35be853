/*
 * Finds shortest distances from the start points with a Dijkstra search over a binary heap.
 * buildIncidence lists the vertices at each point together with their side neighbours;
 * computeGraphDistances then seeds the starts with 0, and Search::run takes points in order of
 * distance and relaxes their neighbours. On the surface metric a closed polygon is crossed from
 * corner to corner, and paths unfolded over its edges can shorten the result. The caller must have
 * staged positions and vertex points and set every distance to infinity; points left unreached end
 * as -1.
 */
#include "geo/attributes/distance_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_stop_work.h"

namespace zv::geo::attributes {

namespace {

using Vec = math::Vec3<double>;

constexpr double kGraphInfinity = std::numeric_limits<double>::infinity();
// Differs from -1, which marks a missing neighbour at the end of an open primitive.
constexpr int32_t kCrossed = -2;

// Parents move down into the gap and the entry is written once at the end. An equal parent stops
// the climb.
void siftUp(TrackedVector<HeapEntry>& heap, size_t slot) {
    const HeapEntry entry = heap[slot];
    while (slot > 0) {
        const size_t parent = (slot - 1) / 2;
        if (!(heap[parent].distance > entry.distance)) {
            break;
        }
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = entry;
}

// The length through the flat unfolding of the two faces at the edge from p
// to f, with the wave coming from a virtual source at distances d from p and
// df from f; or the candidate unchanged when the straight path misses the
// edge.
double unfolded(const Vec& p, const Vec& f, const Vec& y, double d, double df, double candidate) {
    const Vec e = f - p;
    const double l = math::length(e);
    if (l == 0) {
        return candidate;
    }
    const Vec u = e / l;
    const Vec w = y - p;
    // h is the position of y along the edge from p, and q its distance from the edge's line. With
    // q = 0 there is no triangle to unfold.
    const double h = math::dot(w, u);
    const double q = math::length(w - u * h);
    if (q == 0) {
        return candidate;
    }
    // The law of cosines places the virtual source at x along the edge and vy behind it. With l =
    // 6 and d = df = 5, x is 3 and vy is 4. For y at h = 3 and q = 4 the path crosses the edge at
    // c = 3 and measures hypot(0, 8) = 8, shorter than the 5 + 5 = 10 through p.
    const double x = (l * l + d * d - df * df) / (2 * l);
    const double y2 = d * d - x * x;
    // The lengths l, d and df form no triangle, so no flat source position exists.
    if (y2 < 0) {
        return candidate;
    }
    const double vy = std::sqrt(y2);
    // Similar triangles give the crossing point on the edge's line. It must lie between p and f,
    // or the straight path would leave the two faces.
    const double c = x + vy / (q + vy) * (h - x);
    if (c < 0 || c > l) {
        return candidate;
    }
    return std::min(candidate, std::hypot(h - x, q + vy));
}

// The search itself, working on the scratch by reference. distance and source of a point are
// always set together, so source names the start that the distance was measured from.
class Search {
public:
    Search(const Detail& d, DistanceScratch& s, const CookStop& stop) : d_(d), s_(s), stop_(stop) {}

    void relax(int32_t point, double candidate, int32_t source) {
        // The strict comparison keeps equal candidates out, so edges of zero length cannot make
        // points push each other forever. The point's older heap entry stays behind and is dropped
        // by run.
        if (s_.distance[point] > candidate) {
            s_.distance[point] = candidate;
            s_.source[point] = source;
            pushEntry(s_.heap, {candidate, point});
        }
    }

    double straight(int32_t a, int32_t b) const { return math::length(s_.positions[b] - s_.positions[a]); }

    // Candidate for y through the neighbour f of p.
    double throughNeighbour(int32_t p, int32_t f, int32_t y, double d, int32_t source,
                            double candidate) const {
        const double df = s_.distance[f];
        // Two distances can be unfolded to one virtual source only when both are known and come
        // from the same start, so a neighbour with another source is passed over.
        if (f == p || f == y || s_.source[f] != source || !(df < kGraphInfinity)) {
            return candidate;
        }
        return unfolded(s_.positions[p], s_.positions[f], s_.positions[y], d, df, candidate);
    }

    // Relaxes the other corners of the polygon from p, which sits at position k. Each gets the
    // straight line across the face, then a try through each of the two edges meeting at p; an
    // edge that ends in y itself is left out.
    void acrossFace(int32_t p, double d, int32_t source, int64_t first, int32_t n, int32_t k) {
        const int32_t next = (k + 1) % n;
        const int32_t previous = (k + n - 1) % n;
        const int32_t pn = s_.vertexPoint[first + next];
        const int32_t pr = s_.vertexPoint[first + previous];
        for (int32_t j = 0; j < n; ++j) {
            const int32_t y = s_.vertexPoint[first + j];
            // The second test covers a polygon that uses the point p more than once.
            if (j == k || y == p) {
                continue;
            }
            double candidate = d + straight(p, y);
            if (j != next) {
                candidate = throughNeighbour(p, pn, y, d, source, candidate);
            }
            if (j != previous) {
                candidate = throughNeighbour(p, pr, y, d, source, candidate);
            }
            relax(y, candidate, source);
        }
    }

    void alongSides(int32_t p, double d, int32_t source, int32_t entry) {
        for (const int32_t y : {s_.sides[2 * int64_t{entry}], s_.sides[2 * int64_t{entry} + 1]}) {
            if (y >= 0 && y != p) {
                relax(y, d + straight(p, y), source);
            }
        }
    }

    void run() {
        // The points settled, each with a search of its faces.
        StopCounter settled(stop_, kRecordsPerLook);
        while (!s_.heap.empty()) {
            const HeapEntry top = popEntry(s_.heap);
            const int32_t p = top.point;
            const double d = top.distance;
            // An outdated entry: a point pushed at 5 and later at 3 is settled by the 3, and the 5
            // is skipped when it comes up.
            if (d > s_.distance[p]) {
                continue;
            }
            settled.add(1);
            const int32_t source = s_.source[p];
            for (int32_t e = s_.incidenceStart[p]; e < s_.incidenceStart[p + 1]; ++e) {
                // Testing the first side is enough, since sideNeighbours sets both to kCrossed
                // together.
                if (s_.sides[2 * int64_t{e}] != kCrossed) {
                    alongSides(p, d, source, e);
                    continue;
                }
                const int32_t v = s_.incidence[e];
                const PrimitiveInfo info = d_.primitiveInfo(s_.vertexPrimitive[v]);
                acrossFace(p, d, source, info.start, info.vertexCount, static_cast<int32_t>(v - info.start));
            }
        }
    }

private:
    const Detail& d_;
    DistanceScratch& s_;
    const CookStop& stop_;
};

// The side neighbours of position k of a primitive, or kCrossed for a
// polygon that the surface step crosses.
void sideNeighbours(const DistanceScratch& s, const PrimitiveInfo& info, int32_t k, bool surface,
                    int32_t* out) {
    const int32_t n = info.vertexCount;
    // A closed primitive with two vertices does not wrap, as the two are already neighbours.
    const bool wraps = info.closed && n >= 3;
    if (surface && wraps) {
        out[0] = out[1] = kCrossed;
        return;
    }
    // At k = 0 of three vertices, a closed primitive has previous 2 and next 1; an open one has no
    // previous.
    const int32_t previous = k >= 1 ? k - 1 : (wraps ? n - 1 : -1);
    const int32_t next = k + 1 < n ? k + 1 : (wraps ? 0 : -1);
    out[0] = previous >= 0 ? s.vertexPoint[info.start + previous] : -1;
    out[1] = next >= 0 ? s.vertexPoint[info.start + next] : -1;
}

void buildIncidence(const Detail& d, DistanceScratch& s, bool surface, const CookStop& stop) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    // Vertices that no primitive uses keep -1, and both passes below leave them out.
    s.vertexPrimitive.assign(static_cast<size_t>(vertices), -1);
    // The loops look at the stop between stretches of their elements.
    const int64_t prims = d.primitiveCount();
    for (int64_t first = 0; first < prims; first += kStopStretch) {
        checkStretch(stop, first);
        for (int64_t prim = first; prim < std::min(prims, first + kStopStretch); ++prim) {
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                s.vertexPrimitive[v] = static_cast<int32_t>(prim);
            }
        }
    }
    s.incidenceStart.assign(static_cast<size_t>(points + 1), 0);
    for (int64_t v = 0; v < vertices; ++v) {
        if (s.vertexPrimitive[v] >= 0) {
            // Counting one place ahead lets the running sum turn counts into starts: counts of 2,
            // 1 and 3 become 0, 2, 3, 6. The entries of point p then lie from incidenceStart[p] up
            // to incidenceStart[p + 1].
            ++s.incidenceStart[s.vertexPoint[v] + 1];
        }
    }
    for (int64_t i = 0; i < points; ++i) {
        s.incidenceStart[i + 1] += s.incidenceStart[i];
    }
    const auto total = static_cast<size_t>(s.incidenceStart[points]);
    s.incidence.resize(total);
    s.sides.resize(2 * total);
    // source serves as the fill cursor until the search resets it.
    s.source.assign(s.incidenceStart.begin(), s.incidenceStart.end() - 1);
    int32_t lastPrim = -1;
    PrimitiveInfo info{0, 0, false};
    for (int64_t first = 0; first < vertices; first += kStopStretch) {
        checkStretch(stop, first);
        for (int64_t v = first; v < std::min(vertices, first + kStopStretch); ++v) {
            const int32_t prim = s.vertexPrimitive[v];
            if (prim < 0) {
                continue;
            }
            // Successive vertices of one primitive reuse its info instead of asking for it again.
            if (prim != lastPrim) {
                info = d.primitiveInfo(prim);
                lastPrim = prim;
            }
            // Takes the point's next free place and moves its cursor on. The same slot indexes
            // incidence and, doubled, the pair in sides.
            const int32_t slot = s.source[s.vertexPoint[v]]++;
            s.incidence[slot] = static_cast<int32_t>(v);
            sideNeighbours(s, info, static_cast<int32_t>(v - info.start), surface,
                           &s.sides[2 * int64_t{slot}]);
        }
    }
}

}  // namespace

void pushEntry(TrackedVector<HeapEntry>& heap, HeapEntry entry) {
    heap.push_back(entry);
    siftUp(heap, heap.size() - 1);
}

// Needs a heap that is not empty. The gap left by the top sinks to a leaf by pulling up the
// smaller child each time; the last entry then fills it and climbs to its place. From 1, 2, 3, 5,
// 4 the gap ends in the last slot, so dropping that slot is enough and 2, 4, 3, 5 remains.
HeapEntry popEntry(TrackedVector<HeapEntry>& heap) {
    const HeapEntry top = heap[0];
    const size_t n = heap.size();
    size_t hole = 0;
    for (size_t child = 1; child < n; child = 2 * hole + 1) {
        if (child + 1 < n && heap[child + 1].distance < heap[child].distance) {
            ++child;
        }
        heap[hole] = heap[child];
        hole = child;
    }
    if (hole != n - 1) {
        heap[hole] = heap[n - 1];
        siftUp(heap, hole);
    }
    heap.pop_back();
    return top;
}

void computeGraphDistances(const Detail& d, DistanceScratch& s, const ElementGroup& starts, bool hasStarts,
                           bool surface, const CookStop& stop) {
    const int64_t points = d.pointCount();
    buildIncidence(d, s, surface, stop);
    // Must follow buildIncidence, which used source as its cursor and left list positions in it.
    s.source.assign(static_cast<size_t>(points), -1);
    s.heap.clear();
    if (hasStarts) {
        for (int64_t first = 0; first < points; first += kStopStretch) {
            checkStretch(stop, first);
            for (int64_t i = first; i < std::min(points, first + kStopStretch); ++i) {
                if (starts.contains(i)) {
                    s.distance[i] = 0;
                    // Each start is its own source, which keeps waves from different starts apart
                    // in throughNeighbour.
                    s.source[i] = static_cast<int32_t>(i);
                    pushEntry(s.heap, {0.0, static_cast<int32_t>(i)});
                }
            }
        }
    }
    Search(d, s, stop).run();
    for (double& v : s.distance) {
        // The negated comparison also turns a NaN distance into -1, along with infinity. Without
        // starts the heap is empty, so every staged infinity ends here.
        if (!(v < kGraphInfinity)) {
            v = -1;
        }
    }
}

}  // namespace zv::geo::attributes
