/*
 * Closes the cut of a clip with fill polygons. collectCapSegments gathers the in-plane edges of
 * the cut pieces; buildCapPolygons chains them into loops, tells outer loops from holes by signed
 * area, splices the holes in and appends the fills to the scratch. The working lists are reused
 * and may hold stale entries past loopCount or fillCount. Point references of 0 and up are input
 * points, negative ones are ~index of a cut point, so -1 is cut point 0.
 */
#include "geo/clip/clip_cap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/cook_stop_work.h"

namespace zv::geo::clip {

namespace {

using math::Vec3;

// The plane's two in-plane axes.
struct PlaneBasis {
    Vec3<double> u;
    Vec3<double> v;

    explicit PlaneBasis(const double normal[3]) {
        const Vec3<double> n{normal[0], normal[1], normal[2]};
        // The helper axis must not be nearly parallel to the normal, or the cross product shrinks
        // towards zero length. With |n.x| at 0.9 or more, a unit normal has |n.y| below 0.44, so
        // the y axis will do. Normal (0, 0, 1) gives u = (0, -1, 0) and v = (1, 0, 0).
        const Vec3<double> a = std::fabs(n.x) < 0.9 ? Vec3<double>{1, 0, 0} : Vec3<double>{0, 1, 0};
        const Vec3<double> c = math::cross(a, n);
        u = c / std::sqrt(math::dot(c, c));
        v = math::cross(n, u);
    }
};

Vec3<double> at(const TrackedVector<double>& positions, std::size_t i) {
    return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
}

void appendPosition(TrackedVector<double>& positions, const TrackedVector<double>& from, std::size_t i) {
    positions.insert(positions.end(), from.begin() + static_cast<std::ptrdiff_t>(3 * i),
                     from.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
}

template <class T>
T& entry(TrackedVector<T>& list, std::size_t i) {
    // Grows by one element at most, so i may not exceed the size. Growth may move the list, which
    // ends earlier references to its elements.
    if (i == list.size()) {
        list.emplace_back();
    }
    return list[i];
}

// Chains the segments into closed loops of three or more references; the
// number of loops.
std::size_t chainLoops(const TrackedVector<CapSegment>& segments, ClipScratch& s, const CookStop& stop) {
    const std::size_t n = segments.size();
    s.capEnds.clear();
    for (std::size_t j = 0; j < n; ++j) {
        checkStretch(stop, static_cast<int64_t>(j));
        // Keyed by end point, since the chain runs backwards: it looks for the segment that ends
        // where the last one began.
        s.capEnds.emplace_back(segments[j].to, j);
    }
    StopCounter steps(stop, kStepsPerLook);
    std::sort(s.capEnds.begin(), s.capEnds.end(), [&](const auto& x, const auto& y) {
        steps.add(1);
        return x < y;
    });
    s.capUsed.assign(n, 0);
    // Each step of a chain seeks the next segment.
    StopCounter searches(stop, kRecordsPerLook);
    std::size_t loopCount = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (s.capUsed[j]) {
            continue;
        }
        TrackedVector<int64_t>& loop = entry(s.capLoops, loopCount);
        loop.clear();
        // Segments 1-2, 2-3 and 3-1 start the chain at 2, step to 1 and then 3, and close when the
        // next from is 2 again: loop 2, 1, 3.
        const int64_t start = segments[j].to;
        int64_t current = start;
        std::size_t e = j;
        for (;;) {
            searches.add(1);
            s.capUsed[e] = 1;
            loop.push_back(current);
            const int64_t next = segments[e].from;
            if (next == start) {
                // Loops of one or two references enclose no area. As loopCount is not raised, the
                // next chain overwrites this list.
                if (loop.size() >= 3) {
                    ++loopCount;
                }
                break;
            }
            // Index 0 is the lowest partner next can have, so the search lands on the first
            // segment ending there. Where several end at one point, the first unused one is taken.
            auto it =
                std::lower_bound(s.capEnds.begin(), s.capEnds.end(), std::pair<int64_t, uint64_t>(next, 0));
            while (it != s.capEnds.end() && it->first == next && s.capUsed[it->second]) {
                ++it;
            }
            // An open chain is given up; its segments stay marked as used and are not tried again
            // from another start.
            if (it == s.capEnds.end() || it->first != next) {
                break;
            }
            e = static_cast<std::size_t>(it->second);
            current = next;
        }
    }
    return loopCount;
}

// Even-odd test of t against the loop, in plane coordinates.
bool inside(const Vec3<double>& t, const TrackedVector<double>& loop, const PlaneBasis& basis) {
    const std::size_t m = loop.size() / 3;
    const double tu = math::dot(t, basis.u);
    const double tv = math::dot(t, basis.v);
    bool odd = false;
    Vec3<double> b = at(loop, m - 1);
    for (std::size_t i = 0; i < m; ++i) {
        const Vec3<double> a = at(loop, i);
        const double au = math::dot(a, basis.u);
        const double av = math::dot(a, basis.v);
        const double bu = math::dot(b, basis.u);
        const double bv = math::dot(b, basis.v);
        // The first test holds only when one end lies above tv and the other does not, so bv - av
        // is not zero and a corner exactly at tv is not counted twice. In the square from (0, 0)
        // to (2, 2), point (1, 1) has one crossing beyond it, at 2, and is inside.
        if ((av > tv) != (bv > tv) && tu < au + (tv - av) * (bu - au) / (bv - av)) {
            odd = !odd;
        }
        b = a;
    }
    return odd;
}

// Bridges hole loop h into fill f at their closest pair of points: the fill
// runs to its point i, around the hole from its point j back to j, back to
// i and on.
void spliceHole(std::size_t f, std::size_t h, ClipScratch& s, StopCounter& steps) {
    TrackedVector<int64_t>& fill = s.capFills[f];
    TrackedVector<double>& fillPositions = s.capFillPositions[f];
    const TrackedVector<int64_t>& hole = s.capLoops[h];
    const TrackedVector<double>& holePositions = s.capLoopPositions[h];
    std::size_t bestI = 0;
    std::size_t bestJ = 0;
    double best = 0;
    bool found = false;
    // Tests every pair of points. A fill that already took a hole includes that hole's points, so
    // a later hole may bridge to them.
    for (std::size_t i = 0; i < fill.size(); ++i) {
        steps.add(static_cast<int64_t>(hole.size()));
        const Vec3<double> p = at(fillPositions, i);
        for (std::size_t j = 0; j < hole.size(); ++j) {
            const Vec3<double> d = p - at(holePositions, j);
            const double squared = math::dot(d, d);
            if (!found || squared < best) {
                best = squared;
                bestI = i;
                bestJ = j;
                found = true;
            }
        }
    }
    s.capSplice.clear();
    s.capSplicePositions.clear();
    const auto append = [&](int64_t reference, const TrackedVector<double>& positions, std::size_t i) {
        s.capSplice.push_back(reference);
        appendPosition(s.capSplicePositions, positions, i);
    };
    for (std::size_t i = 0; i <= bestI; ++i) {
        append(fill[i], fillPositions, i);
    }
    // One step more than the hole has points returns to bestJ. Fill A B C D bridged from B to Z of
    // hole X Y Z becomes A B Z X Y Z B C D: both sizes plus 2.
    for (std::size_t k = 0; k <= hole.size(); ++k) {
        const std::size_t j = (bestJ + k) % hole.size();
        append(hole[j], holePositions, j);
    }
    append(fill[bestI], fillPositions, bestI);
    for (std::size_t i = bestI + 1; i < fill.size(); ++i) {
        append(fill[i], fillPositions, i);
    }
    fill.swap(s.capSplice);
    fillPositions.swap(s.capSplicePositions);
    steps.add(static_cast<int64_t>(fill.size()));
}

}  // namespace

void collectCapSegments(const ClipScratch& s, int32_t side, TrackedVector<CapSegment>& out,
                        const CookStop& stop) {
    out.clear();
    const auto onPlane = [&](int32_t reference) {
        // An input point counts only when its stored distance is exactly 0; there is no tolerance
        // here.
        return reference < 0 || s.distances[static_cast<std::size_t>(reference)] == 0.0;
    };
    StopCounter records(stop, kStopStretch);
    for (const ClipPiece& piece : s.cutPieces) {
        records.add(1 + piece.vertexCount);
        if (piece.cut != 1 || piece.closed != 1 || piece.side != side || piece.vertexCount == 0) {
            continue;
        }
        const ClipVertex* r = s.vertices.data() + piece.firstVertex;
        for (int32_t i = 0; i < piece.vertexCount; ++i) {
            const int32_t from = r[i].point;
            const int32_t to = r[i + 1 == piece.vertexCount ? 0 : i + 1].point;
            if (onPlane(from) && onPlane(to)) {
                out.push_back({from, to});
            }
        }
    }
}

void buildCapPolygons(const Detail& in, const double normal[3], const TrackedVector<CapSegment>& segments,
                      int32_t side, ClipScratch& s, const CookStop& stop) {
    const std::size_t loopCount = chainLoops(segments, s, stop);
    if (loopCount == 0) {
        return;
    }
    const PlaneBasis basis(normal);
    s.capAreas.assign(loopCount, 0.0);
    StopCounter steps(stop, kStepsPerLook);
    for (std::size_t l = 0; l < loopCount; ++l) {
        steps.add(1 + 4 * static_cast<int64_t>(s.capLoops[l].size()));
        const TrackedVector<int64_t>& loop = s.capLoops[l];
        TrackedVector<double>& positions = entry(s.capLoopPositions, l);
        positions.clear();
        for (const int64_t reference : loop) {
            const Vec3<double> p = capPointPosition(in, s.cutPoints, reference);
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        const std::size_t m = loop.size();
        for (std::size_t i = 0; i < m; ++i) {
            const Vec3<double> p = at(positions, i);
            const Vec3<double> q = at(positions, i + 1 == m ? 0 : i + 1);
            // Sums to twice the signed area: a unit square gives 2 or -2 by its winding. Only
            // signs and comparisons are used, so it is not halved.
            s.capAreas[l] +=
                math::dot(q, basis.v) * math::dot(p, basis.u) - math::dot(q, basis.u) * math::dot(p, basis.v);
        }
    }
    std::size_t largest = 0;
    for (std::size_t l = 1; l < loopCount; ++l) {
        if (std::fabs(s.capAreas[l]) > std::fabs(s.capAreas[largest])) {
            largest = l;
        }
    }
    // The largest loop is taken as an outer one, and its winding decides which sign means outer.
    const double sign = s.capAreas[largest] >= 0 ? 1.0 : -1.0;

    s.capFillOf.assign(loopCount, -1);
    std::size_t fillCount = 0;
    for (std::size_t l = 0; l < loopCount; ++l) {
        steps.add(1);
        // An area of exactly 0 fails this test, which leaves the loop among the holes.
        if (s.capAreas[l] * sign > 0) {
            // Copied, not moved: the containment tests and splices below still read the original
            // loops.
            entry(s.capFills, fillCount) = s.capLoops[l];
            entry(s.capFillPositions, fillCount) = s.capLoopPositions[l];
            s.capFillOf[l] = static_cast<int64_t>(fillCount);
            ++fillCount;
        }
    }

    for (std::size_t h = 0; h < loopCount; ++h) {
        if (s.capFillOf[h] >= 0) {
            continue;
        }
        // Only the hole's first point is tested; it stands for the whole hole as long as the loops
        // do not cross.
        const Vec3<double> t = at(s.capLoopPositions[h], 0);
        std::size_t container = loopCount;
        for (std::size_t m = 0; m < loopCount; ++m) {
            steps.add(1);
            if (s.capFillOf[m] < 0) {
                continue;
            }
            steps.add(static_cast<int64_t>(s.capLoopPositions[m].size() / 3));
            if (!inside(t, s.capLoopPositions[m], basis)) {
                continue;
            }
            // With doubled areas of 200 for an outer loop and 32 for an island within it, a hole
            // inside the island goes to the island. loopCount stands for no container yet; a hole
            // that finds none is left out.
            if (container == loopCount || std::fabs(s.capAreas[m]) < std::fabs(s.capAreas[container])) {
                container = m;
            }
        }
        if (container < loopCount) {
            spliceHole(static_cast<std::size_t>(s.capFillOf[container]), h, s, steps);
        }
    }

    for (std::size_t f = 0; f < fillCount; ++f) {
        steps.add(1 + static_cast<int64_t>(s.capFills[f].size()));
        const TrackedVector<int64_t>& fill = s.capFills[f];
        const auto first = static_cast<int32_t>(s.vertices.size());
        for (const int64_t reference : fill) {
            s.vertices.push_back({static_cast<int32_t>(reference), -1, -1, 0.0f});
        }
        s.capPieces.push_back(
            {-1, 1, 0, static_cast<int8_t>(side), first, static_cast<int32_t>(fill.size())});
    }
}

Vec3<double> capPointPosition(const Detail& in, const TrackedVector<CutPoint>& cutPoints, int64_t reference) {
    const auto& P = std::get<PageAttribute<float>>(in.P()->values);
    if (reference >= 0) {
        return {P.get(reference, 0), P.get(reference, 1), P.get(reference, 2)};
    }
    const CutPoint& c = cutPoints[static_cast<std::size_t>(~reference)];
    const double t = c.t;
    // Subtracted in single precision before widening. With t 0.25 between 0 at pointA and 10 at
    // pointB the blend is 2.5.
    const double rest = 1.0f - c.t;
    Vec3<double> p;
    for (int k = 0; k < 3; ++k) {
        const double blend = t * P.get(c.pointB, k) + P.get(c.pointA, k) * rest;
        p[k] = static_cast<float>(blend);
    }
    return p;
}

}  // namespace zv::geo::clip
