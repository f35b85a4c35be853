#pragma once
// The cook record of the path deform operator: the prepared curves with their
// frames, records and arc-length tables, the working copy of the geometry with
// its selections, and the per-point and per-piece tables of the mapping. One
// record lives from the start of a cook until the node releases its buffers.
#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "core/subset_plan.h"
#include "core/unfilled_vector.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"
#include "geo/normals/normals.h"

namespace zv::geo::pathdeform {

// Identifies a piece of the geometry or of the curves: a string id or an integer.
struct PieceKey {
    uint8_t isString = 0;
    int64_t value = 0;

    friend bool operator==(const PieceKey&, const PieceKey&) = default;
};

// The single piece when piece matching is off, and the points outside the selection.
inline constexpr PieceKey kWholePiece{0, 0};
inline constexpr PieceKey kUnselected{0, -1};

// One prepared curve and the mapping range the cook gives it.
struct PathCurve {
    int64_t prim = 0;
    int32_t sourcePrim = 0;
    PieceKey piece;
    bool isPolyline = true;
    bool closed = false;
    int64_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t sampleCount = 0;
    int32_t lengthStart = 0;
    int32_t sampling = -1;
    float length = 0.0f;
    float captureStart = 0.0f;
    float captureEnd = 1.0f;
    float capturedLength = 1.0f;
    float uniformScale = 1.0f;
    float curveStart = 0.0f;
    float curveEnd = 1.0f;
    float uncapturedScale = 1.0f;
    math::Vec3f startPos{0, 0, 0};
    math::Vec3f startTangent{0, 0, 0};
    math::Vec3f endPos{0, 0, 0};
    math::Vec3f endTangent{0, 0, 0};
};

// The arc-length table of a NURBS or Bezier curve: parameters in increasing
// order and the chord length from the curve's start at each.
struct CurveSampling {
    curve::Basis basis;
    curve::ControlPoints controlPoints;
    TrackedVector<double> u;
    TrackedVector<double> s;
};

// Rows side (X), up (Y) and tangent (Z) of a curve point's frame.
using Frame = math::Mat3<float>;

struct PathDeformScratch {
    explicit PathDeformScratch(StringsTable* strings);
    ~PathDeformScratch();
    PathDeformScratch(const PathDeformScratch&) = delete;
    PathDeformScratch& operator=(const PathDeformScratch&) = delete;

    // The curve part, filled by the curve preparation.
    Detail curveGeo;
    ElementGroup curveSelection;
    TrackedVector<Frame> frames;
    TrackedVector<math::Vec3f> frameScales;
    TrackedVector<PathCurve> curves;
    TrackedVector<float> polylineLengths;
    TrackedVector<CurveSampling> samplings;
    TrackedVector<int32_t> adjacencyOffsets;
    TrackedVector<int32_t> adjacency;

    // The working part, filled by the cook.
    Detail workGeo;
    ElementGroup pointGroup;
    ElementGroup primGroup;
    ElementGroup vertexGroup;
    ElementGroup mappedPoints;
    UnfilledVector<int32_t> pointPiece;
    TrackedVector<PieceKey> pieceKeys;
    TrackedVector<math::Vec3f> pieceMin;
    TrackedVector<math::Vec3f> pieceMax;
    TrackedVector<math::Vec3f> pieceOrigin;
    TrackedVector<int32_t> pieceFirstPoint;
    TrackedVector<int32_t> pieceCurveStart;
    TrackedVector<int32_t> pieceCurves;
    UnfilledVector<float> captureZ;
    SubsetPlan subsetPlan;
    UnfilledVector<int32_t> pointSource;
    UnfilledVector<int32_t> pointCurve;
    UnfilledVector<float> jacobians;
    TrackedVector<float> normalValues;
    normals::NormalScratch normalScratch;
};

}  // namespace zv::geo::pathdeform
