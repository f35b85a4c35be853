/*
 * Writes the reducer's polygons and corners behind the copied elements, writes all point
 * positions, and carries over the edge groups whose edges still exist. The first three writers run
 * over page ranges in parallel and depend on the counts and pointMap set up beforehand. Positions
 * of moved points come from the reducer directly or, when it worked on rest positions, are mapped
 * back onto the input's shape. Edge groups are handled serially from a hash set of the finished
 * output's edges.
 */
#include "geo/cleanup/polyreduce_topology.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "core/index_at.h"
#include "core/math/vec3.h"
#include "core/valid_name.h"

namespace zv::geo::cleanup {

namespace {

double dot(const math::Vec3d& a, const math::Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

math::Vec3d cross(const math::Vec3d& a, const math::Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

math::Vec3d widened(const PageAttribute<float>& P, int64_t p) {
    return {static_cast<double>(P.get(p, 0)), static_cast<double>(P.get(p, 1)),
            static_cast<double>(P.get(p, 2))};
}

// The reduced point p mapped from the working triangle of its source onto
// the same triangle of inputP: the blended position plus the height above the
// working plane, carried along the input normal and scaled by the root of
// the area ratio.
math::Vec3d restMapped(const PolyReduceScratch& scratch, const PageAttribute<float>& inputP, int32_t p,
                       const ElementSource& s) {
    const TrackedVector<math::Vec3d>& W = scratch.input.points;
    math::Vec3d pb;
    math::Vec3d rb;
    // The same weights blend both shapes, so pb on the input and rb on the working mesh are
    // corresponding points.
    for (int32_t k = 0; k < s.count; ++k) {
        const auto w = static_cast<double>(s.weights[k]);
        pb += widened(inputP, s.indices[k]) * w;
        rb += W[at(s.indices[k])] * w;
    }
    // Without three sources there is no triangle to measure a height from, so the blend is the
    // answer. Three sources come only from a triangle found by nearestTriangle, so the index t
    // below is not negative.
    if (s.count != 3) {
        return pb;
    }
    const int t = scratch.reducer.nearestTriangle(p);
    const int32_t* corners = &scratch.input.triangles[3 * at(t)];
    const math::Vec3d pa = widened(inputP, corners[0]);
    const math::Vec3d nP = cross(widened(inputP, corners[1]) - pa, widened(inputP, corners[2]) - pa);
    const math::Vec3d& wa = W[at(corners[0])];
    const math::Vec3d nW = cross(W[at(corners[1])] - wa, W[at(corners[2])] - wa);
    const double nP2 = dot(nP, nP);
    const double nW2 = dot(nW, nW);
    // Returns the blend when either triangle has no area or a NaN, which also keeps the divisions
    // below away from zero lengths.
    if (!(nW2 > 0 && nP2 > 0)) {
        return pb;
    }
    const double lengthP = std::sqrt(nP2);
    const double lengthW = std::sqrt(nW2);
    // Signed height of the reduced point over the working plane, negative on the back side.
    const double h = dot(scratch.reducer.position(p) - rb, nW) / lengthW;
    // The normals' lengths are twice the areas, so the root of their ratio scales lengths. With
    // lengthW = 1, lengthP = 4 and h = 0.5 the factor is 2 * 0.5 / 4 = 0.25, and 0.25 nP has
    // length 1, twice the original height.
    return pb + nP * (std::sqrt(lengthP / lengthW) * h / lengthP);
}

// Orders the two points so that (5, 2) and (2, 5) share one key, with 2 in the upper half and 5 in
// the lower. Indices must be non-negative and fit 32 bits, or different edges could collide.
uint64_t edgeKey(int64_t a, int64_t b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return (lo << 32) | hi;
}

using EdgeSet =
    std::unordered_set<uint64_t, std::hash<uint64_t>, std::equal_to<uint64_t>, TrackingAllocator<uint64_t>>;

void collectEdges(const Detail& output, EdgeSet& edges) {
    edges.max_load_factor(1.0f);
    // A closed primitive of n vertices adds at most n edges and an open one n - 1, so the vertex
    // count bounds the set and it does not rehash while filling.
    edges.reserve(at(output.vertexCount()));
    for (int64_t q = 0; q < output.primitiveCount(); ++q) {
        const PrimitiveInfo info = output.primitiveInfo(q);
        if (info.vertexCount <= 0) {
            continue;
        }
        const int64_t s = info.start;
        const int64_t n = info.vertexCount;
        for (int64_t k = 0; k + 1 < n; ++k) {
            edges.insert(edgeKey(output.vertexPoint.get(s + k, 0), output.vertexPoint.get(s + k + 1, 0)));
        }
        // Only closed primitives join their last vertex back to the first.
        if (info.closed) {
            edges.insert(edgeKey(output.vertexPoint.get(s + n - 1, 0), output.vertexPoint.get(s, 0)));
        }
    }
}

}  // namespace

void writeReducedPrimitives(Detail& output, int64_t copiedPrims, int64_t copiedVertices,
                            const polyreduce::Reducer& reducer) {
    parallelForPages(output.primitiveCount(), [&](int64_t first, int64_t last) {
        // Skips the copied primitives, which are already written. With 10 copied, a range from 0
        // to 64 starts at 10, reducer polygon 0; a range wholly below 10 does nothing.
        for (int64_t i = std::max(first, copiedPrims); i < last; ++i) {
            const polyreduce::Reducer::Polygon& g = reducer.polygons[at(i - copiedPrims)];
            // firstCorner indexes reducer.corners, and writeReducedVertexPoints lays those corners
            // out in the same order from copiedVertices on. The two offsets must stay equal.
            output.setPrimitive(i, copiedVertices + g.firstCorner, g.cornerCount, true);
        }
    });
}

void writeReducedVertexPoints(Detail& output, int64_t copiedVertices, const TrackedVector<int32_t>& pointMap,
                              const polyreduce::Reducer& reducer) {
    parallelForPages(output.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = std::max(first, copiedVertices); v < last; ++v) {
            const int32_t corner = reducer.corners[at(v - copiedVertices)];
            // The reducer names input points, so pointMap must already hold their output numbers.
            output.setVertexPoint(v, pointMap[at(reducer.cornerPoint(corner))]);
        }
    });
}

void writeReducedPositions(PageAttribute<float>& outputP, const PolyReduceScratch& scratch,
                           const PageAttribute<float>& inputP, bool validRest,
                           const PolyReduceSources& sources) {
    const polyreduce::Reducer& reducer = scratch.reducer;
    parallelForPages(outputP.size(), [&](int64_t first, int64_t last) {
        outputP.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* out = values + (i & kPageMask) * 3;
                const int32_t p = scratch.outPointSrc[at(i)];
                // Unmoved points take the input's floats unchanged. The working position would be
                // wrong for them when it comes from a rest geometry.
                if (!scratch.pointUsed[at(p)] || !reducer.moved(p)) {
                    for (int64_t c = 0; c < 3; ++c) {
                        out[c] = inputP.get(p, c);
                    }
                    continue;
                }
                // Uses the same source as the attribute transfer, so position and values of a
                // moved point blend the same triangle.
                const math::Vec3d q = validRest ? restMapped(scratch, inputP, p, sources.pointSourceOf(i))
                                                : reducer.position(p);
                out[0] = static_cast<float>(q.x);
                out[1] = static_cast<float>(q.y);
                out[2] = static_cast<float>(q.z);
            }
        });
    });
}

void restrictEdgeGroups(Detail& output, const Detail& input, const TrackedVector<int32_t>& pointMap) {
    if (input.edgeGroups.live.empty()) {
        return;
    }
    EdgeSet edges;
    collectEdges(output, edges);
    const auto points = static_cast<int64_t>(pointMap.size());
    TrackedString name;
    for (const TrackedPtr<EdgeGroup>& from : input.edgeGroups.live) {
        name.clear();
        const StringsTable* names = input.strings();
        // Skips a group whose name cannot be resolved or is invalid, and one whose name output
        // already has, so the first of two equal names wins.
        if (!names || !names->get(from->nameId(), name) || !isValidName(name) ||
            output.edgeGroups.find(name)) {
            continue;
        }
        // Created before its edges are tested, so a group that loses all its edges remains as an
        // empty one.
        EdgeGroup* to = output.edgeGroups.create(name, from->internal());
        for (const EdgeGroup::Edge& edge : from->edges()) {
            // Members outside the input's point range are dropped before they can index pointMap.
            if (edge.a < 0 || edge.b < 0 || edge.a >= points || edge.b >= points) {
                continue;
            }
            const int32_t a = pointMap[at(edge.a)];
            const int32_t b = pointMap[at(edge.b)];
            // An edge stays only if both points were kept and some output primitive still joins
            // them. Points 3 and 8 mapped to 2 and 5 need edge (2, 5) in the set; an edge with a
            // removed end is dropped, not moved to another point.
            if (a < 0 || b < 0 || a == b || !edges.contains(edgeKey(a, b)) || to->contains(a, b)) {
                continue;
            }
            to->add(a, b);
        }
    }
}

}  // namespace zv::geo::cleanup
