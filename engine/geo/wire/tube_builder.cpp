/*
 * Turns each chain of a batch into rings of points and the polygons that join them, in two passes.
 * countChain first totals what every chain will add so that buildTubes can reserve the lists, then
 * TubeRun::chain walks the chain and appends. During the walk each new ring is bridged to the ring
 * before it, held as an index in batch.rings, and the frame is turned from one edge direction to
 * the next. Both passes follow the same branches and must be changed together.
 */
#include "geo/wire/tube_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/math/orient.h"
#include "geo/wire/bend_rings.h"
#include "geo/wire/ring_bridging.h"

namespace zv::geo::wire {

namespace {

using Vec = math::Vec3<double>;

// Callers pass the two ends of a graph edge, and EdgeInserter drops edges of zero length, so the
// difference has a direction to normalise.
Vec unit(const Vec& from, const Vec& to) {
    return math::normalized(to - from);
}

Vec upAt(const Attribute& up, int64_t p) {
    return {up.getAsDouble(p, 0), up.getAsDouble(p, 1), up.getAsDouble(p, 2)};
}

// Blends the attributes of a and b for a ring at fraction f: f = 0.25 gives weights 0.75 and 0.25.
// copySlot names the nearer end for values that are copied, with b taking the tie at 0.5.
ElementSource segmentSource(int32_t a, int32_t b, double f) {
    ElementSource s;
    const auto wf = static_cast<float>(f);
    s.indices[0] = a;
    s.indices[1] = b;
    s.indices[2] = s.indices[3] = -1;
    s.weights[0] = 1.0f - wf;
    s.weights[1] = wf;
    s.count = 2;
    s.copySlot = f >= 0.5 ? 1 : 0;
    return s;
}

// Overflow gives the largest int64_t, which is right only for non-negative operands, as edgeBudget
// passes them.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

int64_t saturatingMul(int64_t a, int64_t b) {
    int64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

// The state of one run over a batch.
class TubeRun {
public:
    TubeRun(const WireInput& input, const PolyWireScratch& s, WireBatch& batch)
        : input_(input),
          s_(s),
          w_(input.settings),
          batch_(batch),
          texture_{w_.uOffset, w_.uStart, w_.uEnd},
          stop_(w_.stop, kStopStretch) {}

    void chain(int32_t k);

private:
    Vec P(int32_t p) const { return input_.position(p); }
    uint8_t kind(int32_t p) const { return s_.pointKind[static_cast<std::size_t>(p)]; }
    double radius(int32_t p) const { return s_.pointRadius[static_cast<std::size_t>(p)]; }
    int32_t divisions(int32_t p) const { return s_.pointDivisions[static_cast<std::size_t>(p)]; }
    double offset(int32_t p) const { return s_.jointOffset[static_cast<std::size_t>(p)]; }
    bool upAttribute() const { return w_.upMode == kUpAttribute && w_.up; }

    // Up modes decide only where the frame starts; asking for the attribute when there is none
    // falls through to the axis frame.
    RingFrame initialFrame(const Vec& t, int32_t c0) const {
        if (w_.upMode == kUpVector) {
            return upFrame(w_.upVector, t);
        }
        if (upAttribute()) {
            return upFrame(upAt(*w_.up, c0), t);
        }
        return axisFrame(t);
    }

    // The start cap follows the ring order and the end cap runs against it (3, 2, 1, 0 for four
    // points), so the two face opposite ways along the tube. polyStart gets its entry last because
    // it records the size of polyVertices after the polygon.
    void cap(int32_t ring, bool reversed) {
        const TubeRing r = batch_.rings[static_cast<std::size_t>(ring)];
        for (int32_t l = 0; l < r.size; ++l) {
            const int32_t q = reversed ? r.size - 1 - l : l;
            batch_.polyVertices.push_back(static_cast<int32_t>(r.firstPoint + q));
            batch_.vertexUV.push_back({0.0f, 0.0f});
        }
        batch_.polyStart.push_back(static_cast<int32_t>(batch_.polyVertices.size()));
    }

    void jointRing(int32_t point, int32_t ring) {
        const TubeRing r = batch_.rings[static_cast<std::size_t>(ring)];
        batch_.jointRings.push_back({point, static_cast<int32_t>(r.firstPoint), r.size});
    }

    // The v of fraction f of the edge from a to b.
    float textureV(int32_t a, int32_t b, double f, bool along) const {
        // Texture values belong to the points, so the direction of the walk does not matter here.
        if (w_.vTexture) {
            return static_cast<float>((1 - f) * w_.vTexture->getAsDouble(a, 0) +
                                      f * w_.vTexture->getAsDouble(b, 0));
        }
        // Walked against its polygon, an edge counts v from the far end: with a range of 0 to 1, f
        // = 0.25 gives 0.25 along and 0.75 against.
        const double g = along ? f : 1 - f;
        return static_cast<float>(w_.vStart + g * (w_.vEnd - w_.vStart));
    }

    int32_t closingOffset(int32_t last, int32_t first) const;

    const WireInput& input_;
    const PolyWireScratch& s_;
    // Declared before texture_ and stop_, whose initialisers read it.
    const WireSettings& w_;
    WireBatch& batch_;
    BridgeTexture texture_;
    StopCounter stop_;
};

// A frame carried around a loop can come back turned about the tube, so point i of the last ring
// need not face point i of the first. This tries every shift and keeps the one with the smallest
// sum of squared distances, in size squared steps. Rings of different sizes get 0, since a shift
// has no meaning for them.
int32_t TubeRun::closingOffset(int32_t last, int32_t first) const {
    const TubeRing r = batch_.rings[static_cast<std::size_t>(last)];
    const TubeRing f = batch_.rings[static_cast<std::size_t>(first)];
    if (r.size != f.size) {
        return 0;
    }
    const int32_t n = r.size;
    int32_t best = 0;
    double bestSum = std::numeric_limits<double>::infinity();
    for (int32_t o = 0; o < n; ++o) {
        double sum = 0;
        for (int32_t q = 0; q < n; ++q) {
            const Vec d = batch_.points[static_cast<std::size_t>(r.firstPoint + q)] -
                          batch_.points[static_cast<std::size_t>(f.firstPoint + (q + o) % n)];
            sum += math::dot(d, d);
        }
        // The strict comparison keeps the smallest shift on a tie.
        if (sum < bestSum) {
            bestSum = sum;
            best = o;
        }
    }
    return best;
}

void TubeRun::chain(int32_t k) {
    const int32_t* c = s_.chainPoints.data() + s_.chainStart[k];
    // A chain has one edge fewer than points, so the k chains before this one put its edges k
    // places earlier than its points.
    const int32_t* edges = s_.chainEdges.data() + (s_.chainStart[k] - k);
    const int32_t m = s_.chainStart[k + 1] - s_.chainStart[k] - 1;
    if (m < 1) {
        return;
    }
    const bool closed = m >= 2 && c[m] == c[0];
    const Vec t0 = unit(P(c[0]), P(c[1]));
    RingFrame frame = initialFrame(t0, c[0]);

    int32_t first = 0;
    if (closed) {
        // The first ring of a loop is a bend between the last edge and the first. buildBendRing
        // takes the frame of the incoming direction, as in the loop below, so the starting frame
        // is turned back from t0 to it.
        const Vec in = unit(P(c[m - 1]), P(c[0]));
        const Vec v1 = math::rotateMinimal(frame.v1, t0, in);
        const Vec v2 = math::rotateMinimal(frame.v2, t0, in);
        first = buildBendRing(batch_, input_, s_, c[0], in, t0, v1, v2);
    } else {
        // At a smooth joint the tube starts jointOffset away from the point, which leaves room for
        // the joint's own surface.
        const Vec centre = kind(c[0]) == kSmoothJoint ? P(c[0]) + offset(c[0]) * t0 : P(c[0]);
        first =
            appendRing(batch_, centre, radius(c[0]), divisions(c[0]), frame.v1, frame.v2, singleSource(c[0]));
        if (kind(c[0]) == kWireEnd) {
            cap(first, false);
        }
        if (kind(c[0]) == kSmoothJoint) {
            jointRing(c[0], first);
        }
    }

    int32_t current = first;
    Vec previous = t0;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t a = c[i];
        const int32_t b = c[i + 1];
        const Vec t = unit(P(a), P(b));
        // The starting frame already belongs to the first edge, so turning begins with the second.
        if (i > 0) {
            frame.v1 = math::rotateMinimal(frame.v1, previous, t);
            frame.v2 = math::rotateMinimal(frame.v2, previous, t);
        }
        previous = t;
        const WireEdge& edge = s_.edges[static_cast<std::size_t>(edges[i])];
        // True when the walk follows the edge as its polygon does; otherwise both u and v are
        // turned around below.
        const bool along = a == edge.dir;
        const Vec S = kind(a) == kSmoothJoint ? P(a) + offset(a) * t : P(a);
        const Vec E = kind(b) == kSmoothJoint ? P(b) - offset(b) * t : P(b);
        const double ra = radius(a);
        const double rb = radius(b);
        const int32_t n = std::max(divisions(a), divisions(b));
        const int32_t segments = edgeSegments(input_, edge);
        const double sp = std::max(segments, 1);
        // Ring points made along this edge.
        stop_.add(int64_t{n} * std::max(segments, 1));

        // Inner rings only: four segments make rings at 0.25, 0.5 and 0.75, while one segment,
        // zero or a negative count makes none. Position and radius are blended between the trimmed
        // ends S and E.
        for (int32_t j = 1; j < segments; ++j) {
            const double f = j / sp;
            const RingFrame at =
                upAttribute() ? upFrame((1 - f) * upAt(*w_.up, a) + f * upAt(*w_.up, b), t) : frame;
            const int32_t ring = appendRing(batch_, S + f * (E - S), ra * (1 - f) + rb * f, n, at.v1, at.v2,
                                            segmentSource(a, b, f));
            bridgeRings(batch_, current, ring, 0, !along, textureV(a, b, (j - 1) / sp, along),
                        textureV(a, b, f, along), texture_);
            current = ring;
        }

        // The last stretch runs from the last inner ring, or from the start when there is none:
        // with four segments from 0.75 to 1.
        const float vLast = textureV(a, b, (sp - 1) / sp, along);
        const float vEnd = textureV(a, b, 1, along);
        if (closed && i == m - 1) {
            // The loop ends on its first ring, so no new ring is made and only here is a shift
            // needed.
            bridgeRings(batch_, current, first, closingOffset(current, first), !along, vLast, vEnd, texture_);
        } else if (i == m - 1 || kind(b) != kPassThrough) {
            const RingFrame at = upAttribute() ? upFrame(upAt(*w_.up, b), t) : frame;
            const int32_t ring = appendRing(batch_, E, rb, divisions(b), at.v1, at.v2, singleSource(b));
            if (kind(b) == kSmoothJoint) {
                jointRing(b, ring);
            }
            if (kind(b) == kWireEnd) {
                cap(ring, true);
            }
            bridgeRings(batch_, current, ring, 0, !along, vLast, vEnd, texture_);
            current = ring;
        } else {
            // Reached only when i < m - 1, so c[i + 2] exists. The ring uses the frame of the
            // incoming edge, which the next pass then turns to the outgoing one.
            const Vec next = unit(P(b), P(c[i + 2]));
            const int32_t ring = buildBendRing(batch_, input_, s_, b, t, next, frame.v1, frame.v2);
            bridgeRings(batch_, current, ring, 0, !along, vLast, vEnd, texture_);
            current = ring;
        }
    }
}

// What the chains of a run add, counted exactly beforehand so that the
// lists are reserved once.
struct TubeCounts {
    int64_t points = 0;
    int64_t polygons = 0;
    int64_t vertices = 0;
    int64_t rings = 0;

    void ring(int64_t size) {
        points += size;
        ++rings;
    }
    void cap(int64_t size) {
        ++polygons;
        vertices += size;
    }
    void bridge(int64_t from, int64_t to) {
        // Rings of 4 and 4 points give 4 quads with 16 vertices; rings of 4 and 6 give 10
        // triangles with 30 vertices.
        polygons += from == to ? from : from + to;
        vertices += from == to ? 4 * from : 3 * (from + to);
    }
};

// The rings, caps and bridges that TubeRun::chain makes for chain k.
void countChain(const WireInput& input, const PolyWireScratch& s, int32_t k, TubeCounts& counts) {
    const int32_t* c = s.chainPoints.data() + s.chainStart[k];
    const int32_t* edges = s.chainEdges.data() + (s.chainStart[k] - k);
    const int32_t m = s.chainStart[k + 1] - s.chainStart[k] - 1;
    if (m < 1) {
        return;
    }
    auto kind = [&](int32_t p) {
        return s.pointKind[static_cast<std::size_t>(p)];
    };
    auto divisions = [&](int32_t p) {
        return int64_t{s.pointDivisions[static_cast<std::size_t>(p)]};
    };
    const bool closed = m >= 2 && c[m] == c[0];
    const int64_t first = divisions(c[0]);
    counts.ring(first);
    if (!closed && kind(c[0]) == kWireEnd) {
        counts.cap(first);
    }
    int64_t current = first;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t b = c[i + 1];
        // Inner rings take the larger division count of the two ends, so a change of size happens
        // at an end of the edge and not inside it.
        const int64_t n = std::max(divisions(c[i]), divisions(b));
        const int32_t segments = edgeSegments(input, s.edges[static_cast<std::size_t>(edges[i])]);
        for (int32_t j = 1; j < segments; ++j) {
            counts.ring(n);
            counts.bridge(current, n);
            current = n;
        }
        if (closed && i == m - 1) {
            counts.bridge(current, first);
            continue;
        }
        const bool end = i == m - 1 || kind(b) != kPassThrough;
        // A bend ring and an end ring both have the divisions of their point, so one count serves
        // both branches of TubeRun::chain.
        counts.ring(divisions(b));
        if (end && kind(b) == kWireEnd) {
            counts.cap(divisions(b));
        }
        counts.bridge(current, divisions(b));
        current = divisions(b);
    }
}

}  // namespace

// Crossing with the axis least aligned with t keeps the product well away from zero. Ties prefer
// y, then x: t = (0, 0, 1) picks y and gives v1 = (1, 0, 0) and v2 = (0, -1, 0).
RingFrame axisFrame(const Vec& t) {
    const double ax = std::fabs(t.x);
    const double ay = std::fabs(t.y);
    const double az = std::fabs(t.z);
    Vec e{0, 0, 1};
    if (ay <= ax && ay <= az) {
        e = {0, 1, 0};
    } else if (ax <= az) {
        e = {1, 0, 0};
    }
    const Vec v1 = math::normalized(math::cross(e, t));
    return {v1, math::cross(v1, t)};
}

RingFrame upFrame(const Vec& up, const Vec& t) {
    const Vec p = up - math::dot(up, t) * t;
    const double l = math::length(p);
    // The length left after removing the part along t also depends on the length of up, so a zero
    // up takes the axis frame too. v1 = t x v2 keeps the same handedness as axisFrame.
    if (l > 1e-9) {
        const Vec v2 = -p / l;
        return {math::cross(t, v2), v2};
    }
    return axisFrame(t);
}

// The larger value does not depend on the direction of the walk. The result can be below 1, so
// callers clamp it or loop from 1.
int32_t edgeSegments(const WireInput& input, const WireEdge& edge) {
    const Attribute* segments = input.settings.segments;
    if (!segments) {
        return input.settings.segmentCount;
    }
    return std::max(roundToCount(segments->getAsDouble(edge.lo, 0)),
                    roundToCount(segments->getAsDouble(edge.hi, 0)));
}

// Allows for a ring at both ends, triangles in every stretch and two caps. Divisions 3 and 6 with
// 2 segments give at most 18 points and 26 polygons, where the walk itself makes rings of 3, 6 and
// 6 and, with both caps, 17 polygons.
EdgeBudget edgeBudget(const WireInput& input, const PolyWireScratch& s, const WireEdge& edge) {
    const int64_t n = std::max(s.pointDivisions[static_cast<std::size_t>(edge.lo)],
                               s.pointDivisions[static_cast<std::size_t>(edge.hi)]);
    const int64_t segments = std::max(edgeSegments(input, edge), 1);
    return {saturatingMul(n, segments + 1), saturatingAdd(saturatingMul(2 * segments, n), 2)};
}

void buildTubes(const WireInput& input, const PolyWireScratch& s, WireBatch& batch) {
    TubeCounts counts;
    for (int32_t k = batch.firstChain; k < batch.endChain; ++k) {
        countChain(input, s, k, counts);
    }
    batch.points.reserve(static_cast<std::size_t>(counts.points));
    batch.pointSources.reserve(static_cast<std::size_t>(counts.points));
    // One more than the polygons, for the leading 0.
    batch.polyStart.reserve(static_cast<std::size_t>(counts.polygons + 1));
    batch.polyVertices.reserve(static_cast<std::size_t>(counts.vertices));
    batch.vertexUV.reserve(static_cast<std::size_t>(counts.vertices));
    batch.rings.reserve(static_cast<std::size_t>(counts.rings));

    TubeRun run(input, s, batch);
    for (int32_t k = batch.firstChain; k < batch.endChain; ++k) {
        run.chain(k);
    }
    // Swapping with an empty vector gives the memory back, which clear would keep. Later work has
    // what it needs in jointRings, which store point ranges and not ring indices.
    TrackedVector<TubeRing>().swap(batch.rings);
}

}  // namespace zv::geo::wire
