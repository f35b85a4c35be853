#include "geo/subdivide/level_zero.h"

#include "core/index_hash_map.h"

namespace zv::geo::subdivide {

namespace {

bool takesPart(const Detail& in, int64_t prim) {
    return in.primClosed.get(prim, 0) != 0 && in.primitiveKind(prim) == 0 &&
           in.primVertexCount.get(prim, 0) >= 3;
}

void numberPoints(const Detail& in, const TrackedVector<uint8_t>& taking, Level& level,
                  TrackedVector<int>& pointMap) {
    pointMap.assign(static_cast<size_t>(in.pointCount()), -1);
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (!taking[p]) {
            continue;
        }
        const int64_t start = in.primStart.get(p, 0);
        for (int64_t v = start; v < start + in.primVertexCount.get(p, 0); ++v) {
            pointMap[in.vertexPoint.get(v, 0)] = 0;
        }
    }
    level.pointOrigin.clear();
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
    level.faceStart.push_back(static_cast<int>(level.faceVerts.size()));
    level.faceOrigin.push_back(static_cast<int>(prim));
}

// Loop splits a quad into (0, 1, 2), (2, 3, 0) and a larger polygon into a
// fan from its first corner.
void buildFaces(const Detail& in, const TrackedVector<uint8_t>& taking, Scheme scheme,
                const TrackedVector<int>& pointMap, Level& level) {
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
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
// takes each face's closing edge first.
void buildEdges(bool legacyEdgeOrder, Level& level) {
    level.faceEdges.assign(level.faceVerts.size(), 0);
    level.edgeVerts.clear();
    IndexHashMap edges;
    for (int f = 0; f < level.faceCount(); ++f) {
        const int s = level.faceStart[f];
        const int n = level.faceStart[f + 1] - s;
        for (int k = 0; k < n; ++k) {
            const int c = legacyEdgeOrder ? (k + n - 1) % n : k;
            const int a = level.faceVerts[s + c];
            const int b = level.faceVerts[s + (c + 1) % n];
            const int64_t lo = a < b ? a : b;
            const int64_t hi = a < b ? b : a;
            const int64_t key = (lo << 32) | hi;
            const std::optional<int64_t> found = edges.insertOrFind(key, level.edgeCount());
            if (found) {
                level.faceEdges[s + c] = static_cast<int>(*found);
            } else {
                level.faceEdges[s + c] = level.edgeCount();
                level.edgeVerts.push_back(a);
                level.edgeVerts.push_back(b);
            }
        }
    }
}

}  // namespace

int64_t buildLevelZero(const Detail& in, const ElementGroup* selection, Scheme scheme, bool legacyEdgeOrder,
                       Level& level) {
    level = Level();
    TrackedVector<uint8_t> taking(static_cast<size_t>(in.primitiveCount()), 0);
    int64_t selected = 0;
    size_t prims = 0;
    size_t vertices = 0;
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (!selection || selection->contains(p)) {
            ++selected;
            taking[p] = takesPart(in, p) ? 1 : 0;
            prims += taking[p];
            vertices += taking[p] ? static_cast<size_t>(in.primVertexCount.get(p, 0)) : 0;
        }
    }
    TrackedVector<int> pointMap;
    numberPoints(in, taking, level, pointMap);
    // Loop fans add corners and faces beyond these.
    level.faceVerts.reserve(vertices);
    level.cornerOrigin.reserve(vertices);
    level.faceStart.reserve(prims + 1);
    level.faceOrigin.reserve(prims);
    buildFaces(in, taking, scheme, pointMap, level);
    buildEdges(legacyEdgeOrder, level);
    level.edgeSharpness.assign(static_cast<size_t>(level.edgeCount()), 0.0f);
    level.pointSharpness.assign(static_cast<size_t>(level.numPoints), 0.0f);
    return selected;
}

}  // namespace zv::geo::subdivide
