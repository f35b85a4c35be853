/*
 * Holds the tests that decide whether a point, primitive or edge passes the region, normal and
 * edge filters, along with the keys and seed lookup for the random one. The tests only read the
 * Topology, whose positions, normals and edge tables must be built beforehand. computeEdgeDepth is
 * the exception: it fills t.depth, which elementQualifiesByEdges reads for points when depth is in
 * use, so it has to run first.
 */
#include "geo/groups/group_filters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"

namespace zv::geo::groups {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1e-9;

const math::Vec3<double>& pointPosition(const Topology& t, int64_t point) {
    return t.positions[static_cast<std::size_t>(point)];
}

int64_t vertexPointOf(const Topology& t, int64_t v) {
    return t.detail->vertexPoint.get(v, 0);
}

// A zero vector stays zero instead of dividing by zero, and directionPasses treats that as having
// no direction.
math::Vec3<double> unitOrZero(const math::Vec3<double>& v) {
    const double l2 = math::dot(v, v);
    return l2 > 0 ? v / std::sqrt(l2) : math::Vec3<double>{0, 0, 0};
}

// Compares cosines, with n expected at unit length. At an angle of 60 the limit is 0.5: against
// direction (0,0,1), normal (0,0.6,0.8) gives 0.8 and passes, while (0,0,-1) gives -1 and passes
// only with opposite set. The tolerance keeps normals exactly on the limit from failing through
// rounding.
bool directionPasses(const GroupCreateSettings& s, const math::Vec3<double>& n) {
    const math::Vec3<double> d = unitOrZero(s.dir);
    if (math::dot(n, n) == 0 || math::dot(d, d) == 0) {
        return false;
    }
    const double c = std::cos(s.angle * kPi / 180.0) - kTolerance;
    const double nd = math::dot(n, d);
    return nd >= c || (s.opposite && -nd >= c);
}

// Callers ask this before directionPasses, so at the full 180 degrees even elements with a zero
// normal pass, which the direction test would reject.
bool allAngles(const GroupCreateSettings& s) {
    return s.angle >= 179.999999999;
}

bool nonPlanarPasses(const GroupCreateSettings& s, const Topology& t, int64_t prim) {
    const PrimitiveInfo info = t.detail->primitiveInfo(prim);
    // Three or fewer points always lie in one plane.
    if (info.vertexCount < 4) {
        return false;
    }
    math::Vec3<double> m{0, 0, 0};
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        m += pointPosition(t, vertexPointOf(t, info.start + i)) / static_cast<double>(info.vertexCount);
    }
    const math::Vec3<double>& normal = t.primNormals[static_cast<std::size_t>(prim)];
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        const math::Vec3<double> p = pointPosition(t, vertexPointOf(t, info.start + i));
        // Measures each vertex's distance from the plane through the average position along the
        // primitive's normal. With heights 0, 0, 0 and 0.4 along that normal the average is 0.1
        // and the largest distance 0.3, so a tolerance of 0.2 reports it as non-planar. A distance
        // equal to the tolerance still counts as flat.
        if (std::fabs(math::dot(p - m, normal)) > s.nonPlanarTol) {
            return true;
        }
    }
    return false;
}

}  // namespace

AttributeOwner ownerOf(GroupClass c) {
    switch (c) {
        case GroupClass::Primitive:
            return AttributeOwner::Primitive;
        case GroupClass::Vertex:
            return AttributeOwner::Vertex;
        default:
            return AttributeOwner::Point;
    }
}

// Type 0 is a box and any other value an ellipsoid with the same extents. For size (2,2,4) around
// the origin, point (0.8,0.8,0) is inside the box, but its ellipsoid sum is 0.64 + 0.64 = 1.28, so
// it is outside there. Negative sizes act like positive ones, and small slacks admit points on the
// surface.
bool insideRegion(const GroupCreateSettings& s, const math::Vec3<double>& p) {
    if (s.boundType == 0) {
        for (int k = 0; k < 3; ++k) {
            // The negated comparison makes a NaN coordinate fail; writing it as a plain
            // greater-than would let it through.
            if (!(std::fabs(p[k] - s.center[k]) <= std::fabs(s.size[k]) * 0.5 + 1e-6)) {
                return false;
            }
        }
        return true;
    }
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double h = std::fabs(s.size[k]) * 0.5;
        const double d = p[k] - s.center[k];
        // A flat axis cannot be divided by, so the point must lie on that plane, within 1e-6, and
        // the axis adds nothing to the sum.
        if (h <= 0) {
            if (!(std::fabs(d) <= 1e-6)) {
                return false;
            }
            continue;
        }
        sum += (d / h) * (d / h);
    }
    return sum <= 1.000001;
}

bool regionPasses(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e) {
    switch (c) {
        case GroupClass::Point:
            return insideRegion(s, pointPosition(t, e));
        case GroupClass::Vertex:
            return insideRegion(s, pointPosition(t, vertexPointOf(t, e)));
        default: {
            const PrimitiveInfo info = t.detail->primitiveInfo(e);
            // Without this check a primitive with no vertices would skip the loop and pass
            // whenever partial is off.
            if (info.vertexCount == 0) {
                return false;
            }
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                const bool inside = insideRegion(s, pointPosition(t, vertexPointOf(t, info.start + i)));
                if (s.partial && inside) {
                    return true;
                }
                if (!s.partial && !inside) {
                    return false;
                }
            }
            // Reaching the end means that no vertex was inside in partial mode, or that all were
            // otherwise.
            return !s.partial;
        }
    }
}

// Only the end points count: an edge that crosses the region with both ends outside fails even in
// partial mode.
bool edgeInRegion(const GroupCreateSettings& s, const Topology& t, int64_t a, int64_t b) {
    const bool ia = insideRegion(s, pointPosition(t, a));
    const bool ib = insideRegion(s, pointPosition(t, b));
    return s.partial ? (ia || ib) : (ia && ib);
}

bool normalPasses(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e) {
    // For primitives the non-planar test replaces the direction test, so the angle has no effect
    // on them while it is on.
    if (c == GroupClass::Primitive && s.nonPlanar) {
        return nonPlanarPasses(s, t, e);
    }
    if (allAngles(s)) {
        return true;
    }
    const math::Vec3<double>& n = c == GroupClass::Point ? t.pointNormals[static_cast<std::size_t>(e)]
                                                         : t.primNormals[static_cast<std::size_t>(e)];
    return directionPasses(s, n);
}

bool edgeNormalPasses(const GroupCreateSettings& s, const Topology& t, int64_t a, int64_t b) {
    if (allAngles(s)) {
        return true;
    }
    // The edge's direction is the normalized sum of its end normals. Opposite normals cancel to
    // zero, and such an edge fails unless all angles are accepted.
    const math::Vec3<double> n =
        unitOrZero(t.pointNormals[static_cast<std::size_t>(a)] + t.pointNormals[static_cast<std::size_t>(b)]);
    return directionPasses(s, n);
}

// The first test that applies decides. Points look only at unshared edges. For other classes an
// edge with two or more primitives is judged by angle when an angle bound is on, and length is
// then not consulted. Edges with one primitive skip the angle and go on to length, which is for
// the edge class only, or to the unshared test.
bool edgeQualifies(const GroupCreateSettings& s, const Topology& t, const Topology::Edge& e, GroupClass c) {
    const bool unsharedPasses = e.count == 1 && s.unshared;
    if (c == GroupClass::Point) {
        return unsharedPasses;
    }
    if (e.count >= 2 && (s.useMinAngle || s.useMaxAngle)) {
        const double cosine = math::dot(t.primNormals[static_cast<std::size_t>(e.prim0)],
                                        t.primNormals[static_cast<std::size_t>(e.prim1)]);
        // Rounding can push the dot product of unit normals just past 1, where acos returns NaN,
        // hence the clamp.
        const double theta = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kPi;
        // Either enabled bound is enough by itself: with a minimum of 80 and a maximum of 20,
        // angles of 90 and 10 pass while 45 does not.
        return (s.useMinAngle && theta >= s.minAngle - kTolerance) ||
               (s.useMaxAngle && theta <= s.maxAngle + kTolerance);
    }
    if (c == GroupClass::Edge && (s.useMinLength || s.useMaxLength)) {
        const double len = math::length(pointPosition(t, e.a) - pointPosition(t, e.b));
        return (s.useMinLength && len >= s.minLength - kTolerance) ||
               (s.useMaxLength && len <= s.maxLength + kTolerance);
    }
    return unsharedPasses;
}

bool elementQualifiesByEdges(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e) {
    if (c == GroupClass::Point) {
        // Depth and edges are alternatives: a point the depth search reached passes at once, and
        // any other still passes through one qualifying edge.
        if (s.useDepth && t.depth[static_cast<std::size_t>(e)] >= 0) {
            return true;
        }
        for (const int64_t edge : t.pointEdges[static_cast<std::size_t>(e)]) {
            if (edgeQualifies(s, t, t.edges[static_cast<std::size_t>(edge)], c)) {
                return true;
            }
        }
        return false;
    }
    const PrimitiveInfo info = t.detail->primitiveInfo(e);
    const int32_t count = info.vertexCount;
    const int32_t edges = info.closed && count > 2 ? count : count - 1;
    for (int32_t i = 0; i < edges; ++i) {
        const int64_t found =
            t.findEdge(vertexPointOf(t, info.start + i), vertexPointOf(t, info.start + (i + 1) % count));
        if (found >= 0 && edgeQualifies(s, t, t.edges[static_cast<std::size_t>(found)], c)) {
            return true;
        }
    }
    return false;
}

// Ordering the ends gives an edge the same key from either direction: 3-7 and 7-3 both give 3 *
// 2^32 + 7 = 12884901895.
uint64_t edgeRandomKey(int64_t a, int64_t b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return (lo << 32) ^ hi;
}

const Attribute* seedAttribute(const Detail& d, AttributeOwner owner, const GroupCreateSettings& s) {
    if (!s.useSeedAttrib) {
        return nullptr;
    }
    const Attribute* a = d.findAttribute(owner, s.seedAttrib);
    // A missing attribute and a string attribute both give null, which makes the caller fall back
    // to the element index.
    return a && a->storage != Storage::String ? a : nullptr;
}

// Searches breadth first from the depth group's points and stores the number of edges to the
// nearest one, or -1 where it did not reach. On a chain 0-1-2-3 starting at 0 with two steps, the
// depths become 0, 1, 2 and -1.
bool computeEdgeDepth(const GroupCreateSettings& s, Topology& t, PatternScratch* scratch,
                      TrackedString& error) {
    const int64_t n = t.detail->pointCount();
    t.depthStart.owner = AttributeOwner::Point;
    t.depthStart.setOrdered(false);
    t.depthStart.bits.reset(n);
    if (!parseElementPattern(*t.detail, AttributeOwner::Point, s.depthGroup, t.depthStart, &error, scratch)) {
        return false;
    }
    t.depth.assign(static_cast<std::size_t>(n), -1);
    t.frontier.clear();
    t.depthStart.bits.forEachSetBit(0, n, [&](int64_t p) {
        t.depth[static_cast<std::size_t>(p)] = 0;
        t.frontier.push_back(p);
    });
    // With no steps to take, the starting points keep depth 0 and are the only ones reached.
    if (s.depthSteps <= 0) {
        return true;
    }
    t.buildPointEdges();
    // A long chain of points makes many short levels: the points count
    // their edges.
    StopCounter walked(t.stop, kStopStretch);
    for (int32_t level = 1; !t.frontier.empty(); ++level) {
        t.nextFrontier.clear();
        for (const int64_t p : t.frontier) {
            const TrackedVector<int64_t>& pointEdges = t.pointEdges[static_cast<std::size_t>(p)];
            // The extra 1 makes points without edges count towards the next look at the stop too.
            walked.add(static_cast<int64_t>(pointEdges.size()) + 1);
            for (const int64_t edge : pointEdges) {
                const Topology::Edge& e = t.edges[static_cast<std::size_t>(edge)];
                const int64_t q = e.a == p ? e.b : e.a;
                // Levels are finished one at a time, so the first visit gives the smallest depth,
                // and a point that already has one is not queued again.
                if (t.depth[static_cast<std::size_t>(q)] < 0) {
                    t.depth[static_cast<std::size_t>(q)] = level;
                    t.nextFrontier.push_back(q);
                }
            }
        }
        t.frontier.swap(t.nextFrontier);
        // Tested after the level is marked, so points exactly depthSteps edges away are included.
        if (level >= s.depthSteps) {
            break;
        }
    }
    return true;
}

}  // namespace zv::geo::groups
