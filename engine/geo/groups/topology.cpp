/*
 * Derives lookup tables from the bound detail, each on first request. Every build function returns
 * at once if its flag is set and otherwise calls the builds it depends on: normals need positions,
 * point normals may need primitive normals, and point edge lists need the unique edges. Edges come
 * from sorting one item per primitive side and merging equal neighbours, and that order also
 * serves the lookup by end points. Bind must come first, and again whenever the geometry changes,
 * since the flags are reset only there.
 */
#include "geo/groups/topology.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <tbb/parallel_sort.h>

#include "core/attribute.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"

namespace zv::geo::groups {

namespace {

constexpr std::size_t kParallelSortItems = 500;

// The negated test also sends a NaN length to the zero vector, which a plain l2 <= 0 would let
// through to the division.
math::Vec3<double> unitOrZero(const math::Vec3<double>& v) {
    const double l2 = math::dot(v, v);
    if (!(l2 > 0)) {
        return {0, 0, 0};
    }
    return v / std::sqrt(l2);
}

// Ascending by a, then b, then primitive.
struct ItemLess {
    // Having the primitive as last key puts repeated uses of an edge by one primitive side by
    // side, which the merge in buildEdges relies on.
    bool operator()(const Topology::Item& l, const Topology::Item& r) const {
        if (l.a != r.a) {
            return l.a < r.a;
        }
        if (l.b != r.b) {
            return l.b < r.b;
        }
        return l.prim < r.prim;
    }
};

}  // namespace

Topology::Topology()
    : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
      pass(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
      depthStart(nullptr, {}, AttributeOwner::Point, 0, false, false),
      selectionEdges(nullptr, {}, false),
      allEdges(nullptr, {}, false) {}

// Only the flags are reset. The tables keep their old contents and storage until the matching
// build runs, so call the build before reading a table.
void Topology::bind(Detail* d, const CookStop& cookStop) {
    detail = d;
    stop = cookStop;
    positionsBuilt = false;
    primNormalsBuilt = false;
    pointNormalsBuilt = false;
    edgesBuilt = false;
    pointEdgesBuilt = false;
}

void Topology::buildPositions() {
    if (positionsBuilt) {
        return;
    }
    positionsBuilt = true;
    const int64_t n = detail->pointCount();
    positions.resize(static_cast<std::size_t>(n));
    const Attribute* p = detail->P();
    if (!p) {
        // Without a position attribute every point sits at the origin, so later builds can still
        // index positions by point.
        std::fill(positions.begin(), positions.end(), math::Vec3<double>{0, 0, 0});
        return;
    }
    // Float pages are read directly; any other storage goes through the converting accessor.
    const auto* values = std::get_if<PageAttribute<float>>(&p->values);
    for (int64_t i = 0; i < n; ++i) {
        checkStretch(stop, i);
        if (values) {
            positions[i] = {values->get(i, 0), values->get(i, 1), values->get(i, 2)};
        } else {
            positions[i] = {p->getAsDouble(i, 0), p->getAsDouble(i, 1), p->getAsDouble(i, 2)};
        }
    }
}

void Topology::buildPrimNormals() {
    if (primNormalsBuilt) {
        return;
    }
    primNormalsBuilt = true;
    // Positions must be complete before the parallel loop, whose threads only read them. Each
    // primitive writes just its own slot, so no locking is needed.
    buildPositions();
    const int64_t n = detail->primitiveCount();
    primNormals.resize(static_cast<std::size_t>(n));
    stop.check();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t prim = first; prim < last; ++prim) {
            const PrimitiveInfo info = detail->primitiveInfo(prim);
            math::Vec3<double> sum{0, 0, 0};
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                const math::Vec3<double>& p = positions[detail->vertexPoint.get(info.start + i, 0)];
                const math::Vec3<double>& q =
                    positions[detail->vertexPoint.get(info.start + (i + 1) % info.vertexCount, 0)];
                // Sums over all sides, so no single corner decides the normal and non-planar
                // polygons work too. For the unit square (0,0), (1,0), (1,1), (0,1) in the xy
                // plane sum.z is 2, and the negation below makes the normal (0, 0, -1).
                sum.x += (p.y - q.y) * (p.z + q.z);
                sum.y += (p.z - q.z) * (p.x + q.x);
                sum.z += (p.x - q.x) * (p.y + q.y);
            }
            primNormals[prim] = unitOrZero(-sum);
        }
    });
}

void Topology::buildPointNormals() {
    if (pointNormalsBuilt) {
        return;
    }
    pointNormalsBuilt = true;
    buildPositions();
    const int64_t n = detail->pointCount();
    pointNormals.assign(static_cast<std::size_t>(n), math::Vec3<double>{0, 0, 0});
    // An existing numeric N with at least three components wins: it is normalized and the
    // primitive normals are not built here.
    const Attribute* given = detail->findAttribute(AttributeOwner::Point, "N");
    if (given && given->storage != Storage::String && given->tupleSize >= 3) {
        for (int64_t i = 0; i < n; ++i) {
            checkStretch(stop, i);
            pointNormals[i] =
                unitOrZero({given->getAsDouble(i, 0), given->getAsDouble(i, 1), given->getAsDouble(i, 2)});
        }
        return;
    }
    buildPrimNormals();
    const int64_t prims = detail->primitiveCount();
    for (int64_t prim = 0; prim < prims; ++prim) {
        checkStretch(stop, prim);
        const PrimitiveInfo info = detail->primitiveInfo(prim);
        // Other primitives contribute nothing, so a point used only by them keeps a zero normal.
        if (!info.closed || info.vertexCount < 3 || detail->primitiveKind(prim) != 0) {
            continue;
        }
        const int32_t count = info.vertexCount;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t c = detail->vertexPoint.get(info.start + i, 0);
            // Adding count keeps the index non-negative at the first corner, where i - 1 is -1.
            const int64_t p = detail->vertexPoint.get(info.start + (i - 1 + count) % count, 0);
            const int64_t q = detail->vertexPoint.get(info.start + (i + 1) % count, 0);
            const math::Vec3<double> v = unitOrZero(positions[p] - positions[c]);
            const math::Vec3<double> w = unitOrZero(positions[q] - positions[c]);
            // Weighting by corner angle makes the result independent of how a flat face is split:
            // two 45 degree corners add as much as one of 90. The clamp matters because rounding
            // can push the dot product past 1, where acos returns NaN.
            const double alpha = std::acos(std::clamp(math::dot(v, w), -1.0, 1.0));
            pointNormals[c] += primNormals[prim] * alpha;
        }
    }
    for (std::size_t i = 0; i < pointNormals.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        pointNormals[i] = unitOrZero(pointNormals[i]);
    }
}

void Topology::buildEdges() {
    if (edgesBuilt) {
        return;
    }
    edgesBuilt = true;
    items.clear();
    edges.clear();
    items.reserve(static_cast<std::size_t>(detail->vertexCount()));
    const int64_t prims = detail->primitiveCount();
    for (int64_t prim = 0; prim < prims; ++prim) {
        checkStretch(stop, prim);
        const PrimitiveInfo info = detail->primitiveInfo(prim);
        const int32_t count = info.vertexCount;
        // An open run of 4 vertices has 3 sides, a closed one 4. A closed primitive with 2
        // vertices keeps 1, since its closing side would repeat the same point pair.
        const int32_t uses = count - 1 + (info.closed && count >= 3 ? 1 : 0);
        for (int32_t j = 0; j < uses; ++j) {
            const long long a = detail->vertexPoint.get(info.start + j, 0);
            const long long b = detail->vertexPoint.get(info.start + (j + 1) % count, 0);
            // A side whose ends share a point is no edge; skipping it keeps a < b strict.
            if (a == b) {
                continue;
            }
            // Ordering the ends lets sides walked in opposite directions by two primitives meet as
            // the same edge.
            items.push_back({std::min(a, b), std::max(a, b), prim});
        }
    }
    stop.check();
    if (items.size() >= kParallelSortItems) {
        tbb::parallel_sort(items.begin(), items.end(), ItemLess{});
    } else {
        std::sort(items.begin(), items.end(), ItemLess{});
    }
    stop.check();
    for (std::size_t i = 0; i < items.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const Item& item = items[i];
        // Sorted items of one edge are adjacent, so comparing with the last edge is enough to
        // detect a new one.
        if (edges.empty() || edges.back().a != item.a || edges.back().b != item.b) {
            edges.push_back({item.a, item.b, -1, -1, 0});
        }
        Edge& e = edges.back();
        // For sorted primitives 4, 4, 7 the second 4 is skipped, giving prim0 = 4, prim1 = 7 and
        // count 2.
        if (e.count > 0 && item.prim == e.prim0) {
            continue;
        }
        if (e.count == 0) {
            e.prim0 = item.prim;
        } else if (e.count == 1) {
            e.prim1 = item.prim;
        }
        ++e.count;
    }
}

void Topology::buildPointEdges() {
    if (pointEdgesBuilt) {
        return;
    }
    pointEdgesBuilt = true;
    buildEdges();
    // Clearing the inner lists one by one lets those that survive the resize reuse their storage.
    for (TrackedVector<int64_t>& list : pointEdges) {
        list.clear();
    }
    pointEdges.resize(static_cast<std::size_t>(detail->pointCount()));
    for (std::size_t e = 0; e < edges.size(); ++e) {
        checkStretch(stop, static_cast<int64_t>(e));
        // Edges are entered under both ends in index order, so each point's list is ascending.
        pointEdges[edges[e].a].push_back(static_cast<int64_t>(e));
        pointEdges[edges[e].b].push_back(static_cast<int64_t>(e));
    }
}

// Binary search over the order left by buildEdges, which must have run before. The ends may come
// in either order: 7, 3 is looked up as 3, 7.
int64_t Topology::findEdge(int64_t a, int64_t b) const {
    const long long lo = std::min(a, b);
    const long long hi = std::max(a, b);
    auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(lo, hi),
                               [](const Edge& e, const std::pair<long long, long long>& key) {
                                   return e.a != key.first ? e.a < key.first : e.b < key.second;
                               });
    if (it == edges.end() || it->a != lo || it->b != hi) {
        return -1;
    }
    return it - edges.begin();
}

}  // namespace zv::geo::groups
