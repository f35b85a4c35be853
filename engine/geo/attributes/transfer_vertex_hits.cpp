/*
 * Finds the closest source surface point for each selected destination vertex and records it as a
 * primitive, a part and up to three weights. runVertexStage collects the usable primitives, builds
 * the tree, resets the results and runs findVertexHits over ranges in parallel. Each search walks
 * the tree nearest first, measures candidates with closestOnPrimitive and rebuilds the winning
 * point with vertexWeight before accepting it. The weights can only be read together with the
 * shape from primShape, so closestOnPrimitive and vertexWeight must change together. Tasks share
 * the tree read-only and write only the slots of their own vertices.
 */
#include "geo/attributes/transfer_vertex_hits.h"

#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/math/bilinear.h"
#include "core/math/closest.h"
#include "core/page_attribute.h"
#include "geo/attributes/selection_runs.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::attributes {

namespace {

// The best candidate so far, in double precision until it is narrowed into a VertexHit. The
// infinite distance lets any finite candidate win, and primitive -1 means none has.
struct Closest {
    double d2 = std::numeric_limits<double>::infinity();
    int32_t primitive = -1;
    // The segment of a polyline or the fan edge of a polygon; 0 for the other shapes.
    int32_t part = 0;
    double w0 = 0, w1 = 0, w2 = 0;
};

double distance2(const math::Vec3d& a, const math::Vec3d& b) {
    const math::Vec3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The positions of one source primitive's vertices.
class Corners {
public:
    Corners(const Detail& d, const PageAttribute<float>& p, int64_t start) : d_(d), p_(p), start_(start) {}
    // Takes an index relative to the primitive's first vertex and goes through vertexPoint to the
    // shared point on every call, so loops below keep corners in locals.
    math::Vec3d operator[](int64_t i) const {
        const int64_t point = d_.vertexPoint.get(start_ + i, 0);
        return {p_.get(point, 0), p_.get(point, 1), p_.get(point, 2)};
    }

private:
    const Detail& d_;
    const PageAttribute<float>& p_;
    int64_t start_;
};

// Leaves primitive at -1 for the caller to fill in. At least one vertex is required, because the
// point case reads corner 0.
Closest closestOnPrimitive(const Corners& c, int32_t t, bool closed, const math::Vec3d& q) {
    Closest best;
    switch (primShape(t, closed)) {
        case PrimShape::Point:
            best.d2 = distance2(q, c[0]);
            best.w0 = 1;
            break;
        case PrimShape::Polyline:
            for (int32_t k = 0; k + 1 < t; ++k) {
                const math::Vec3d a = c[k];
                const math::Vec3d b = c[k + 1];
                const double s = math::closestOnSegment(q, a, b);
                const double d2 = distance2(q, a * (1 - s) + b * s);
                // The first segment is taken unconditionally, so best describes a real segment
                // whatever its distance. A parameter s of 0.25 is stored as weights 0.75 and 0.25.
                if (k == 0 || d2 < best.d2) {
                    best = {d2, -1, k, 1 - s, s, 0};
                }
            }
            break;
        case PrimShape::Triangle: {
            const math::Vec3d a = c[0];
            const math::Vec3d b = c[1];
            const math::Vec3d e = c[2];
            double u = 0, v = 0, w = 0;
            math::closestOnTriangle(q, a, b, e, u, v, w);
            best = {distance2(q, a * u + b * v + e * w), -1, 0, u, v, w};
            break;
        }
        case PrimShape::Quad: {
            double u = 0, v = 0;
            best.d2 = math::closestOnBilinear(c[0], c[1], c[2], c[3], q, u, v);
            // These are the two bilinear coordinates, not vertex weights; vertexWeight expands
            // them to four.
            best.w0 = u;
            best.w1 = v;
            break;
        }
        case PrimShape::Polygon: {
            math::Vec3d centre;
            for (int32_t i = 0; i < t; ++i) {
                centre += c[i];
            }
            centre *= 1.0 / t;
            // The polygon is measured as t triangles around the mean of its corners, the last one
            // wrapping back to corner 0. Here w0 belongs to the centre, w1 to corner k and w2 to
            // the next.
            for (int32_t k = 0; k < t; ++k) {
                const math::Vec3d a = c[k];
                const math::Vec3d b = c[(k + 1) % t];
                double u = 0, v = 0, w = 0;
                math::closestOnTriangle(q, centre, a, b, u, v, w);
                const double d2 = distance2(q, centre * u + a * v + b * w);
                if (k == 0 || d2 < best.d2) {
                    best = {d2, -1, k, u, v, w};
                }
            }
            break;
        }
    }
    return best;
}

}  // namespace

PrimShape primShape(int32_t t, bool closed) {
    if (t <= 1) {
        return PrimShape::Point;
    }
    // Two vertices make a polyline even when closed, so the triangle, quad and polygon cases have
    // at least three.
    if (t == 2 || !closed) {
        return PrimShape::Polyline;
    }
    if (t == 3) {
        return PrimShape::Triangle;
    }
    return t == 4 ? PrimShape::Quad : PrimShape::Polygon;
}

double vertexWeight(PrimShape shape, int32_t t, const VertexHit& hit, int32_t i) {
    const double w0 = hit.w0;
    const double w1 = hit.w1;
    const double w2 = hit.w2;
    switch (shape) {
        case PrimShape::Point:
            return i == 0 ? 1 : 0;
        case PrimShape::Polyline:
            return i == hit.part ? w0 : (i == hit.part + 1 ? w1 : 0);
        case PrimShape::Triangle:
            return i == 0 ? w0 : (i == 1 ? w1 : (i == 2 ? w2 : 0));
        case PrimShape::Quad: {
            // The corners run around the quad: w0 0.25 and w1 0.5 give 0.375, 0.375, 0.125 and
            // 0.125, which add up to 1.
            const double weights[] = {(1 - w0) * (1 - w1), (1 - w0) * w1, w0 * w1, w0 * (1 - w1)};
            return i < 4 ? weights[i] : 0;
        }
        case PrimShape::Polygon:
            // The centre's weight is shared equally by all vertices. For t 5, part 4 and weights
            // 0.5, 0.3, 0.2, each vertex gets 0.1, vertex 4 rises to 0.4 and vertex 0, by the
            // wrap, to 0.3.
            return w0 / t + (i == hit.part ? w1 : 0) + (i == (hit.part + 1) % t ? w2 : 0);
    }
    return 0;
}

void findVertexHits(const Detail& source, const Detail& dest, const TransferSettings& settings,
                    TransferScratch& s, int64_t begin, int64_t end) {
    const TrackedVector<PrimBvh::Node>& nodes = s.bvh.nodes();
    const TrackedVector<PrimBvh::Entry>& entries = s.bvh.entries();
    // Positions must be stored as floats on both sides, or std::get throws.
    const auto& sp = std::get<PageAttribute<float>>(source.P()->values);
    const auto& dp = std::get<PageAttribute<float>>(dest.P()->values);
    // A vertex far from the source visits much of the hierarchy.
    StopCounter searches(settings.stop, kQueriesPerLook);
    for (int64_t x = begin; x < end; ++x) {
        if (!s.destVertices.contains(x)) {
            continue;
        }
        searches.add(1);
        const int64_t point = dest.vertexPoint.get(x, 0);
        const math::Vec3d q{dp.get(point, 0), dp.get(point, 1), dp.get(point, 2)};
        if (nodes.empty()) {
            continue;
        }
        Closest best;
        // The bound is passed as a callback, so it tightens whenever a leaf improves best.
        spatial::walkNearestFirst(
            [&](int32_t index, int32_t& left, int32_t& right) {
                const PrimBvh::Node& node = nodes[index];
                // In an inner node, one with count 0, first is the left child and the right one
                // follows it; in a leaf, first is the start of its entries.
                left = node.first;
                right = node.first + 1;
                return node.count == 0;
            },
            [&](int32_t index) {
                return spatial::boxDistance2(nodes[index].box.min, nodes[index].box.max, q);
            },
            [&] { return best.d2; },
            [&](int32_t index) {
                const PrimBvh::Node& node = nodes[index];
                for (int32_t i = node.first; i < node.first + node.count; ++i) {
                    const int32_t prim = entries[i].primitive;
                    const PrimitiveInfo info = source.primitiveInfo(prim);
                    Closest c =
                        closestOnPrimitive(Corners(source, sp, info.start), info.vertexCount, info.closed, q);
                    // At equal distance the lower primitive number wins, so 7 replaces 12 and the
                    // order of entries does not decide. A NaN distance fails both tests and never
                    // becomes a hit.
                    if (c.d2 < best.d2 || (c.d2 == best.d2 && std::isfinite(c.d2) && prim < best.primitive)) {
                        c.primitive = prim;
                        best = c;
                    }
                }
            });
        if (best.primitive < 0) {
            continue;
        }
        const VertexHit hit{best.primitive, best.part, static_cast<float>(best.w0),
                            static_cast<float>(best.w1), static_cast<float>(best.w2)};
        const PrimitiveInfo info = source.primitiveInfo(hit.primitive);
        const PrimShape shape = primShape(info.vertexCount, info.closed);
        const Corners corners(source, sp, info.start);
        // The point is rebuilt from the narrowed float weights, so the distance limit and the
        // blend apply to the same point that the attribute values will be interpolated at.
        math::Vec3d at;
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            at += corners[i] * vertexWeight(shape, info.vertexCount, hit, i);
        }
        const double d2 = distance2(q, at);
        // A distance equal to the limit is still accepted. A rejected vertex keeps the reset
        // values.
        if (d2 > settings.maxD2) {
            continue;
        }
        s.hits[x] = hit;
        s.vertexBlend[x] = blendFactor(settings.blend, d2);
    }
}

void runVertexStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                    TransferScratch& s) {
    s.primitives.clear();
    forEachSelectedRun(s.sourcePrimitives.bits, source.primitiveCount(), [&](int64_t begin, int64_t end) {
        for (int64_t p = begin; p < end; ++p) {
            // Empty primitives are left out because measuring one would read a corner it does not
            // have.
            if (source.primitiveInfo(p).vertexCount > 0) {
                s.primitives.push_back(static_cast<int32_t>(p));
            }
        }
    });
    settings.stop.check();
    s.bvh.build(source, s.primitives, settings.stop);
    settings.stop.check();
    const int64_t n = dest.vertexCount();
    // The search writes only accepted hits, so both arrays must be reset first or results of an
    // earlier run would remain.
    s.hits.assign(static_cast<size_t>(n), VertexHit{});
    s.vertexBlend.assign(static_cast<size_t>(n), 1.0f);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, n, 256),
        [&](const tbb::blocked_range<int64_t>& r) {
            findVertexHits(source, dest, settings, s, r.begin(), r.end());
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::attributes
