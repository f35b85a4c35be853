#pragma once

// The tube lattice: rows rings of cols points stacked along an axis, the
// radius running linearly from the first ring to the last, connected as faces
// or lines, optionally closed by two caps and given vertex normals; and the
// fit that encloses a geometry instead.

#include <cstdint>

#include "core/detail.h"
#include "geo/normals/normals.h"

namespace zv::geo::generators {

struct TubeShape {
    int32_t surftype = 4;
    // The axis: 0 X, 1 Y, 2 Z.
    int32_t orient = 1;
    bool cap = false;
    bool consolidate = true;
    bool vertexNormals = false;
    // At least 2.
    int32_t rows = 2;
    // At least 3.
    int32_t cols = 12;
    float center[3] = {0, 0, 0};
    // Rotation about X, Y and Z in degrees.
    float angles[3] = {0, 0, 0};
    // Radius of the first ring and of the last.
    double radius0 = 1;
    double radius1 = 1;
    double height = 1;
};

// Centres the tube on the box of input's points, as long as the box along
// the axis, unrotated, its radius the largest distance of a point from the
// axis. Without points: everything at the origin. Looks at the current stop
// along the points.
void fitTubeAround(TubeShape& p, const Detail& input);

// "Too many points." or "Too many vertices." when the tube would exceed
// kMaxLatticeElements; null otherwise.
const char* tubeSizeError(const TubeShape& p);

// Rebuilds out as the tube: points, polygons and, for faces with normals on,
// the vertex "N" (removed otherwise). Other point attributes keep their
// values on the surviving points. Looks at the current stop along every pass.
void buildTube(Detail& out, const TubeShape& p, normals::NormalScratch& scratch);

}  // namespace zv::geo::generators
