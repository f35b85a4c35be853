/*
 * Turns the selected input polygons into the compact index tables of the control level.
 * buildLevelZero marks the primitives that take part, numberPoints gives the points they use new
 * consecutive numbers, buildFaces emits corners through that map, and buildEdges pairs up corners
 * into shared edges. The order matters: corners need the map, edges need the finished faces, and
 * the sharpness arrays need the edge count. The stop is looked at in each stage, and its exception
 * can leave the level partly built.
 */
#include "geo/subdivide/level_zero.h"

#include <algorithm>
#include <numeric>

#include "core/cook_stop_work.h"
#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kLevelZeroGrain = 16384;

bool takesPart(const Detail& in, int64_t prim) {
    return in.primClosed.get(prim, 0) != 0 && in.primitiveKind(prim) == 0 &&
           in.primVertexCount.get(prim, 0) >= 3;
}

void numberPoints(const Detail& in, const TrackedVector<uint8_t>& taking, Level& level,
                  TrackedVector<int>& pointMap, const CookStop& stop) {
    pointMap.assign(static_cast<size_t>(in.pointCount()), -1);
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (!taking[p]) {
            continue;
        }
        const int64_t start = in.primStart.get(p, 0);
        for (int64_t v = start; v < start + in.primVertexCount.get(p, 0); ++v) {
            // Marks with 0 for now; -1 stays on points that no chosen primitive uses.
            pointMap[in.vertexPoint.get(v, 0)] = 0;
        }
    }
    level.pointOrigin.clear();
    // Used points are numbered in increasing input order: points 2, 5 and 7 become 0, 1 and 2. The
    // number 0 cannot be mistaken for a mark, because each entry is tested once and changed only
    // at its own turn.
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        if (pointMap[p] == 0) {
            pointMap[p] = static_cast<int>(level.pointOrigin.size());
            level.pointOrigin.push_back(static_cast<int>(p));
        }
    }
    level.numPoints = static_cast<int>(level.pointOrigin.size());
}

void addCorner(const Detail& in, int64_t vertex, const TrackedVector<int>& pointMap, Level& level) {
    level.faceVerts.push_back(pointMap[in.vertexPoint.get(vertex, 0)]);
    level.cornerOrigin.push_back(static_cast<int>(vertex));
}

void closeFace(int64_t prim, Level& level) {
    // Runs after the face's corners are pushed, so the new entry is both this face's end and the
    // next one's start.
    level.faceStart.push_back(static_cast<int>(level.faceVerts.size()));
    level.faceOrigin.push_back(static_cast<int>(prim));
}

// Loop splits a quad into (0, 1, 2), (2, 3, 0) and a larger polygon into a
// fan from its first corner.
void buildFaces(const Detail& in, const TrackedVector<uint8_t>& taking, Scheme scheme,
                const TrackedVector<int>& pointMap, Level& level, const CookStop& stop) {
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (!taking[p]) {
            continue;
        }
        const int64_t n = in.primVertexCount.get(p, 0);
        const int64_t v = in.primStart.get(p, 0);
        if (scheme != Scheme::Loop || n == 3) {
            for (int64_t c = 0; c < n; ++c) {
                addCorner(in, v + c, pointMap, level);
            }
            closeFace(p, level);
        } else if (n == 4) {
            for (const int64_t c : {0, 1, 2}) {
                addCorner(in, v + c, pointMap, level);
            }
            closeFace(p, level);
            for (const int64_t c : {2, 3, 0}) {
                addCorner(in, v + c, pointMap, level);
            }
            closeFace(p, level);
        } else {
            // A pentagon gives k = 1, 2, 3 and the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4); n
            // corners make n - 2 of them.
            for (int64_t k = 1; k <= n - 2; ++k) {
                for (const int64_t c : {int64_t{0}, k, k + 1}) {
                    addCorner(in, v + c, pointMap, level);
                }
                closeFace(p, level);
            }
        }
    }
}

// Numbers each undirected point pair once, in face order; the legacy order
// takes each face's closing edge first. Each corner finds the first corner
// of its pair among those sharing its lower end point.
void buildEdges(bool legacyEdgeOrder, Level& level, const CookStop& stop) {
    const int corners = level.cornerCount();
    // Per visit: the corner and its two end points.
    UnfilledVector<int> visitCorner(static_cast<size_t>(corners));
    UnfilledVector<int> from(static_cast<size_t>(corners));
    UnfilledVector<int> to(static_cast<size_t>(corners));
    parallelRange(
        level.faceCount(),
        [&](int begin, int end) {
            for (int f = begin; f < end; ++f) {
                const int s = level.faceStart[f];
                const int n = level.faceStart[f + 1] - s;
                for (int k = 0; k < n; ++k) {
                    // In legacy order a quad's corners are visited as 3, 0, 1, 2, since k = 0
                    // gives (0 + 3) % 4 = 3.
                    const int c = legacyEdgeOrder ? (k + n - 1) % n : k;
                    visitCorner[s + k] = s + c;
                    from[s + k] = level.faceVerts[s + c];
                    to[s + k] = level.faceVerts[s + (c + 1) % n];
                }
            }
        },
        kLevelZeroGrain);
    stop.check();
    // Rows go by the lower end point, so a pair and its reverse, as two neighbouring faces may run
    // it, land in the same row.
    UnfilledVector<int> lowStart(static_cast<size_t>(level.numPoints) + 1, 0);
    for (int i = 0; i < corners; ++i) {
        ++lowStart[std::min(from[i], to[i]) + 1];
    }
    std::partial_sum(lowStart.begin(), lowStart.end(), lowStart.begin());
    UnfilledVector<int> byLow(static_cast<size_t>(corners));
    UnfilledVector<int> fill(lowStart.begin(), lowStart.end() - 1);
    stop.check();
    // Visits enter their row in increasing order, so the first match found in a row is also the
    // earliest visit of that pair.
    for (int i = 0; i < corners; ++i) {
        byLow[fill[std::min(from[i], to[i])]++] = i;
    }
    stop.check();
    // First the earliest visit of each corner's pair, then the numbering in
    // visit order. The corners passed over are counted: the corners of the
    // edges from one point are searched for each of them.
    UnfilledVector<int> visitEdge(static_cast<size_t>(corners));
    parallelRange(
        corners,
        [&](int begin, int end) {
            StopCounter steps(stop, kStepsPerLook);
            for (int i = begin; i < end; ++i) {
                const int hi = std::max(from[i], to[i]);
                const int low = lowStart[std::min(from[i], to[i])];
                int r = low;
                // The search needs no end test: visit i is itself in this row and matches, so r
                // stops there at the latest.
                while (std::max(from[byLow[r]], to[byLow[r]]) != hi) {
                    ++r;
                }
                steps.add(r - low);
                visitEdge[i] = byLow[r];
            }
        },
        kLevelZeroGrain);
    stop.check();
    level.faceEdges.assign(level.faceVerts.size(), 0);
    level.edgeVerts.clear();
    for (int i = 0; i < corners; ++i) {
        // first is never above i, so visitEdge[first] already holds an edge number instead of a
        // visit when it is read. For triangles (0, 1, 2) and (2, 1, 3) in plain order, visit 3 is
        // the pair 2-1, finds visit 1 and takes its edge 1.
        const int first = visitEdge[i];
        if (first == i) {
            // Must be read before the two pushes, which raise the count.
            visitEdge[i] = level.edgeCount();
            level.edgeVerts.push_back(from[i]);
            level.edgeVerts.push_back(to[i]);
        } else {
            visitEdge[i] = visitEdge[first];
        }
        // Under the legacy order visit and corner differ, so the number goes back through
        // visitCorner.
        level.faceEdges[visitCorner[i]] = visitEdge[i];
    }
}

}  // namespace

int64_t buildLevelZero(const Detail& in, const ElementGroup* selection, Scheme scheme, bool legacyEdgeOrder,
                       Level& level, const CookStop& stop) {
    level = Level();
    TrackedVector<uint8_t> taking(static_cast<size_t>(in.primitiveCount()), 0);
    int64_t selected = 0;
    size_t prims = 0;
    size_t vertices = 0;
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (!selection || selection->contains(p)) {
            // Counts primitives that do not take part as well, such as open ones or those with two
            // vertices.
            ++selected;
            taking[p] = takesPart(in, p) ? 1 : 0;
            prims += taking[p];
            vertices += taking[p] ? static_cast<size_t>(in.primVertexCount.get(p, 0)) : 0;
        }
    }
    TrackedVector<int> pointMap;
    numberPoints(in, taking, level, pointMap, stop);
    // Loop fans add corners and faces beyond these.
    level.faceVerts.reserve(vertices);
    level.cornerOrigin.reserve(vertices);
    level.faceStart.reserve(prims + 1);
    level.faceOrigin.reserve(prims);
    stop.check();
    buildFaces(in, taking, scheme, pointMap, level, stop);
    buildEdges(legacyEdgeOrder, level, stop);
    level.edgeSharpness.assign(static_cast<size_t>(level.edgeCount()), 0.0f);
    level.pointSharpness.assign(static_cast<size_t>(level.numPoints), 0.0f);
    return selected;
}

}  // namespace zv::geo::subdivide
