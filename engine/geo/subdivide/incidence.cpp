#include <numeric>

#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

void buildIncidence(const Level& level, Incidence& incidence) {
    const int faces = level.faceCount();
    const int corners = level.cornerCount();
    const int edges = level.edgeCount();
    incidence.pointFaceStart.assign(static_cast<size_t>(level.numPoints) + 1, 0);
    incidence.pointEdgeStart.assign(static_cast<size_t>(level.numPoints) + 1, 0);
    incidence.edgeFaceStart.assign(static_cast<size_t>(edges) + 1, 0);
    for (int c = 0; c < corners; ++c) {
        ++incidence.pointFaceStart[level.faceVerts[c] + 1];
        ++incidence.edgeFaceStart[level.faceEdges[c] + 1];
    }
    for (int e = 0; e < edges; ++e) {
        const int a = level.edgeVerts[2 * e];
        const int b = level.edgeVerts[2 * e + 1];
        ++incidence.pointEdgeStart[a + 1];
        if (b != a) {
            ++incidence.pointEdgeStart[b + 1];
        }
    }
    for (UnfilledVector<int>* rows :
         {&incidence.pointFaceStart, &incidence.pointEdgeStart, &incidence.edgeFaceStart}) {
        std::partial_sum(rows->begin(), rows->end(), rows->begin());
    }
    incidence.pointFaces.resize(static_cast<size_t>(corners));
    incidence.pointFaceCorners.resize(static_cast<size_t>(corners));
    incidence.edgeFaces.resize(static_cast<size_t>(corners));
    incidence.edgeFaceCorners.resize(static_cast<size_t>(corners));
    incidence.pointEdges.resize(static_cast<size_t>(incidence.pointEdgeStart.back()));

    UnfilledVector<int> pointFill(incidence.pointFaceStart.begin(), incidence.pointFaceStart.end() - 1);
    UnfilledVector<int> edgeFill(incidence.edgeFaceStart.begin(), incidence.edgeFaceStart.end() - 1);
    for (int f = 0; f < faces; ++f) {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            const int local = c - level.faceStart[f];
            const int p = pointFill[level.faceVerts[c]]++;
            incidence.pointFaces[p] = f;
            incidence.pointFaceCorners[p] = local;
            const int e = edgeFill[level.faceEdges[c]]++;
            incidence.edgeFaces[e] = f;
            incidence.edgeFaceCorners[e] = local;
        }
    }
    UnfilledVector<int> edgeAtPoint(incidence.pointEdgeStart.begin(), incidence.pointEdgeStart.end() - 1);
    for (int e = 0; e < edges; ++e) {
        const int a = level.edgeVerts[2 * e];
        const int b = level.edgeVerts[2 * e + 1];
        incidence.pointEdges[edgeAtPoint[a]++] = e;
        if (b != a) {
            incidence.pointEdges[edgeAtPoint[b]++] = e;
        }
    }
}

}  // namespace zv::geo::subdivide
