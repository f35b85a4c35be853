/*
 * Answers, for an output element, which input elements supply its values, and runs the transfer
 * for points, vertices, primitives and the detail. The source functions return weighted indices
 * for attributes, while the origin functions return a single index for groups, whose membership is
 * not blended. Both rest on the same split: indices below the copied counts lead to copied
 * primitives, the rest to the reducer's polygons and corners. The reducer must have run and
 * outPointSrc and the copied lists must be filled before any query.
 */
#include "geo/cleanup/polyreduce_sources.h"

#include <algorithm>

#include "core/index_at.h"
#include "core/math/closest.h"
#include "geo/attributes/sop_xfer.h"

namespace zv::geo::cleanup {

namespace {

// The square is enough for comparing distances and saves a root.
double squaredLength(const math::Vec3d& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

}  // namespace

PolyReduceSources::PolyReduceSources(const Detail& input, const PolyReduceScratch& scratch,
                                     const TrackedVector<int32_t>& copiedPrims,
                                     const TrackedVector<int32_t>& copiedVertexStart, int64_t copiedVertices)
    : input_(input),
      scratch_(scratch),
      copiedPrims_(copiedPrims),
      copiedVertexStart_(copiedVertexStart),
      copiedVertices_(copiedVertices) {}

ElementSource PolyReduceSources::pointSourceOf(int64_t i) const {
    const int32_t p = scratch_.outPointSrc[at(i)];
    const polyreduce::Reducer& r = scratch_.reducer;
    // pointUsed is tested first, so the reducer is asked only about points that its triangles use.
    if (scratch_.pointUsed[at(p)] && r.moved(p)) {
        const int t = r.nearestTriangle(p);
        // With no nearest triangle the point falls through and copies its own input values.
        if (t >= 0) {
            const int32_t* corners = &scratch_.input.triangles[3 * at(t)];
            const TrackedVector<math::Vec3d>& w = scratch_.input.points;
            double u = 0;
            double v = 0;
            double c = 0;
            // The weights are measured among the working positions, which may be rest positions,
            // but the corner indices name input points, so the blended values are the input's.
            math::closestOnTriangle(r.position(p), w[at(corners[0])], w[at(corners[1])], w[at(corners[2])], u,
                                    v, c);
            return sop_xfer::triangleSource(corners[0], corners[1], corners[2], u, v, c);
        }
    }
    return singleSource(p);
}

int64_t PolyReduceSources::pointOriginOf(int64_t i) const {
    // A moved point keeps the group membership of the input point it survived from, even though
    // its attributes are blended.
    return scratch_.outPointSrc[at(i)];
}

ElementSource PolyReduceSources::nearestCornerBlend(int64_t k, const math::Vec3d& q) const {
    const TrackedVector<math::Vec3d>& w = scratch_.input.points;
    const TrackedVector<int32_t>& triangles = scratch_.input.triangles;
    const int32_t first = scratch_.input.polygonStarts[at(k)];
    const int32_t end = scratch_.input.polygonStarts[at(k) + 1];
    // The huge start lets the first measurable triangle win. If no distance compares as smaller,
    // as with NaN, the result is the first corner of the polygon's first triangle.
    double best = 1e300;
    int32_t bestTriangle = first;
    double bu = 1;
    double bv = 0;
    double bw = 0;
    for (int32_t t = first; t < end; ++t) {
        const math::Vec3d& a = w[at(triangles[3 * at(t)])];
        const math::Vec3d& b = w[at(triangles[3 * at(t) + 1])];
        const math::Vec3d& c = w[at(triangles[3 * at(t) + 2])];
        double u = 0;
        double v = 0;
        double x = 0;
        math::closestOnTriangle(q, a, b, c, u, v, x);
        const double d = squaredLength(q - (a * u + b * v + c * x));
        // The strict comparison keeps the earlier triangle on a tie, so the result does not vary
        // between runs.
        if (d < best) {
            best = d;
            bestTriangle = t;
            bu = u;
            bv = v;
            bw = x;
        }
    }
    // cornerVertex runs parallel to triangles, so triangle 5 reads entries 15 to 17. Blending
    // vertices of this one polygon keeps values from across a seam out of the result.
    const int32_t* vertices = &scratch_.cornerVertex[3 * at(bestTriangle)];
    return sop_xfer::triangleSource(vertices[0], vertices[1], vertices[2], bu, bv, bw);
}

ElementSource PolyReduceSources::vertexSourceOf(int64_t i) const {
    if (i < copiedVertices_) {
        // Finds the last start not above i. With starts {0, 4, 7} and i = 5 it lands on 4, so j =
        // 1 and the vertex is number 1 of that primitive. An empty primitive shares its start with
        // the next one, and stepping back from the upper bound picks the later, non-empty one.
        const auto it = std::upper_bound(copiedVertexStart_.begin(), copiedVertexStart_.end(), i) - 1;
        const auto j = static_cast<size_t>(it - copiedVertexStart_.begin());
        return singleSource(input_.primitiveInfo(copiedPrims_[j]).start + (i - *it));
    }
    const polyreduce::Reducer& r = scratch_.reducer;
    const int32_t c = r.corners[at(i - copiedVertices_)];
    const int64_t kept = keptVertex(c);
    if (kept >= 0) {
        return singleSource(kept);
    }
    const int p = r.cornerPoint(c);
    const bool moved = r.moved(p);
    const TrackedVector<int32_t>& starts = scratch_.input.polygonStarts;
    const int32_t triangle = c / 3;
    // Corner 10 lies in triangle 10 / 3 = 3, and with polygonStarts {0, 2, 5} that triangle
    // belongs to polygon 1. The blend is thus limited to the polygon the corner came from.
    const auto k = std::upper_bound(starts.begin(), starts.end(), triangle) - starts.begin() - 1;
    return nearestCornerBlend(k, moved ? r.position(p) : scratch_.input.points[at(p)]);
}

int64_t PolyReduceSources::vertexOriginOf(int64_t i) const {
    if (i < copiedVertices_) {
        // A copied vertex has exactly one source, so its first index is the origin.
        return vertexSourceOf(i).indices[0];
    }
    return keptVertex(scratch_.reducer.corners[at(i - copiedVertices_)]);
}

int64_t PolyReduceSources::keptVertex(int32_t corner) const {
    const polyreduce::Reducer& r = scratch_.reducer;
    const int o = r.cornerOrigin(corner);
    // Both tests guard the lookup: a negative origin must not index cornerVertex, and a moved
    // point no longer sits where the origin's values were taken.
    return o >= 0 && !r.moved(r.cornerPoint(corner)) ? scratch_.cornerVertex[at(o)] : -1;
}

int64_t PolyReduceSources::primOriginOf(int64_t i) const {
    const auto copied = static_cast<int64_t>(copiedPrims_.size());
    if (i < copied) {
        return copiedPrims_[at(i)];
    }
    // Takes two steps, because a reducer polygon's source counts included polygons and polySource
    // turns that into an input primitive. With 3 copied primitives, i = 4 is reducer polygon 1.
    return scratch_.polySource[at(scratch_.reducer.polygons[at(i - copied)].source)];
}

ElementSource PolyReduceSources::primSourceOf(int64_t i) const {
    return singleSource(primOriginOf(i));
}

ElementSource PolyReduceSources::detailSourceOf(int64_t) const {
    return singleSource(0);
}

void transferReducedValues(Detail& output, const Detail& input, const PolyReduceSources& sources) {
    const int64_t points = output.pointCount();
    const int64_t vertices = output.vertexCount();
    const int64_t primitives = output.primitiveCount();
    // Positions are already written when this runs, so a transfer of "P" from the input would undo
    // the moves.
    sop_xfer::transferAttributes(
        output, input, AttributeOwner::Point, points, [&](int64_t i) { return sources.pointSourceOf(i); },
        true);
    sop_xfer::transferGroups(output, input, AttributeOwner::Point, points,
                             [&](int64_t i) { return sources.pointOriginOf(i); });
    sop_xfer::transferAttributes(
        output, input, AttributeOwner::Vertex, vertices, [&](int64_t i) { return sources.vertexSourceOf(i); },
        false);
    sop_xfer::transferGroups(output, input, AttributeOwner::Vertex, vertices,
                             [&](int64_t i) { return sources.vertexOriginOf(i); });
    sop_xfer::transferAttributes(
        output, input, AttributeOwner::Primitive, primitives,
        [&](int64_t i) { return sources.primSourceOf(i); }, false);
    sop_xfer::transferGroups(output, input, AttributeOwner::Primitive, primitives,
                             [&](int64_t i) { return sources.primOriginOf(i); });
    sop_xfer::transferAttributes(
        output, input, AttributeOwner::Detail, 1, [&](int64_t i) { return sources.detailSourceOf(i); },
        false);
}

}  // namespace zv::geo::cleanup
