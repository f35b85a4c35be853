#pragma once

// Texture coordinate generators: projections of a position through a frame
// made from the bounding box, per-primitive generators (rows and columns,
// face flattening, curve parameterisations) and the seam fix of periodic u.
// They write raw (u, v, w) triples into a coordinate buffer, one per element
// of the class (points or vertices), and mark the elements they wrote.

#include <array>
#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/curve/basis.h"

namespace zv::geo::texture {

enum TextureType : int {
    kOrthographic = 0,
    kPolar = 1,
    kCylindrical = 2,
    kRowsColumns = 3,
    kFace = 4,
    kModifySource = 5,
    kUniformSpline = 6,
    kAverageSpline = 7,
    kArcLengthSpline = 8,
    kPerspective = 9,
};

struct ProjectionFrame {
    int type = kOrthographic;
    // 0 x, 1 y, 2 z.
    int axis = 1;
    std::array<float, 3> min{};
    std::array<float, 3> max{};
    std::array<float, 3> centre{};
    std::array<float, 3> size{};

    static ProjectionFrame fromBounds(int type, int axis, const std::array<float, 3>& min,
                                      const std::array<float, 3>& max);
};

std::array<float, 3> projectPosition(const ProjectionFrame& frame, const float* p);

struct GeneratorContext {
    const Detail* detail = nullptr;
    // Vertices when set, else points.
    bool vertexClass = false;
    int type = kRowsColumns;
    // One (u, v, w) triple and one touched byte per element of the class.
    float* coords = nullptr;
    uint8_t* touched = nullptr;
    // One float triple per point.
    const float* positions = nullptr;
    bool fixSeams = false;
};

// Reused from primitive to primitive of one loop or task.
struct CurveScratch {
    curve::Basis basis;
    TrackedVector<double> params;
    TrackedVector<double> lengths;
};

// Rows and columns, face, or a curve parameterisation of one primitive's
// elements, then the seam fix when active.
void primitiveCoordinates(const GeneratorContext& context, int64_t prim, CurveScratch& scratch);

// Shifts every u of the primitive more than 0.5 below its largest up by 1.
void fixSeams(const GeneratorContext& context, int64_t prim);

}  // namespace zv::geo::texture
