#include "geo/bevel/bevel_mesh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/page_attribute.h"

namespace zv::geo::bevel {

namespace {

void readPositions(const Detail& in, BevelScratch& s) {
    const int64_t count = in.pointCount();
    s.positions.resize(static_cast<size_t>(count));
    const auto& P = std::get<PageAttribute<float>>(in.P()->values);
    const auto t = static_cast<int32_t>(P.tupleSize());
    for (int64_t b = 0; b < count;) {
        const int64_t e = std::min(count, (b & ~kPageMask) + kPageSize);
        const PageSlot& slot = P.slot(b >> kPageShift);
        if (isConstantSlot(slot)) {
            const math::Vec3d c{PageAttribute<float>::constantComponent(slot, 0, t),
                                PageAttribute<float>::constantComponent(slot, 1, t),
                                PageAttribute<float>::constantComponent(slot, 2, t)};
            std::fill(s.positions.begin() + b, s.positions.begin() + e, c);
        } else {
            const float* values = PageAttribute<float>::pageValues(slot);
            for (int64_t p = b; p < e; ++p) {
                const float* v = values + (p & kPageMask) * t;
                s.positions[static_cast<size_t>(p)] = {v[0], v[1], v[2]};
            }
        }
        b = e;
    }
}

bool isMeshPolygon(const Detail& in, int64_t prim, const PrimitiveInfo& info) {
    return info.closed && info.vertexCount >= 3 && in.primitiveKind(prim) == 0;
}

void linkPolygon(const Detail& in, int64_t prim, BevelScratch& s) {
    const PrimitiveInfo info = in.primitiveInfo(prim);
    if (!isMeshPolygon(in, prim, info)) {
        return;
    }
    const auto first = static_cast<int32_t>(info.start);
    math::Vec3d sum{};
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        const int32_t v = first + k;
        const int32_t w = k == info.vertexCount - 1 ? first : v + 1;
        s.halfEdgePrim[static_cast<size_t>(v)] = static_cast<int32_t>(prim);
        s.nextHalfEdge[static_cast<size_t>(v)] = w;
        s.prevHalfEdge[static_cast<size_t>(w)] = v;
        const math::Vec3d& a = s.positions[static_cast<size_t>(in.vertexPoint.get(v, 0))];
        const math::Vec3d& b = s.positions[static_cast<size_t>(in.vertexPoint.get(w, 0))];
        sum += {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    const double l2 = math::lengthSquared(sum);
    if (l2 > 0) {
        s.polygonNormals[static_cast<size_t>(prim)] = sum * (-1.0 / std::sqrt(l2));
    }
}

void linkPolygons(const Detail& in, BevelScratch& s) {
    const auto vertices = static_cast<size_t>(in.vertexCount());
    s.halfEdgePrim.assign(vertices, -1);
    s.nextHalfEdge.assign(vertices, -1);
    s.prevHalfEdge.assign(vertices, -1);
    s.polygonNormals.assign(static_cast<size_t>(in.primitiveCount()), math::Vec3d{});
    // Each polygon writes only its own half-edges and normal.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, in.primitiveCount(), 4096),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
                              linkPolygon(in, prim, s);
                          }
                      });
}

void pairHalfEdges(const Detail& in, BevelScratch& s) {
    const auto vertices = static_cast<size_t>(in.vertexCount());
    s.twinHalfEdge.assign(vertices, -1);
    s.halfEdgeBroken.assign(vertices, 0);
    s.edgeMap.clear();
    const auto pointOf = [&](int32_t v) {
        return in.vertexPoint.get(v, 0);
    };
    for (size_t i = 0; i < vertices; ++i) {
        const auto v = static_cast<int32_t>(i);
        if (s.halfEdgePrim[i] < 0) {
            continue;
        }
        const int64_t p = pointOf(v);
        const int64_t q = pointOf(s.nextHalfEdge[i]);
        if (p == q) {
            s.halfEdgeBroken[i] = 1;
            continue;
        }
        const int64_t key = edgeKey(p, q);
        const std::optional<int64_t> first = s.edgeMap.insertOrFind(key, v);
        if (!first) {
            continue;
        }
        const auto u = static_cast<int32_t>(*first);
        const auto ui = static_cast<size_t>(u);
        if (s.twinHalfEdge[ui] < 0 && s.halfEdgeBroken[ui] == 0 && pointOf(u) == q) {
            s.twinHalfEdge[ui] = v;
            s.twinHalfEdge[i] = u;
        } else {
            s.halfEdgeBroken[ui] = 1;
        }
    }
    const auto unpair = [&](size_t v) {
        const int32_t t = s.twinHalfEdge[v];
        s.twinHalfEdge[v] = -1;
        s.twinHalfEdge[static_cast<size_t>(t)] = -1;
    };
    for (size_t v = 0; v < vertices; ++v) {
        if (s.halfEdgeBroken[v] && s.twinHalfEdge[v] >= 0) {
            unpair(v);
        }
    }
    // The first half-edge met on a paired edge is the lower of the pair: a
    // pair is only ever made with the edge's first half-edge.
    for (size_t v = 0; v < vertices; ++v) {
        const int32_t t = s.twinHalfEdge[v];
        if (t >= 0 && s.halfEdgeBroken[static_cast<size_t>(std::min(static_cast<int32_t>(v), t))]) {
            unpair(v);
        }
    }
}

void gatherPointHalfEdges(const Detail& in, BevelScratch& s) {
    const auto points = static_cast<size_t>(in.pointCount());
    const auto vertices = static_cast<size_t>(in.vertexCount());
    s.pointHalfEdgeStart.assign(points + 1, 0);
    for (size_t v = 0; v < vertices; ++v) {
        if (s.halfEdgePrim[v] >= 0) {
            ++s.pointHalfEdgeStart[static_cast<size_t>(in.vertexPoint.get(static_cast<int64_t>(v), 0)) + 1];
        }
    }
    for (size_t p = 0; p < points; ++p) {
        s.pointHalfEdgeStart[p + 1] += s.pointHalfEdgeStart[p];
    }
    s.pointHalfEdges.resize(static_cast<size_t>(s.pointHalfEdgeStart[points]));
    TrackedVector<int32_t>& cursor = s.pointCursor;
    cursor.assign(s.pointHalfEdgeStart.begin(), s.pointHalfEdgeStart.end() - 1);
    for (size_t v = 0; v < vertices; ++v) {
        if (s.halfEdgePrim[v] >= 0) {
            const auto p = static_cast<size_t>(in.vertexPoint.get(static_cast<int64_t>(v), 0));
            s.pointHalfEdges[static_cast<size_t>(cursor[p]++)] = static_cast<int32_t>(v);
        }
    }
}

}  // namespace

void buildBevelMesh(const Detail& in, BevelScratch& s) {
    readPositions(in, s);
    linkPolygons(in, s);
    pairHalfEdges(in, s);
    gatherPointHalfEdges(in, s);
}

}  // namespace zv::geo::bevel
