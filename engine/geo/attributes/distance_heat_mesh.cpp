/*
 * Builds the triangle mesh on which heat is diffused and improves it without moving a point. Used
 * polygons are split into point triples, their points get dense local numbers, and each half-edge
 * slot receives a corner and the length of the side opposite it. Slots that share an edge are then
 * paired as twins, and edges are flipped from a stack until the Delaunay test holds or a flip
 * limit is reached. Positions are read only up to the lengths; the flips work on corners, lengths
 * and twins alone.
 */
#include "geo/attributes/distance_heat_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/stop_sort.h"

namespace zv::geo::attributes {

namespace {

using Vec = math::Vec3<double>;

constexpr const char* kNotAMesh = "Unsupported input type. Input must be a mesh.";

[[noreturn]] void notAMesh() {
    throw CookError{kNotAMesh};
}

// Appends to s.triangles without clearing it, and keeps the winding of the ring in each triangle.
// One instance serves all polygons, so list_ keeps its capacity and the ear work of many small
// polygons adds up towards a stop check.
class Triangulator {
public:
    Triangulator(DistanceScratch& s, const CookStop& stop) : s_(s), scanned_(stop, kStopStretch) {}

    // Appends the triangles of a closed polygon over the points `ring`.
    void add(const TrackedVector<int32_t>& ring) {
        const size_t m = ring.size();
        if (m >= 4 && !convex(ring)) {
            notAMesh();
        }
        if (m == 3) {
            emit(ring[0], ring[1], ring[2]);
        } else if (m == 4) {
            // Cuts along the shorter diagonal. A square ties and is cut from corner 0 to corner 2.
            if (distance(ring[1], ring[3]) >= distance(ring[0], ring[2])) {
                emit(ring[0], ring[1], ring[2]);
                emit(ring[0], ring[2], ring[3]);
            } else {
                emit(ring[0], ring[1], ring[3]);
                emit(ring[1], ring[2], ring[3]);
            }
        } else {
            clipEars(ring);
        }
    }

private:
    const Vec& at(int32_t point) const { return s_.positions[point]; }
    double distance(int32_t a, int32_t b) const { return math::length(at(a) - at(b)); }

    void emit(int32_t a, int32_t b, int32_t c) {
        s_.triangles.push_back(a);
        s_.triangles.push_back(b);
        s_.triangles.push_back(c);
    }

    bool convex(const TrackedVector<int32_t>& ring) const {
        const size_t m = ring.size();
        // Newell's sum over the sides, which also works for a ring that is not quite planar. Its
        // direction follows the winding, so the test below accepts either orientation. A unit
        // square in the xy plane gives a length of 2, twice its area.
        Vec normal{0, 0, 0};
        for (size_t i = 0; i < m; ++i) {
            const Vec& a = at(ring[i]);
            const Vec& b = at(ring[(i + 1) % m]);
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
        }
        const double normalLength = math::length(normal);
        for (size_t i = 0; i < m; ++i) {
            const Vec e1 = at(ring[i]) - at(ring[(i + m - 1) % m]);
            const Vec e2 = at(ring[(i + 1) % m]) - at(ring[i]);
            // A corner that turns against the normal is reflex. The tolerance grows with both
            // sides and the normal, so the answer does not depend on the polygon's size; straight
            // corners and repeated points give about 0 and pass.
            if (math::dot(math::cross(e1, e2), normal) <
                -1e-9 * math::length(e1) * math::length(e2) * normalLength) {
                return false;
            }
        }
        return true;
    }

    // Cuts off, while more than three remain, the position whose two list
    // neighbours lie closest together (the first on ties).
    void clipEars(const TrackedVector<int32_t>& ring) {
        list_.assign(ring.begin(), ring.end());
        // Each round removes one corner and emits one triangle, so five corners take two rounds
        // and end as three triangles.
        while (list_.size() > 3) {
            const size_t m = list_.size();
            size_t best = 0;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < m; ++i) {
                const double gap = distance(list_[(i + m - 1) % m], list_[(i + 1) % m]);
                if (gap < bestDistance) {
                    bestDistance = gap;
                    best = i;
                }
            }
            // Must come before the erase, which shifts the positions that best and its neighbours
            // refer to.
            emit(list_[(best + m - 1) % m], list_[best], list_[(best + 1) % m]);
            list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(best));
            scanned_.add(static_cast<int64_t>(m));
        }
        emit(list_[0], list_[1], list_[2]);
    }

    DistanceScratch& s_;
    TrackedVector<int32_t> list_;
    // The corners that the ear searches read.
    StopCounter scanned_;
};

void triangulateUsed(const Detail& d, DistanceScratch& s, const ElementGroup& domain, bool all,
                     const CookStop& stop) {
    const int64_t prims = d.primitiveCount();
    s.usedPrimitives.assign(static_cast<size_t>(prims), 0);
    s.triangles.clear();
    Triangulator triangulator(s, stop);
    StopCounter read(stop, kStopStretch);
    TrackedVector<int32_t> ring;
    for (int64_t prim = 0; prim < prims; ++prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        ring.clear();
        // One point in the domain is enough to take the whole primitive, so the mesh can reach
        // points outside the domain.
        bool used = all;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int32_t point = s.vertexPoint[info.start + k];
            ring.push_back(point);
            used = used || domain.contains(point);
        }
        // The extra 1 lets primitives without vertices count towards the next stop check too.
        read.add(int64_t{info.vertexCount} + 1);
        // Leaves before the type test, so an open curve or other kind outside the domain does not
        // fail the cook.
        if (!used) {
            continue;
        }
        s.usedPrimitives[prim] = 1;
        if ((d.hasCurveData() && d.primitiveKind(prim) != static_cast<int32_t>(PrimitiveType::Polygon)) ||
            !info.closed || info.vertexCount < 3) {
            notAMesh();
        }
        triangulator.add(ring);
        // Half-edges, and the two matrix entries of every edge, take 32-bit
        // indices.
        if (s.triangles.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
            throw CookError{"Too many elements."};
        }
    }
}

// Numbers points in the order they first appear in s.triangles, making pointLocal and localPoint
// inverse to each other. Triangles 7 2 9 and 7 9 4 number the points 7, 2, 9, 4 as 0 to 3; a point
// in no triangle keeps -1.
void numberVertices(int64_t points, DistanceScratch& s) {
    s.pointLocal.assign(static_cast<size_t>(points), -1);
    s.localPoint.clear();
    for (const int32_t point : s.triangles) {
        if (s.pointLocal[point] < 0) {
            s.pointLocal[point] = static_cast<int32_t>(s.localPoint.size());
            s.localPoint.push_back(point);
        }
    }
}

// Corner slot of half-edge h's triangle at offset k from h.
int32_t slotAfter(int32_t h, int32_t k) {
    // Stays within the triangle by wrapping: h = 7 and k = 2 give base 6 and slot 6 + (1 + 2) % 3
    // = 6.
    const int32_t base = h - h % 3;
    return base + (h - base + k) % 3;
}

// Returns the mean edge length.
double pairEdges(DistanceScratch& s, const CookStop& stop) {
    const auto halfEdges = static_cast<int32_t>(s.corners.size());
    const size_t n = s.localPoint.size();
    s.edgeKeys.resize(static_cast<size_t>(halfEdges));
    for (int32_t first = 0; first < halfEdges; first += kStopStretch) {
        checkStretch(stop, first);
        for (int32_t h = first; h < std::min<int64_t>(halfEdges, first + kStopStretch); ++h) {
            s.edgeKeys[h] = {edgeKey(static_cast<uint32_t>(s.corners[slotAfter(h, 1)]),
                                     static_cast<uint32_t>(s.corners[slotAfter(h, 2)])),
                             h};
        }
    }
    sortWithStop(
        s.edgeKeys.begin(), s.edgeKeys.end(),
        [](const EdgeSlot& a, const EdgeSlot& b) {
            // Ties go by half-edge index, so the result does not depend on how the sort orders
            // equal keys.
            return a.key != b.key ? a.key < b.key : a.halfEdge < b.halfEdge;
        },
        stop);
    s.twins.assign(static_cast<size_t>(halfEdges), -1);
    s.boundary.assign(n, 0);
    double sum = 0;
    int64_t runs = 0;
    StopCounter paired(stop, kStopStretch);
    for (size_t i = 0; i < s.edgeKeys.size();) {
        size_t end = i + 1;
        while (end < s.edgeKeys.size() && s.edgeKeys[end].key == s.edgeKeys[i].key) {
            ++end;
        }
        const int32_t h = s.edgeKeys[i].halfEdge;
        // A single half-edge is a boundary edge and marks both its ends. Edges shared by three or
        // more triangles get neither twins nor a mark, so they are never flipped.
        if (end - i == 1) {
            s.boundary[s.edgeKeys[i].key >> 32] = 1;
            s.boundary[s.edgeKeys[i].key & 0xffffffffu] = 1;
        } else if (end - i == 2) {
            const int32_t g = s.edgeKeys[i + 1].halfEdge;
            s.twins[h] = g;
            s.twins[g] = h;
        }
        // Counts each edge once, whatever the number of triangles on it. A unit square cut in two
        // has six half-edges but five edges, with mean (4 + 1.414) / 5, about 1.083.
        sum += s.lengths[h];
        ++runs;
        paired.add(static_cast<int64_t>(end - i));
        i = end;
    }
    return runs > 0 ? sum / static_cast<double>(runs) : 0.0;
}

// The height and foot of the apex of a triangle over a base of length e,
// with sides l0 from the base's start and l1 from its end.
void layApex(double e, double l0, double l1, double& x, double& y) {
    // Law of cosines: base 5 with l0 = 3 and l1 = 4 gives x = 1.8 and y = 2.4. If rounding keeps
    // the sides from closing, the apex is put on the base line.
    x = (e * e + l0 * l0 - l1 * l1) / (2 * e);
    const double radicand = l0 * l0 - x * x;
    y = radicand > 0 ? std::sqrt(radicand) : 0.0;
}

// Flips edge h when the triangles on its two sides are not Delaunay;
// returns whether it did.
bool flipIfNeeded(DistanceScratch& s, int32_t h) {
    const int32_t d = s.twins[h];
    if (d < 0) {
        return false;
    }
    const auto& len = s.lengths;
    const double cotH = cotangentOpposite(len[h], len[slotAfter(h, 1)], len[slotAfter(h, 2)]);
    const double cotD = cotangentOpposite(len[d], len[slotAfter(d, 1)], len[slotAfter(d, 2)]);
    // The sum is negative exactly when the two angles facing the edge add up to more than 180
    // degrees. The diagonal of a square gives 0; the tolerance keeps such ties from flipping back
    // and forth.
    if (cotH + cotD >= -1e-9) {
        return false;
    }
    const int32_t f = h - h % 3;
    const int32_t g = d - d % 3;
    const int32_t a = s.corners[h];
    const int32_t hu = slotAfter(h, 1);
    const int32_t hv = slotAfter(h, 2);
    const int32_t u = s.corners[hu];
    const int32_t v = s.corners[hv];
    const int32_t b = s.corners[d];
    // With one triangle on both sides, or the same apex twice, the new diagonal would join a
    // vertex to itself.
    if (f == g || a == b) {
        return false;
    }
    // Looks the ends up by vertex instead of by offset, since neighbouring polygons may be wound
    // in opposite directions.
    int32_t bu = -1, bv = -1;
    for (const int32_t slot : {slotAfter(d, 1), slotAfter(d, 2)}) {
        if (s.corners[slot] == u) {
            bu = slot;
        } else if (s.corners[slot] == v) {
            bv = slot;
        }
    }
    // An edge whose two ends are the same vertex also stops here, because both slots match u and
    // bv stays -1.
    if (bu < 0 || bv < 0) {
        return false;
    }
    // A side is the half-edge opposite the corner not on it.
    const double lau = len[hv], lav = len[hu];
    const double lbu = len[bv], lbv = len[bu];
    const double e = len[h];
    double xa = 0, ya = 0, xb = 0, yb = 0;
    layApex(e, lau, lav, xa, ya);
    layApex(e, lbu, lbv, xb, yb);
    // The apexes lie on opposite sides of the shared edge, so their heights add. For e = 8 and
    // four outer sides of 5, both apexes have foot 4 and height 3, and the edge of 8 is replaced
    // by one of 6.
    const double diagonal = std::hypot(xa - xb, ya + yb);

    // The outer twins, like the lengths above, must be copied first: the writes below reuse the
    // same six slots.
    const int32_t twinBU = s.twins[bv];  // B's side b-u
    const int32_t twinBV = s.twins[bu];  // B's side b-v
    const int32_t twinAU = s.twins[hv];  // A's side a-u
    const int32_t twinVA = s.twins[hu];  // A's side v-a
    // The new triangles are a, u, b and b, v, a. Each length stands at the corner opposite its
    // side, which puts the diagonal at f + 1 and g + 1.
    s.corners[f] = a;
    s.corners[f + 1] = u;
    s.corners[f + 2] = b;
    s.lengths[f] = lbu;
    s.lengths[f + 1] = diagonal;
    s.lengths[f + 2] = lau;
    s.corners[g] = b;
    s.corners[g + 1] = v;
    s.corners[g + 2] = a;
    s.lengths[g] = lav;
    s.lengths[g + 1] = diagonal;
    s.lengths[g + 2] = lbv;
    // Sets both directions, so the neighbour across an outer side follows it to its new slot. A
    // boundary side has no partner to update.
    const auto link = [&s](int32_t slot, int32_t twin) {
        s.twins[slot] = twin;
        if (twin >= 0) {
            s.twins[twin] = slot;
        }
    };
    link(f, twinBU);
    link(f + 1, g + 1);
    link(f + 2, twinAU);
    link(g, twinVA);
    link(g + 2, twinBV);
    // The angles facing the four outer sides have changed, so these need another test; the new
    // diagonal does not.
    for (const int32_t slot : {f, f + 2, g, g + 2}) {
        if (s.twins[slot] >= 0) {
            s.flipStack.push_back(slot);
        }
    }
    return true;
}

void flipToDelaunay(DistanceScratch& s, const CookStop& stop) {
    const auto halfEdges = static_cast<int32_t>(s.corners.size());
    // Bounds the work when rounding would keep edges flipping; 10 triangles allow 704 flips. Each
    // flip leaves corners, lengths and twins consistent, so stopping early only leaves some edges
    // not Delaunay.
    const int64_t maxFlips = 64 * static_cast<int64_t>(halfEdges / 3) + 64;
    s.flipStack.clear();
    for (int32_t h = 0; h < halfEdges; ++h) {
        // Takes each paired edge once, from its lower half-edge; a twin of -1 fails the test.
        if (s.twins[h] > h) {
            s.flipStack.push_back(h);
        }
    }
    stop.check();
    int64_t flips = 0;
    StopCounter tested(stop, kStopStretch);
    while (!s.flipStack.empty() && flips < maxFlips) {
        tested.add(1);
        // A later flip may have put another edge into this slot. That does no harm, as
        // flipIfNeeded tests whatever the slot holds now.
        const int32_t h = s.flipStack.back();
        s.flipStack.pop_back();
        if (flipIfNeeded(s, h)) {
            ++flips;
        }
    }
}

}  // namespace

// Law of cosines divided by four times the area from Heron's formula. Sides 3, 4, 5 with a = 3
// give (16 + 25 - 9) / 24 = 4/3, and with a = 5 the right angle gives 0.
double cotangentOpposite(double a, double b, double c) {
    const double half = (a + b + c) / 2;
    const double heron = half * (half - a) * (half - b) * (half - c);
    return heron > 0 ? (b * b + c * c - a * a) / (4 * std::sqrt(heron)) : 0.0;
}

// Each step needs the one before: numbering reads the triangles, pairing reads corners and
// lengths, flipping reads twins. Afterwards s.triangles still holds the triangulation from before
// the flips, while corners and lengths describe the flipped mesh, so the two must not be mixed.
double buildIntrinsicMesh(const Detail& d, DistanceScratch& s, const ElementGroup& domain, bool all,
                          const CookStop& stop) {
    triangulateUsed(d, s, domain, all, stop);
    numberVertices(d.pointCount(), s);
    stop.check();
    const size_t halfEdges = s.triangles.size();
    s.corners.resize(halfEdges);
    s.lengths.resize(halfEdges);
    for (size_t t = 0; t < halfEdges; t += 3) {
        checkStretch(stop, static_cast<int64_t>(t / 3));
        for (size_t k = 0; k < 3; ++k) {
            s.corners[t + k] = s.pointLocal[s.triangles[t + k]];
            const Vec& from = s.positions[s.triangles[t + (k + 1) % 3]];
            const Vec& to = s.positions[s.triangles[t + (k + 2) % 3]];
            s.lengths[t + k] = math::length(to - from);
        }
    }
    const double meanLength = pairEdges(s, stop);
    flipToDelaunay(s, stop);
    return meanLength;
}

}  // namespace zv::geo::attributes
