/*
 * Merges one mesh point into another and removes the triangles that held both. Triangle t has the
 * corners 3t to 3t + 2, and a point reaches its corners through a linked list that gatherCorners
 * reads into a ring. The long collapse checks the rings, then relabels corners, combines normals
 * and quadrics, and reports through change and its scratch; the short one brings those reports
 * into the reducer. With viaDiagonal, flipToDiagonal first turns a quad's inner edge so that the
 * two points become neighbours.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using Vec3d = math::Vec3d;

Vec3d widen(const math::Vec3f& v) {
    return {v.x, v.y, v.z};
}

// Expects unit vectors. Rounding can push their dot product just past 1, where acos gives NaN,
// hence the clamp.
double angle(const math::Vec3f& a, const math::Vec3f& b) {
    return std::acos(std::clamp(static_cast<double>(math::dot(a, b)), -1.0, 1.0));
}

bool contains(const TrackedVector<int32_t>& v, int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

void Reducer::Impl::gatherCorners(int p, TrackedVector<int32_t>& ring) {
    ring.clear();
    // link points at the number leading to the current corner, be it the head or another corner's
    // next, so both are unhooked alike. Corners of dead triangles are dropped here, since collapse
    // marks triangles dead without cleaning every list.
    int32_t* link = &pointData[static_cast<size_t>(p)].cornerHead;
    while (*link >= 0) {
        const int32_t c = *link;
        if (triangleAlive[static_cast<size_t>(c / 3)]) {
            ring.push_back(c);
            link = &cornerData[static_cast<size_t>(c)].next;
        } else {
            *link = cornerData[static_cast<size_t>(c)].next;
        }
    }
}

void Reducer::Impl::moveCorner(int32_t corner, int from, int to) {
    int32_t* link = &pointData[static_cast<size_t>(from)].cornerHead;
    while (*link >= 0 && *link != corner) {
        link = &cornerData[static_cast<size_t>(*link)].next;
    }
    if (*link == corner) {
        *link = cornerData[static_cast<size_t>(corner)].next;
    }
    // The corner has to be out of the old list before its next is overwritten, or the rest of that
    // list would be lost.
    cornerData[static_cast<size_t>(corner)].point = to;
    cornerData[static_cast<size_t>(corner)].next = pointData[static_cast<size_t>(to)].cornerHead;
    pointData[static_cast<size_t>(to)].cornerHead = corner;
}

bool Reducer::Impl::flipToDiagonal(int from, int to) {
    int32_t tCorner = -1;
    int32_t u = -1;
    for (int32_t c = pointData[static_cast<size_t>(from)].cornerHead; c >= 0;
         c = cornerData[static_cast<size_t>(c)].next) {
        const int32_t t = c / 3;
        if (!triangleAlive[static_cast<size_t>(t)]) {
            continue;
        }
        const Corner* tp = &cornerData[3 * static_cast<size_t>(t)];
        if (tp[0].point == to || tp[1].point == to || tp[2].point == to) {
            // The two points already share an edge, so no flip is needed. The loop runs on after a
            // match to check this for all live triangles around from.
            return false;
        }
        if (tCorner >= 0) {
            continue;
        }
        const int32_t partner = quadPartner(t);
        if (partner < 0) {
            continue;
        }
        const Corner* up = &cornerData[3 * static_cast<size_t>(partner)];
        const bool hasTo = up[0].point == to || up[1].point == to || up[2].point == to;
        const bool hasFrom = up[0].point == from || up[1].point == from || up[2].point == from;
        if (hasTo && !hasFrom) {
            tCorner = c;
            u = partner;
        }
    }
    if (tCorner < 0) {
        return false;
    }
    const int32_t b = cornerData[static_cast<size_t>(nextCorner(tCorner))].point;
    const int32_t cPoint = cornerData[static_cast<size_t>(previousCorner(tCorner))].point;
    // U must run (b, to, c).
    int32_t uTo = -1;
    for (int32_t k = 3 * u; k < 3 * u + 3; ++k) {
        if (cornerData[static_cast<size_t>(k)].point == to) {
            uTo = k;
        }
    }
    const int32_t uB = previousCorner(uTo);
    const int32_t uC = nextCorner(uTo);
    // Both triangles must run the same way round: their common edge goes from b to c in the first,
    // so it has to go from c to b in U.
    if (cornerData[static_cast<size_t>(uB)].point != b ||
        cornerData[static_cast<size_t>(uC)].point != cPoint) {
        return false;
    }
    const int32_t tC = previousCorner(tCorner);
    // (from, b, c) becomes (from, b, to) and (b, to, c) becomes (from, to, c), which keeps both
    // windings. Each moved corner takes the origin and seam of the corner that already stood at
    // its new point.
    moveCorner(tC, cPoint, to);
    moveCorner(uB, b, from);
    cornerData[static_cast<size_t>(tC)].origin = cornerData[static_cast<size_t>(uTo)].origin;
    cornerData[static_cast<size_t>(uB)].origin = cornerData[static_cast<size_t>(tCorner)].origin;
    if (!cornerSeams.empty()) {
        cornerSeams[static_cast<size_t>(tC)] = cornerSeams[static_cast<size_t>(uTo)];
        cornerSeams[static_cast<size_t>(uB)] = cornerSeams[static_cast<size_t>(tCorner)];
    }
    for (int p : {from, to, b, cPoint}) {
        dirty[static_cast<size_t>(p)] = 1;
    }
    return true;
}

bool Reducer::Impl::triangleStaysValid(int32_t corner, const Vec3d& position, int sharedCount,
                                       const int32_t* shared) const {
    const Vec3d a = widen(positions[static_cast<size_t>(cornerData[static_cast<size_t>(corner)].point)]);
    const Vec3d b =
        widen(positions[static_cast<size_t>(cornerData[static_cast<size_t>(nextCorner(corner))].point)]);
    const Vec3d c =
        widen(positions[static_cast<size_t>(cornerData[static_cast<size_t>(previousCorner(corner))].point)]);
    const Vec3d oldNormal = math::cross(b - a, c - a);
    const Vec3d newNormal = math::cross(b - position, c - position);
    const double oldLength2 = math::dot(oldNormal, oldNormal);
    const double newLength2 = math::dot(newNormal, newNormal);
    // Refuses a triangle that turns over or shrinks to a millionth of its area, which is 1e-12 of
    // the squared length. One that had no area before passes.
    if (oldLength2 > 0 && (math::dot(oldNormal, newNormal) <= 0 || newLength2 <= oldLength2 * 1e-12)) {
        return false;
    }
    // A negative limit switches the normal test off. A new length of zero gets here only when the
    // triangle had no area before.
    if (normalDevRadians < 0 || newLength2 == 0) {
        return true;
    }
    const Vec3d unit = newNormal / std::sqrt(newLength2);
    const math::Vec3f n{static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z)};
    auto exceeds = [&](int32_t t) {
        const math::Vec3f& tracked = triangleNormals[static_cast<size_t>(t)];
        if (tracked == math::Vec3f{}) {
            return false;
        }
        // The angle to the recorded normal plus the spread gathered around it: 0.2 and 0.15
        // together exceed a limit of 0.3.
        return angle(n, tracked) + triangleDeviation[static_cast<size_t>(t)] > normalDevRadians;
    };
    if (exceeds(corner / 3)) {
        return false;
    }
    // The vanishing triangles hand their spread to survivors in mergeDeviation, so it is tested
    // against the new normal beforehand.
    for (int k = 0; k < sharedCount; ++k) {
        if (exceeds(shared[k])) {
            return false;
        }
    }
    return true;
}

void Reducer::Impl::mergeDeviation(int32_t g, int32_t s) {
    const math::Vec3f ns = triangleNormals[static_cast<size_t>(s)];
    if (ns == math::Vec3f{}) {
        return;
    }
    math::Vec3f& ng = triangleNormals[static_cast<size_t>(g)];
    float& coneG = triangleDeviation[static_cast<size_t>(g)];
    const float coneS = triangleDeviation[static_cast<size_t>(s)];
    if (ng == math::Vec3f{}) {
        ng = ns;
        coneG = coneS;
        return;
    }
    // The new axis halves the angle between the normals, and the cone has to reach the far side of
    // both: normals 0.2 apart with cones 0.1 and 0.3 give max(0.1 + 0.1, 0.1 + 0.3) = 0.4.
    // Opposite normals have no middle, so ng stays and the cone becomes pi.
    const Vec3d sum = widen(ng) + widen(ns);
    const double length = std::sqrt(math::dot(sum, sum));
    math::Vec3f merged = ng;
    if (length > 1e-12) {
        const Vec3d unit = sum / length;
        merged = {static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z)};
    }
    const double cone =
        std::min(std::numbers::pi, std::max(angle(merged, ns) + coneS, angle(merged, ng) + coneG));
    ng = merged;
    coneG = static_cast<float>(cone);
}

bool Reducer::Impl::collapse(int from, int to, const math::Vec3f& position, bool viaDiagonal) {
    CountChange change;
    // The long form leaves pointCount and polygonCount alone, so its differences and queries have
    // to be brought in here.
    const bool done = collapse(from, to, position, viaDiagonal, scratch, change);
    pointCount += change.points;
    polygonCount += change.polygons;
    takeQueries(scratch);
    resolveNearest();
    return done;
}

bool Reducer::Impl::collapse(int from, int to, const math::Vec3f& position, bool viaDiagonal,
                             CollapseScratch& s, CountChange& change) {
    if (from == to || !isAlive(from) || !isAlive(to)) {
        return false;
    }
    // The flip is not undone when a later check refuses the collapse; the quad then keeps its
    // other diagonal, and its four points are already dirty.
    if (viaDiagonal && !flipToDiagonal(from, to)) {
        return false;
    }
    TrackedVector<int32_t>& ringFrom = s.ringFrom;
    TrackedVector<int32_t>& ringTo = s.ringTo;
    TrackedVector<int32_t>& neighbours = s.neighbours;
    TrackedVector<int32_t>& touched = s.touched;
    gatherCorners(from, ringFrom);
    gatherCorners(to, ringTo);
    // Triangles holding both points: from's corner and the third point in each.
    int32_t shared[2] = {-1, -1};
    int32_t sharedFrom[2] = {-1, -1};
    int32_t third[2] = {-1, -1};
    int sharedCount = 0;
    for (int32_t c : ringFrom) {
        const int32_t next = cornerData[static_cast<size_t>(nextCorner(c))].point;
        const int32_t prev = cornerData[static_cast<size_t>(previousCorner(c))].point;
        if (next != to && prev != to) {
            continue;
        }
        if (sharedCount == 2) {
            return false;
        }
        shared[sharedCount] = c / 3;
        sharedFrom[sharedCount] = c;
        third[sharedCount] = next == to ? prev : next;
        ++sharedCount;
    }
    const PointClass kind = classOf(from);
    // A boundary point may collapse only along an edge with one triangle; the other kinds need an
    // edge with two.
    if (sharedCount != (kind == PointClass::Boundary ? 1 : 2)) {
        return false;
    }
    const size_t sc = static_cast<size_t>(sharedCount);
    // Both points have no triangle but the shared ones, so nothing would be left around them.
    if (ringFrom.size() == sc && ringTo.size() == sc) {
        return false;
    }
    // Equal classes on both sides mean that the edge does not run along the seam. The difference
    // is also what lets the relabelling below tell the sides apart.
    if (kind == PointClass::Seam &&
        cornerSeams[static_cast<size_t>(sharedFrom[0])] == cornerSeams[static_cast<size_t>(sharedFrom[1])]) {
        return false;
    }
    auto isShared = [&](int32_t t) {
        return t == shared[0] || t == shared[1];
    };
    // Link condition.
    neighbours.clear();
    for (int32_t c : ringTo) {
        neighbours.push_back(cornerData[static_cast<size_t>(nextCorner(c))].point);
        neighbours.push_back(cornerData[static_cast<size_t>(previousCorner(c))].point);
    }
    for (int32_t c : ringFrom) {
        for (int32_t q : {cornerData[static_cast<size_t>(nextCorner(c))].point,
                          cornerData[static_cast<size_t>(previousCorner(c))].point}) {
            // A point joined to both ends, other than the third points, would get extra triangles
            // on its edge to the merged point.
            if (q != to && q != third[0] && q != third[1] && contains(neighbours, q)) {
                return false;
            }
        }
    }
    if (sharedCount == 2) {
        auto spansThirds = [&](const TrackedVector<int32_t>& ring) {
            for (int32_t c : ring) {
                if (isShared(c / 3)) {
                    continue;
                }
                const int32_t x = cornerData[static_cast<size_t>(nextCorner(c))].point;
                const int32_t y = cornerData[static_cast<size_t>(previousCorner(c))].point;
                if ((x == third[0] && y == third[1]) || (x == third[1] && y == third[0])) {
                    return true;
                }
            }
            return false;
        };
        // A triangle over both third points at each end would leave two triangles on the same
        // three points. In a tetrahedron with the other points x and y, (to, x, y) would remain
        // twice.
        if (spansThirds(ringFrom) && spansThirds(ringTo)) {
            return false;
        }
    }
    const bool moves = !(position == pointData[static_cast<size_t>(to)].position);
    const Vec3d target = widen(position);
    for (int32_t c : ringFrom) {
        if (!isShared(c / 3) && !triangleStaysValid(c, target, sharedCount, shared)) {
            return false;
        }
    }
    // When to stays in place, the triangles around it keep their shape and need no test.
    if (moves) {
        for (int32_t c : ringTo) {
            if (!isShared(c / 3) && !triangleStaysValid(c, target, sharedCount, shared)) {
                return false;
            }
        }
    }
    // Input polygons with a triangle around from, by their first triangle:
    // those around to alone keep all their triangles as they are, and so
    // their pieces.
    touched.clear();
    int64_t oldPieces = 0;
    for (int32_t c : ringFrom) {
        const int32_t j = owners[static_cast<size_t>(c / 3)].first;
        if (!contains(touched, j)) {
            touched.push_back(j);
            oldPieces += owners[static_cast<size_t>(j)].pieces;
        }
    }
    // Seam classes of from and to in each shared triangle.
    int32_t seamFrom[2] = {-1, -1};
    int32_t seamTo[2] = {-1, -1};
    const bool seams = !cornerSeams.empty();
    if (seams) {
        for (int k = 0; k < sharedCount; ++k) {
            seamFrom[k] = cornerSeams[static_cast<size_t>(sharedFrom[k])];
            for (int32_t c = 3 * shared[k]; c < 3 * shared[k] + 3; ++c) {
                if (cornerData[static_cast<size_t>(c)].point == to) {
                    seamTo[k] = cornerSeams[static_cast<size_t>(c)];
                }
            }
        }
    }
    // The last refusal is behind, and the collapse now runs to its end. Dead triangles keep their
    // point numbers, which the dirty loop below still reads.
    for (int k = 0; k < sharedCount; ++k) {
        triangleAlive[static_cast<size_t>(shared[k])] = 0;
    }
    for (int32_t c : ringFrom) {
        if (isShared(c / 3)) {
            continue;
        }
        const size_t cs = static_cast<size_t>(c);
        cornerData[cs].point = to;
        cornerData[cs].origin = -1;
        if (seams) {
            // A corner takes to's class from the shared triangle on its own side of the seam; when
            // from is not on a seam, all take the first.
            cornerSeams[cs] =
                kind == PointClass::Seam && cornerSeams[cs] == seamFrom[1] ? seamTo[1] : seamTo[0];
        }
        cornerData[cs].next = pointData[static_cast<size_t>(to)].cornerHead;
        pointData[static_cast<size_t>(to)].cornerHead = c;
    }
    if (normalDevRadians >= 0) {
        for (const TrackedVector<int32_t>* ring : {&ringFrom, &ringTo}) {
            for (int32_t c : *ring) {
                const int32_t g = c / 3;
                if (isShared(g)) {
                    continue;
                }
                const Corner* gp = &cornerData[3 * static_cast<size_t>(g)];
                for (int k = 0; k < sharedCount; ++k) {
                    // A triangle that holds a third point now borders the vanished one along the
                    // edge between that point and to, so it inherits the spread.
                    if (gp[0].point == third[k] || gp[1].point == third[k] || gp[2].point == third[k]) {
                        mergeDeviation(g, shared[k]);
                    }
                }
            }
        }
    }
    const size_t f = static_cast<size_t>(from);
    const size_t t = static_cast<size_t>(to);
    pointData[f].cornerHead = -1;
    pointData[f].state &= static_cast<uint8_t>(~kAlive);
    --change.points;
    if (moves) {
        pointData[t].position = position;
        positions[t] = position;
        pointData[t].state |= kMoved;
    }
    for (size_t k = 0; k < 10; ++k) {
        // Quadrics add, so to goes on measuring the error for the points merged into it.
        pointData[t].quadric[k] += pointData[f].quadric[k];
    }
    int64_t newPieces = 0;
    for (int32_t j : touched) {
        TriangleOwner& owner = owners[static_cast<size_t>(j)];
        // Counted once the shared triangles are dead and the corners relabelled, so the difference
        // is what this collapse did to the pieces.
        owner.pieces = components(j, owner.count, s.pieces);
        newPieces += owner.pieces;
    }
    change.polygons += newPieces - oldPieces;
    // Tests the flag and not moves: a point that moved in an earlier collapse can ask again
    // although it keeps its place now.
    if (pointData[t].state & kMoved) {
        // The triangles around from, then those around to; a shared triangle
        // met again cannot be nearer than the first time.
        const int32_t first = static_cast<int32_t>(s.candidates.size());
        for (int32_t c : ringFrom) {
            s.candidates.push_back(c / 3);
        }
        for (int32_t c : ringTo) {
            if (!isShared(c / 3)) {
                s.candidates.push_back(c / 3);
            }
        }
        s.queries.push_back({from, to, position, first, static_cast<int32_t>(s.candidates.size()) - first});
    }
    pointData[f].sweepStamp = static_cast<uint32_t>(sweep);
    pointData[t].sweepStamp = static_cast<uint32_t>(sweep);
    dirty[t] = 1;
    // Reaches the points around both ends, the third points among them, since their surroundings
    // have changed.
    for (const TrackedVector<int32_t>* ring : {&ringFrom, &ringTo}) {
        for (int32_t c : *ring) {
            const size_t first = 3 * static_cast<size_t>(c / 3);
            for (size_t k = 0; k < 3; ++k) {
                dirty[static_cast<size_t>(cornerData[first + k].point)] = 1;
            }
        }
    }
    return true;
}

}  // namespace zv::geo::polyreduce
