/*
 * Prepares the next subdivision level: sizeChild sets the array sizes from the shape, then
 * refineVertexPoints fills the slots of points that continue a parent point. Those keep their
 * parent's number, so they occupy the first parent.numPoints slots of the child.
 */
#include "geo/subdivide/child_level.h"

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

void sizeChild(const Level& parent, const LevelShape& shape, Level& child) {
    const auto points = static_cast<size_t>(shape.points);
    const auto faces = static_cast<size_t>(shape.faces);
    const auto corners = static_cast<size_t>(shape.corners);
    const auto edges = static_cast<size_t>(shape.edges);
    child.numPoints = static_cast<int>(shape.points);
    child.faceStart.resize(faces + 1);
    child.faceVerts.resize(corners);
    child.faceEdges.resize(corners);
    child.edgeVerts.resize(2 * edges);
    child.edgeSharpness.resize(edges);
    child.pointSharpness.resize(points);
    // An empty array stands for a parent without hole flags, and the child inherits that
    // emptiness.
    child.faceHole.resize(parent.faceHole.empty() ? 0 : faces);
    child.pointOrigin.resize(points);
    child.faceOrigin.resize(faces);
    child.cornerOrigin.resize(corners);
}

void refineVertexPoints(const Level& parent, const Rules& rules, Level& child) {
    parallelRange(
        parent.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                child.pointOrigin[p] = parent.pointOrigin[p];
                // The sharpness comes from the rules, not from the parent level, and is decayed
                // once per level.
                child.pointSharpness[p] = decaySharpness(rules.pointSharpness[p]);
            }
        },
        512);
}

}  // namespace zv::geo::subdivide
