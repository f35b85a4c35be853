/*
 * Carries edge groups to the remeshed output and writes the group of hard edges. A source edge
 * between kept points is mapped through the output numbering, while a new triangle edge joins a
 * group when both its ends can be traced back to one source edge of that group. That tracing goes
 * through Place, which describes an output point by the source point or source edge it stands on.
 * The output's points must already be numbered and the layout's split edges sorted.
 */
#include "geo/remesh/remesh_edge_groups.h"

#include <algorithm>
#include <optional>

#include "core/index_at.h"

namespace zv::geo::remesh {

namespace {

// Where an output point stands on the source: at point a (b < 0) or on
// edge (a, b).
struct Place {
    int64_t a;
    int64_t b;
};

// A negative entry is the complement of a source point, so -6 means point 5. A remesher point is
// placed by its segment first, then by its source point if it has not moved. Others have no place,
// and their edges can't join a source group.
std::optional<Place> placeOf(int32_t outputPoint, const Scratch& s) {
    const int32_t c = s.outputPointSource[at(outputPoint)];
    if (c < 0) {
        return Place{~c, -1};
    }
    const auto n = static_cast<int32_t>(s.sourcePoint.size());
    const Remesher::Point& r = s.remesher.points[at(c)];
    if (r.segmentStart >= 0 && r.segmentStart < n && r.segmentEnd >= 0 && r.segmentEnd < n) {
        return Place{s.sourcePoint[at(r.segmentStart)], s.sourcePoint[at(r.segmentEnd)]};
    }
    if (!r.moved && r.sourcePoint >= 0 && r.sourcePoint < n) {
        return Place{s.sourcePoint[at(r.sourcePoint)], -1};
    }
    return std::nullopt;
}

// The source edge a triangle edge between two places lies on, if any.
std::optional<Place> sourceEdge(const Place& p, const Place& q) {
    if (p.b >= 0 && q.b >= 0) {
        return p.a == q.a && p.b == q.b ? std::optional<Place>(p) : std::nullopt;
    }
    if (p.b >= 0 || q.b >= 0) {
        // One end is inside an edge and the other at a point, so the piece lies on that edge only
        // if the point is one of its two ends.
        const Place& edge = p.b >= 0 ? p : q;
        const int64_t point = p.b >= 0 ? q.a : p.a;
        return point == edge.a || point == edge.b ? std::optional<Place>(edge) : std::nullopt;
    }
    // Two different points are merely a candidate here; whether they form an edge of the group is
    // settled by the caller's lookup.
    return p.a != q.a ? std::optional<Place>(Place{p.a, q.a}) : std::nullopt;
}

// Makes the same choice as the kept primitives' vertices: the detached copy if there is one, else
// the shared point. Group edges thus land on the points those primitives really use.
int32_t keptOutputPoint(int64_t p, const Layout& layout, const Scratch& s) {
    if (!layout.detachedCopy.empty() && layout.detachedCopy[at(p)] >= 0) {
        return layout.detachedCopy[at(p)];
    }
    return s.outputPointOfSourcePoint[at(p)];
}

void fillGroup(EdgeGroup& to, const EdgeGroup& from, const Layout& layout, const Scratch& s) {
    from.forEachEdge([&](int64_t a, int64_t b) {
        // A split edge is covered by its pieces instead.
        const uint64_t key =
            (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint64_t>(std::max(a, b));
        // Edges with an end that was not kept are left to the triangle pass below.
        if (!layout.keptPoints[at(a)] || !layout.keptPoints[at(b)] ||
            std::binary_search(layout.splitEdges.begin(), layout.splitEdges.end(), key)) {
            return;
        }
        const int32_t pa = keptOutputPoint(a, layout, s);
        const int32_t pb = keptOutputPoint(b, layout, s);
        if (pa >= 0 && pb >= 0 && pa != pb) {
            to.add(pa, pb);
        }
    });
    const TrackedVector<int32_t>& triangles = s.remesher.triangles;
    for (size_t k = 0; k < triangles.size(); ++k) {
        // Steps to the next corner within the triangle: from 3 to 4, but from 5 back to 3.
        const size_t next = k % 3 == 2 ? k - 2 : k + 1;
        const int32_t p = s.outputPointOfRemesherPoint[at(triangles[k])];
        const int32_t q = s.outputPointOfRemesherPoint[at(triangles[next])];
        const std::optional<Place> pp = placeOf(p, s);
        const std::optional<Place> pq = placeOf(q, s);
        if (!pp || !pq) {
            continue;
        }
        const std::optional<Place> edge = sourceEdge(*pp, *pq);
        // An edge may be stored in either direction, so both are looked up. The same test on the
        // target is needed because two triangles sharing an edge bring it up twice.
        if (edge && (from.contains(edge->a, edge->b) || from.contains(edge->b, edge->a)) && p != q &&
            !to.contains(p, q) && !to.contains(q, p)) {
            to.add(p, q);
        }
    }
}

}  // namespace

bool isValidGroupName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (const char ch : name) {
        const bool ok =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void carryEdgeGroups(Detail& output, const Detail& source, const Layout& layout, const Scratch& s) {
    const StringsTable* names = source.strings();
    if (!names) {
        return;
    }
    TrackedString name;
    for (const TrackedPtr<EdgeGroup>& g : source.edgeGroups.live) {
        name.clear();
        // Skips a group whose name can't be read or is not valid, and one whose name the output
        // already has, so the first group of a name wins.
        if (!names->get(g->nameId(), name) || !isValidGroupName(name) || output.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* to = output.edgeGroups.create(name, g->internal());
        if (to) {
            fillGroup(*to, *g, layout, s);
        }
    }
}

void writeHardEdgeGroup(Detail& output, std::string_view name, const Scratch& s) {
    // Repeats until no group of this name is left. This happens before the name is checked, so an
    // invalid name still clears the old groups but creates none.
    while (output.edgeGroups.remove(name)) {
    }
    if (!isValidGroupName(name)) {
        return;
    }
    EdgeGroup* group = output.edgeGroups.create(name, false);
    if (!group) {
        return;
    }
    const TrackedVector<int32_t>& triangles = s.remesher.triangles;
    const TrackedVector<uint8_t>& hard = s.remesher.hardEdges;
    for (size_t k = 0; k < triangles.size() && k < hard.size(); ++k) {
        if (!hard[k]) {
            continue;
        }
        const size_t next = k % 3 == 2 ? k - 2 : k + 1;
        const int32_t p = s.outputPointOfRemesherPoint[at(triangles[k])];
        const int32_t q = s.outputPointOfRemesherPoint[at(triangles[next])];
        if (p != q && !group->contains(p, q) && !group->contains(q, p)) {
            group->add(p, q);
        }
    }
}

}  // namespace zv::geo::remesh
