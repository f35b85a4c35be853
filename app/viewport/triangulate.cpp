/*
 * Turns a 3D polygon into index triples. Simple cases leave early as a fan around the first
 * vertex. The rest are projected along the main axis of their normal, split into rings where the
 * boundary runs out and back along one segment, and given to the ear clipper with the largest ring
 * as the outer one. Plane points, edge labels, rings and resulting corners all travel in one
 * scratch object, so each step relies on the one before it.
 */
#include "viewport/triangulate.h"

#include <algorithm>
#include <cmath>

#include "viewport/ear_clipping.h"

namespace zorvan3DView {

using triangulation::TriangulationScratch;

namespace {

// Five vertices give (0,1,2), (0,2,3) and (0,3,4), each plus base, which keeps the polygon's own
// winding.
void appendFan(int count, unsigned base, std::vector<unsigned>& out) {
    for (int i = 2; i < count; ++i) {
        out.push_back(base);
        out.push_back(base + static_cast<unsigned>(i - 1));
        out.push_back(base + static_cast<unsigned>(i));
    }
}

struct Projection {
    int t = 0;
    int u = 1;
    double sign = 1.0;
    bool degenerate = false;
};

// Sums Newell's normal over all edges, so collinear corners or a slight bend do no harm, and drops
// the axis where it is largest. A counter-clockwise unit square in xy gives (0, 0, 2): t is x, u
// is y and sign is +1.
Projection project(const float* points, int stride, int count) {
    double n[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        const float* a = points + static_cast<long>(i) * stride;
        const float* b = points + static_cast<long>((i + 1) % count) * stride;
        const double xi = a[0], yi = a[1], zi = a[2];
        const double xj = b[0], yj = b[1], zj = b[2];
        n[0] += (yi - yj) * (zi + zj);
        n[1] += (zi - zj) * (xi + xj);
        n[2] += (xi - xj) * (yi + yj);
    }
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int dominant = 2;
    if (ax >= ay && ax >= az) {
        dominant = 0;
    } else if (ay >= az) {
        dominant = 1;
    }
    Projection p;
    // If the largest component is zero, all three are, and there is no plane to project to.
    p.degenerate = n[dominant] == 0.0;
    p.sign = n[dominant] >= 0.0 ? 1.0 : -1.0;
    // Taking the axes in cyclic order keeps the handedness: dropping y gives (z, x), not (x, z),
    // so sign alone tells the winding in the plane.
    p.t = (dominant + 1) % 3;
    p.u = (dominant + 2) % 3;
    return p;
}

bool isConvex(const float* points, int stride, int count, const Projection& p) {
    auto at = [&](int k, int axis) {
        return static_cast<double>(points[static_cast<long>(((k % count) + count) % count) * stride + axis]);
    };
    for (int k = 0; k < count; ++k) {
        // Cross product of the edge into corner k with the line from its previous to its next
        // corner, positive for a turn along the polygon's winding.
        const double value = ((at(k + 1, p.u) - at(k - 1, p.u)) * (at(k, p.t) - at(k - 1, p.t)) -
                              (at(k + 1, p.t) - at(k - 1, p.t)) * (at(k, p.u) - at(k - 1, p.u))) *
                             p.sign;
        // Collinear corners give 0 and pass; the negated test also rejects NaN.
        if (!(value >= 0.0)) {
            return false;
        }
    }
    return true;
}

bool lessPoint(const double* pts, int a, int b) {
    if (pts[2 * a] != pts[2 * b]) {
        return pts[2 * a] < pts[2 * b];
    }
    return pts[2 * a + 1] < pts[2 * b + 1];
}

bool samePoint(const double* pts, int a, int b) {
    return pts[2 * a] == pts[2 * b] && pts[2 * a + 1] == pts[2 * b + 1];
}

bool hasRepeatedPoint(const double* pts, int count) {
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (samePoint(pts, i, j)) {
                return true;
            }
        }
    }
    return false;
}

// Labels the pairs of edges that walk one segment once in each direction: 1 on the
// edge with the smaller number, 2 on the other. Returns whether any pair was found.
bool labelBridges(TriangulationScratch& s, int count) {
    const double* pts = s.planePoints.data();
    auto low = [&](int e) {
        const int f = (e + 1) % count;
        return lessPoint(pts, f, e) ? f : e;
    };
    auto high = [&](int e) {
        const int f = (e + 1) % count;
        return lessPoint(pts, f, e) ? e : f;
    };
    s.edgeOrder.resize(count);
    for (int e = 0; e < count; ++e) {
        s.edgeOrder[e] = e;
    }
    // Sorts by end points regardless of direction, so edges over the same segment become
    // neighbours. The edge number breaks ties and keeps the order fixed.
    std::sort(s.edgeOrder.begin(), s.edgeOrder.end(), [&](int a, int b) {
        const int la = low(a), lb = low(b);
        if (!samePoint(pts, la, lb)) {
            return lessPoint(pts, la, lb);
        }
        const int ha = high(a), hb = high(b);
        if (!samePoint(pts, ha, hb)) {
            return lessPoint(pts, ha, hb);
        }
        return a < b;
    });
    bool found = false;
    for (int start = 0; start < count;) {
        const int first = s.edgeOrder[start];
        int end = start + 1;
        while (end < count && samePoint(pts, low(s.edgeOrder[end]), low(first)) &&
               samePoint(pts, high(s.edgeOrder[end]), high(first))) {
            ++end;
        }
        for (int i = start; i + 1 < end; i += 2) {
            const int d = s.edgeOrder[i];
            const int e = s.edgeOrder[i + 1];
            // Only opposite directions form a bridge; two edges walking a segment the same way
            // stay unlabelled.
            if (samePoint(pts, d, (e + 1) % count) && samePoint(pts, (d + 1) % count, e)) {
                s.edgeLabels[std::min(d, e)] = 1;
                s.edgeLabels[std::max(d, e)] = 2;
                found = true;
            }
        }
        start = end;
    }
    return found;
}

// Reuses ring vectors left from earlier polygons, so the count, not the size of s.rings, tells
// which are valid. The reference must not be kept across another call, which may move the rings.
std::vector<int>& newRing(TriangulationScratch& s, int& ringCount) {
    if (static_cast<int>(s.rings.size()) <= ringCount) {
        s.rings.emplace_back();
    }
    std::vector<int>& ring = s.rings[ringCount];
    ring.clear();
    ++ringCount;
    return ring;
}

// Splits the boundary into rings at the labelled bridges; returns the ring count.
int buildRings(TriangulationScratch& s, int count, bool bridges) {
    int ringCount = 0;
    std::vector<int>& first = newRing(s, ringCount);
    if (!bridges) {
        for (int l = 0; l < count; ++l) {
            first.push_back(l);
        }
        return ringCount;
    }
    first.push_back(0);
    s.ringStack.assign(1, 0);
    // Take eight vertices where edge 1 goes out to a hole and edge 5 comes back, so that 5 repeats
    // 2 and 6 repeats 1. The rings become 0, 1, 7 and 2, 3, 4. The stack holds the rings still
    // open, the current one last.
    for (int l = 1; l < count; ++l) {
        const unsigned char m = s.edgeLabels[l - 1];
        if (m == 2) {
            if (s.ringStack.size() > 1) {
                s.ringStack.pop_back();
            }
            // This vertex ends the way back and repeats the one where the bridge began.
            continue;
        }
        if (m == 1) {
            const int number = ringCount;
            newRing(s, ringCount);
            s.ringStack.push_back(number);
        }
        // A vertex that starts the way back repeats the first one of its ring, so it is left out.
        if (s.edgeLabels[l] != 2) {
            s.rings[s.ringStack.back()].push_back(l);
        }
    }
    return ringCount;
}

// Twice the enclosed area without its sign, since holes may wind either way and only the
// comparison matters.
double ringArea(const TriangulationScratch& s, const std::vector<int>& ring) {
    double sum = 0.0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i];
        const int b = ring[(i + 1) % n];
        sum +=
            s.planePoints[2 * a] * s.planePoints[2 * b + 1] - s.planePoints[2 * b] * s.planePoints[2 * a + 1];
    }
    return std::fabs(sum);
}

void appendTriangles(const TriangulationScratch& s, double sign, unsigned base, std::vector<unsigned>& out) {
    const std::vector<int>& corners = s.triangleCorners;
    if (corners.size() < 3) {
        return;
    }
    const double* pts = s.planePoints.data();
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const int a = corners[i], b = corners[i + 1], c = corners[i + 2];
        const double cross = (pts[2 * b] - pts[2 * a]) * (pts[2 * c + 1] - pts[2 * a + 1]) -
                             (pts[2 * b + 1] - pts[2 * a + 1]) * (pts[2 * c] - pts[2 * a]);
        out.push_back(base + static_cast<unsigned>(a));
        // Swaps two corners when the triangle winds against the polygon, whichever way the clipper
        // listed it.
        if (cross * sign < 0) {
            out.push_back(base + static_cast<unsigned>(c));
            out.push_back(base + static_cast<unsigned>(b));
        } else {
            out.push_back(base + static_cast<unsigned>(b));
            out.push_back(base + static_cast<unsigned>(c));
        }
    }
}

}  // namespace

void triangulatePolygon(const float* points, int stride, int count, unsigned base,
                        std::vector<unsigned>& out) {
    if (count < 3) {
        return;
    }
    if (count == 3) {
        appendFan(count, base, out);
        return;
    }
    const Projection projection = project(points, stride, count);
    if (projection.degenerate || isConvex(points, stride, count, projection)) {
        appendFan(count, base, out);
        return;
    }

    // Kept per thread, so repeated calls reuse the memory without locking.
    thread_local TriangulationScratch scratch;
    scratch.planePoints.resize(2 * static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float* p = points + static_cast<long>(k) * stride;
        scratch.planePoints[2 * k] = p[projection.t];
        scratch.planePoints[2 * k + 1] = p[projection.u];
    }
    // Labels of the previous polygon must go, as labelBridges writes only the edges it pairs.
    scratch.edgeLabels.assign(count, 0);

    bool bridges = false;
    // A bridge needs repeated points. Up to 64 vertices the pairwise check costs at most 2016
    // comparisons; larger polygons go straight to the sort.
    if (count > 64 || hasRepeatedPoint(scratch.planePoints.data(), count)) {
        bridges = labelBridges(scratch, count);
    }
    const int ringCount = buildRings(scratch, count, bridges);

    // The walk may start on a hole, so the outer ring is found by area, not by position.
    int outer = 0;
    double best = -1.0;
    for (int r = 0; r < ringCount; ++r) {
        const double a = ringArea(scratch, scratch.rings[r]);
        if (a > best) {
            best = a;
            outer = r;
        }
    }
    triangulation::clipRings(scratch, outer, ringCount);
    appendTriangles(scratch, projection.sign, base, out);
}

}  // namespace zorvan3DView
