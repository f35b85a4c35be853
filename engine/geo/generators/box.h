#pragma once

// The box lattice: six faces of grid points joined as polylines,
// quadrilaterals or triangles, optionally sharing their edge points, with
// optional outward vertex normals "N".

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::generators {

struct BoxShape {
    int surfType = 0;
    // Points along each axis, at least 2.
    int divisions[3] = {2, 2, 2};
    bool consolidatePoints = false;
    bool addVertexNormals = false;
    math::Vec3<float> size;
    math::Vec3<float> center;
    math::Vec3<float> rotate;
    float scale = 0;
};

// "Too many elements." when the box would exceed 2147483647 points or
// vertices; null otherwise.
const char* boxSizeError(const BoxShape& p);

// Builds boxes, keeping the point, vertex and primitive tables of the last
// build so that later builds redo only the stages whose values changed.
class BoxBuilder {
public:
    // Builds the box into out (cleared first without `last`). With `last`,
    // the shape of this builder's previous build into the same out, which
    // nothing changed since, only the stages whose values differ are rebuilt.
    // Looks at the current stop along the tables and every pass over them.
    void build(Detail& out, const BoxShape& p, const BoxShape* last);

private:
    void buildTables(const BoxShape& p, const CookStop& stop);
    void buildTopology(Detail& detail, const CookStop& stop) const;
    void buildPositions(Detail& detail, const BoxShape& p) const;
    void buildNormals(Detail& detail, const BoxShape& p) const;

    // Grid coordinates (ix, iy, iz) per point.
    TrackedVector<int32_t> pointCoords_;
    TrackedVector<int64_t> vertexToPoint_;
    TrackedVector<int32_t> primVertexCounts_;
    TrackedVector<uint8_t> primClosed_;
    // The face (0 to 5) that made each vertex.
    TrackedVector<uint8_t> vertexFace_;
};

}  // namespace zv::geo::generators
