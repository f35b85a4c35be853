/*
 * Caps a cut piece: directed polygon edges lying on the plane are collected, those with an
 * opposite partner are dropped, and the rest are walked into loops. The loops are told apart as
 * outer or hole by signed area in a 2D frame of the plane, holes are spliced into their outer
 * loop, and each outer loop is appended as an interior face. The steps hand their results on
 * through the scratch, whose head and slot arrays must be back at -1 after use.
 */
#include "geo/fracture/interior_faces.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fracture {

namespace {

// Two axes spanning the cut plane; map takes dot products with them, which drops the component
// along the normal and leaves 2D coordinates for areas and containment.
struct Frame {
    double u[3];
    double v[3];

    void map(const double* x, double& a, double& b) const {
        a = x[0] * u[0] + x[1] * u[1] + x[2] * u[2];
        b = x[0] * v[0] + x[1] * v[1] + x[2] * v[2];
    }
};

// Crosses the normal with the x axis, or with the y axis when the normal is nearly along x, so the
// product stays well away from zero for a unit normal. For n = (0, 0, 1) this gives u = (0, -1, 0)
// and v = (1, 0, 0), and u cross v is n again.
Frame planeFrame(const double* n) {
    const double h[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    Frame f;
    f.u[0] = h[1] * n[2] - h[2] * n[1];
    f.u[1] = h[2] * n[0] - h[0] * n[2];
    f.u[2] = h[0] * n[1] - h[1] * n[0];
    const double len2 = f.u[0] * f.u[0] + f.u[1] * f.u[1] + f.u[2] * f.u[2];
    // A zero normal yields zero axes instead of a division by zero; every loop area is then 0 and
    // no face is added.
    for (double& c : f.u) {
        c = len2 > 0 ? c / std::sqrt(len2) : 0.0;
    }
    f.v[0] = n[1] * f.u[2] - n[2] * f.u[1];
    f.v[1] = n[2] * f.u[0] - n[0] * f.u[2];
    f.v[2] = n[0] * f.u[1] - n[1] * f.u[0];
    return f;
}

using Loop = TrackedVector<std::pair<int32_t, int32_t>>;

// Adds the faces of one plane to one piece. A loop entry pairs a point with the boundary edge that
// starts there, so the boundary list must stay unchanged until the last face has been added.
class FaceBuilder {
public:
    FaceBuilder(CellPiece& piece, const CutPlane& plane, const uint8_t* onPlane, InteriorScratch& s,
                bool sourceLists)
        : piece_(piece), plane_(plane), onPlane_(onPlane), s_(s), sourceLists_(sourceLists) {}

    // touching: the primitives to read, ascending, or null for all.
    void run(const TrackedVector<int32_t>* touching) {
        s_.cutEdges.clear();
        s_.fromNext.clear();
        // The heads only grow; older entries are already -1, so only the new points need filling.
        if (s_.fromHead.size() < piece_.points.size()) {
            s_.fromHead.resize(piece_.points.size(), -1);
        }
        if (touching) {
            for (const int32_t k : *touching) {
                collectEdges(piece_.primitives[static_cast<size_t>(k)]);
            }
        } else {
            for (const PiecePrimitive& prim : piece_.primitives) {
                collectEdges(prim);
            }
        }
        keepBoundary();
        // Fewer than three edges cannot enclose a face.
        if (s_.boundary.size() <= 2) {
            return;
        }
        const size_t loops = chainLoops();
        if (loops == 0) {
            return;
        }
        frame_ = planeFrame(plane_.normal);
        classify(loops);
        // Bridging rewrites outer loops, so every hole is handled before the first face is
        // written. Only the first loops entries are valid; later ones may be left over from
        // another plane.
        for (size_t h = 0; h < loops; ++h) {
            if (!s_.outer[h]) {
                bridgeHole(h, loops);
            }
        }
        for (size_t o = 0; o < loops; ++o) {
            if (s_.outer[o]) {
                addFace(s_.loops[o]);
            }
        }
    }

private:
    const double* position(int32_t point) const { return piece_.points[static_cast<size_t>(point)].position; }

    void collectEdges(const PiecePrimitive& prim) {
        if (prim.whole || prim.vertexCount < 1) {
            return;
        }
        for (int32_t i = 0; i < prim.vertexCount; ++i) {
            const PieceVertex& va = piece_.vertices[static_cast<size_t>(prim.firstVertex + i)];
            const PieceVertex& vb = piece_.vertices[static_cast<size_t>(
                prim.firstVertex + (i + 1 == prim.vertexCount ? 0 : i + 1))];
            // Both ends must lie on the plane, and an edge from a point to itself is dropped
            // because it would add nothing to a loop.
            if (va.point == vb.point || !onPlane_[va.point] || !onPlane_[vb.point]) {
                continue;
            }
            // Pushes the edge onto the front of its start point's list; fromNext and cutEdges grow
            // together, so one index serves both.
            int32_t& head = s_.fromHead[static_cast<size_t>(va.point)];
            s_.fromNext.push_back(head);
            head = static_cast<int32_t>(s_.cutEdges.size());
            s_.cutEdges.push_back(
                {va.point, vb.point, va.sources, prim.sourcePrimitive, prim.interiorSourceList});
        }
    }

    bool hasEdge(int32_t from, int32_t to) const {
        for (int32_t e = s_.fromHead[static_cast<size_t>(from)]; e >= 0;
             e = s_.fromNext[static_cast<size_t>(e)]) {
            if (s_.cutEdges[static_cast<size_t>(e)].to == to) {
                return true;
            }
        }
        return false;
    }

    // Keeps the edges without an opposite one. With 1 to 2, 2 to 1 and 2 to 3, the first two
    // cancel because polygons already meet there, and only 2 to 3 is left open.
    void keepBoundary() {
        s_.boundary.clear();
        for (const CutEdge& e : s_.cutEdges) {
            if (!hasEdge(e.to, e.from)) {
                s_.boundary.push_back(e);
            }
        }
        // Resets only the heads that were used, which costs as much as the cut has edges rather
        // than as the piece has points.
        for (const CutEdge& e : s_.cutEdges) {
            s_.fromHead[static_cast<size_t>(e.from)] = -1;
        }
    }

    // First boundary edge ending at point, not visited, or -1; when start
    // is given, whether it ends there.
    int32_t nextInto(int32_t point, int32_t start, bool& closes) const {
        int32_t found = -1;
        closes = false;
        for (int32_t e = s_.intoHead[static_cast<size_t>(point)]; e >= 0;
             e = s_.intoNext[static_cast<size_t>(e)]) {
            // Tested apart from the visited check, since the start edge is already visited when
            // the walk comes back to it.
            closes = closes || e == start;
            if (found < 0 && !s_.visited[static_cast<size_t>(e)]) {
                found = e;
            }
        }
        return found;
    }

    // Links the boundary edges ending at each point in ascending order.
    void linkEdgesByEnd() {
        if (s_.intoHead.size() < piece_.points.size()) {
            s_.intoHead.resize(piece_.points.size(), -1);
        }
        const auto count = static_cast<int32_t>(s_.boundary.size());
        s_.intoNext.resize(static_cast<size_t>(count));
        // Inserting at the front from the last edge down leaves each list ascending: if edges 2
        // and 5 end at one point, 5 goes in first and the list reads 2, 5.
        for (int32_t i = count - 1; i >= 0; --i) {
            int32_t& head = s_.intoHead[static_cast<size_t>(s_.boundary[static_cast<size_t>(i)].to)];
            s_.intoNext[static_cast<size_t>(i)] = head;
            head = i;
        }
    }

    void unlinkEdges() {
        for (const CutEdge& e : s_.boundary) {
            s_.intoHead[static_cast<size_t>(e.to)] = -1;
        }
    }

    size_t chainLoops() {
        linkEdgesByEnd();
        const size_t kept = walkLoops();
        unlinkEdges();
        return kept;
    }

    // Walks against the edges, from each edge's start to an edge ending there, so the face runs
    // opposite to the polygons it joins. Edges 1 to 2, 2 to 3 and 3 to 1 give the points 1, 3, 2.
    // Returns how many loops were kept.
    size_t walkLoops() {
        const auto count = static_cast<int32_t>(s_.boundary.size());
        s_.visited.assign(static_cast<size_t>(count), 0);
        size_t kept = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (s_.visited[static_cast<size_t>(i)]) {
                continue;
            }
            if (s_.loops.size() <= kept) {
                s_.loops.emplace_back();
            }
            Loop& loop = s_.loops[kept];
            loop.clear();
            bool closes = false;
            for (int32_t e = i; e >= 0;) {
                s_.visited[static_cast<size_t>(e)] = 1;
                const int32_t from = s_.boundary[static_cast<size_t>(e)].from;
                loop.push_back({from, e});
                e = nextInto(from, i, closes);
            }
            // The walk ends only when no unvisited edge leads on, so closes describes that last
            // point. A rejected chain is not counted: its slot is reused by the next walk, while
            // its edges stay visited.
            if (closes && loop.size() >= 3) {
                ++kept;
            }
        }
        return kept;
    }

    // Signed shoelace area in the plane frame, positive for counterclockwise loops: a unit square
    // sums to 2 and returns 1.
    double area(const Loop& loop) const {
        double sum = 0;
        for (size_t k = 0; k < loop.size(); ++k) {
            double ax, ay, bx, by;
            frame_.map(position(loop[k].first), ax, ay);
            frame_.map(position(loop[k + 1 == loop.size() ? 0 : k + 1].first), bx, by);
            sum += ax * by - bx * ay;
        }
        return 0.5 * sum;
    }

    // The loop largest in magnitude is taken as outer and its sign decides for the others. Areas
    // -10, 2 and -1 make the first and third outer and the second a hole; a loop of zero area is
    // never outer.
    void classify(size_t loops) {
        s_.areas.resize(loops);
        s_.outer.assign(loops, 0);
        size_t largest = 0;
        for (size_t k = 0; k < loops; ++k) {
            s_.areas[k] = area(s_.loops[k]);
            if (std::fabs(s_.areas[k]) > std::fabs(s_.areas[largest])) {
                largest = k;
            }
        }
        const double sign = s_.areas[largest] >= 0 ? 1.0 : -1.0;
        for (size_t k = 0; k < loops; ++k) {
            s_.outer[k] = s_.areas[k] * sign > 0 ? 1 : 0;
        }
    }

    // Even-odd test that counts the edges crossed on the larger-u side of q.
    bool contains(const Loop& loop, const double* q) const {
        double qu, qv;
        frame_.map(q, qu, qv);
        bool inside = false;
        for (size_t k = 0; k < loop.size(); ++k) {
            double pu, pv, ru, rv;
            frame_.map(position(loop[(k + loop.size() - 1) % loop.size()].first), pu, pv);
            frame_.map(position(loop[k].first), ru, rv);
            // The half-open comparison counts a vertex shared by two edges consistently and skips
            // edges of constant v, so the division below never has a zero divisor.
            if ((qv < pv) != (qv < rv)) {
                const double at = pu + (qv - pv) * (ru - pu) / (rv - pv);
                if (at > qu) {
                    inside = !inside;
                }
            }
        }
        return inside;
    }

    // Joins a hole to the smallest outer loop containing its first point, which picks the
    // innermost one when outer loops are nested. A hole that no outer loop contains is left out
    // and gives no face.
    void bridgeHole(size_t h, size_t loops) {
        const Loop& hole = s_.loops[h];
        const double* q = position(hole[0].first);
        size_t best = loops;
        for (size_t o = 0; o < loops; ++o) {
            if (s_.outer[o] && contains(s_.loops[o], q) &&
                (best == loops || std::fabs(s_.areas[o]) < std::fabs(s_.areas[best]))) {
                best = o;
            }
        }
        if (best == loops) {
            return;
        }
        Loop& outer = s_.loops[best];
        size_t bi = 0;
        size_t bj = 0;
        // The closest pair of points carries the bridge; on equal distances the first pair found
        // is kept.
        double nearest = INFINITY;
        for (size_t i = 0; i < outer.size(); ++i) {
            const double* a = position(outer[i].first);
            for (size_t j = 0; j < hole.size(); ++j) {
                const double* b = position(hole[j].first);
                const double d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                 (a[2] - b[2]) * (a[2] - b[2]);
                if (d < nearest) {
                    nearest = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        s_.joined.clear();
        s_.joined.insert(s_.joined.end(), outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(bi + 1));
        // Goes once round the hole and back to its starting point. Outer A B C D bridged at B to
        // hole x y z at z becomes A B z x y z B C D, two entries more than both loops together.
        for (size_t k = 0; k <= hole.size(); ++k) {
            s_.joined.push_back(hole[(bj + k) % hole.size()]);
        }
        s_.joined.push_back(outer[bi]);
        s_.joined.insert(s_.joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(bi + 1), outer.end());
        // A later hole may attach to this joined loop; the bridge is passed once each way, so its
        // crossings cancel in contains.
        outer.assign(s_.joined.begin(), s_.joined.end());
    }

    // Adds w to the primitive's entry, creating it on first use; weightSlot finds it without a
    // search, and the weights keep the order in which primitives were first met.
    void addWeight(int32_t primitive, float w) {
        const auto at = static_cast<size_t>(primitive);
        if (at >= s_.weightSlot.size()) {
            s_.weightSlot.resize(at + 1, -1);
        }
        int32_t& slot = s_.weightSlot[at];
        if (slot >= 0) {
            s_.weights[static_cast<size_t>(slot)].weight += w;
        } else {
            slot = static_cast<int32_t>(s_.weights.size());
            s_.weights.push_back({primitive, w});
        }
    }

    void addFace(const Loop& loop) {
        PiecePrimitive prim;
        prim.firstVertex = static_cast<int32_t>(piece_.vertices.size());
        prim.vertexCount = static_cast<int32_t>(loop.size());
        prim.sourcePrimitive = s_.boundary[static_cast<size_t>(loop[0].second)].sourcePrimitive;
        prim.neighbourSite = plane_.neighbour;
        prim.closed = 1;
        prim.interior = 1;
        prim.whole = 0;
        // The index that the list appended at the end of this method will get, so nothing may be
        // added to interiorSources in between.
        prim.interiorSourceList = sourceLists_ ? static_cast<int32_t>(piece_.interiorSources.size()) : -1;
        s_.edgeIds.clear();
        for (const auto& entry : loop) {
            piece_.vertices.push_back({entry.first, s_.boundary[static_cast<size_t>(entry.second)].sources});
            s_.edgeIds.push_back(entry.second);
        }
        if (!sourceLists_) {
            piece_.primitives.push_back(prim);
            return;
        }
        // Bridging repeats two entries, so duplicates go before weighting: the 9 entries of a
        // 4-edge loop joined to a 3-edge hole leave 7 edges, each weighing 1/7.
        std::sort(s_.edgeIds.begin(), s_.edgeIds.end());
        s_.edgeIds.erase(std::unique(s_.edgeIds.begin(), s_.edgeIds.end()), s_.edgeIds.end());
        const float w = 1.0f / static_cast<float>(s_.edgeIds.size());
        s_.weights.clear();
        for (int32_t id : s_.edgeIds) {
            const CutEdge& e = s_.boundary[static_cast<size_t>(id)];
            // An edge of a source polygon gives its full share to that primitive. An edge of an
            // earlier interior face spreads it over that face's list: a share of 0.25 over two
            // weights of 0.5 adds 0.125 to each.
            if (e.interiorSourceList < 0) {
                addWeight(e.sourcePrimitive, w);
                continue;
            }
            for (const PrimitiveWeight& pw :
                 piece_.interiorSources[static_cast<size_t>(e.interiorSourceList)]) {
                addWeight(pw.primitive, pw.weight * w);
            }
        }
        // Clears just the slots this face used, restoring -1 for the next one.
        for (const PrimitiveWeight& pw : s_.weights) {
            s_.weightSlot[static_cast<size_t>(pw.primitive)] = -1;
        }
        piece_.interiorSources.emplace_back(s_.weights.begin(), s_.weights.end());
        piece_.primitives.push_back(prim);
    }

    CellPiece& piece_;
    const CutPlane& plane_;
    const uint8_t* onPlane_;
    InteriorScratch& s_;
    bool sourceLists_;
    // Set in run once loops exist; area and contains depend on it.
    Frame frame_{};
};

}  // namespace

void addInteriorFaces(CellPiece& piece, const CutPlane& plane, const uint8_t* onPlane,
                      InteriorScratch& scratch, bool sourceLists) {
    FaceBuilder(piece, plane, onPlane, scratch, sourceLists).run(nullptr);
}

// The order of touching matters because it sets the order of the edges, and the walk starts from
// and prefers the lowest edge index.
void addInteriorFaces(CellPiece& piece, const CutPlane& plane, const uint8_t* onPlane,
                      const TrackedVector<int32_t>& touching, InteriorScratch& scratch, bool sourceLists) {
    FaceBuilder(piece, plane, onPlane, scratch, sourceLists).run(&touching);
}

}  // namespace zv::geo::fracture
