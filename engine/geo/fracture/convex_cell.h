#pragma once

// A convex polyhedron that starts as an axis-aligned box and is cut down by
// one plane after another. Every face keeps its own copy of its corners, so
// each clip treats the faces as independent convex polygons.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct CellPoint {
    double x, y, z;
};

// The plane normal·x = offset; normal is unit and points away from the side
// that remains. The cap face made on it carries `neighbour`.
struct CutPlane {
    double normal[3];
    double offset;
    int32_t neighbour;
};

// neighbour is -1 for a face of the initial box. The face owns
// points[first, first + count), counter-clockwise seen from outside.
struct CellFace {
    int32_t neighbour;
    int32_t first;
    int32_t count;
};

class ConvexCell {
public:
    // box = {min x, min y, min z, max x, max y, max z}, used unchecked.
    void initBox(const double box[6]);
    // Cuts away the part with normal·x - offset > eps; a plane that only
    // touches the cell changes nothing. The cap, if any, is the last face.
    // True when the cell changed.
    bool clip(const CutPlane& plane, double eps);

    bool empty() const { return faces_.empty(); }
    const TrackedVector<CellFace>& faces() const { return faces_; }
    const TrackedVector<CellPoint>& points() const { return points_; }

private:
    void addCap(const CutPlane& plane, double eps);
    void updateBounds();
    // Whether no corner can lie beyond eps: the box of the corners is wholly
    // within it, with room for the rounding of a distance.
    bool boundsWithin(const CutPlane& plane, double eps) const;

    TrackedVector<CellFace> faces_;
    TrackedVector<CellPoint> points_;
    TrackedVector<CellFace> nextFaces_;
    TrackedVector<CellPoint> nextPoints_;
    TrackedVector<CellPoint> capPoints_;
    TrackedVector<double> distances_;
    TrackedVector<double> angles_;
    TrackedVector<int32_t> capOrder_;
    // The box of points_ and its largest absolute coordinate.
    double bounds_[6] = {};
    double boundsReach_ = 0;
};

}  // namespace zv::geo::fracture
