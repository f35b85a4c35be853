/*
 * Counts the elements of a level and predicts those of its child without building it, so the same
 * formulas can serve both size checks and allocation.
 */
#include "geo/subdivide/refine.h"

namespace zv::geo::subdivide {

LevelShape shapeOf(const Level& level) {
    return {level.numPoints, level.edgeCount(), level.faceCount(), level.cornerCount()};
}

LevelShape childShape(const LevelShape& parent, bool triangles) {
    if (triangles) {
        // A tetrahedron with 4 points, 6 edges and 4 faces gives 10 points, 24 edges, 16 faces and
        // 48 corners.
        return {parent.points + parent.edges, 3 * parent.faces + 2 * parent.edges, 4 * parent.faces,
                12 * parent.faces};
    }
    // A cube with 8 points, 12 edges, 6 faces and 24 corners gives 26 points, 48 edges, 24 faces
    // and 96 corners.
    return {parent.points + parent.faces + parent.edges, 2 * parent.edges + parent.corners, parent.corners,
            4 * parent.corners};
}

}  // namespace zv::geo::subdivide
