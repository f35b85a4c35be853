#include "geo/subdivide/child_level.h"

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

void sizeChild(const Level& parent, const LevelShape& shape, Level& child) {
    const auto points = static_cast<size_t>(shape.points);
    const auto faces = static_cast<size_t>(shape.faces);
    const auto corners = static_cast<size_t>(shape.corners);
    const auto edges = static_cast<size_t>(shape.edges);
    child.numPoints = static_cast<int>(shape.points);
    child.faceStart.assign(faces + 1, 0);
    child.faceVerts.assign(corners, 0);
    child.faceEdges.assign(corners, 0);
    child.edgeVerts.assign(2 * edges, 0);
    child.edgeSharpness.assign(edges, 0.0f);
    child.pointSharpness.assign(points, 0.0f);
    child.faceHole.assign(parent.faceHole.empty() ? 0 : faces, 0);
    child.pointOrigin.assign(points, 0);
    child.faceOrigin.assign(faces, 0);
    child.cornerOrigin.assign(corners, 0);
}

void refineVertexPoints(const Level& parent, const Rules& rules, Level& child) {
    parallelRange(
        parent.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                child.pointOrigin[p] = parent.pointOrigin[p];
                child.pointSharpness[p] = decaySharpness(rules.pointSharpness[p]);
            }
        },
        512);
}

}  // namespace zv::geo::subdivide
