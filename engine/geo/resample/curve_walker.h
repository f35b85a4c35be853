#pragma once
// One selected primitive seen as a curve made of segments: the edges of a
// polygon, read straight, as a uniform cubic B-spline or as a Catmull-Rom
// spline, or the non-empty knot spans of a NURBS or Bezier curve.
#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"

namespace zv::geo::resample {

struct CurvePosition {
    int32_t segment = 0;
    double t = 0.0;
};

// A local vertex index (from the primitive's first vertex) and its weight.
struct SourceWeight {
    int32_t index = 0;
    double weight = 0.0;
};

inline constexpr int32_t kMaxSourceWeights = 11;

class CurveWalker {
public:
    enum Kind : int32_t { kStraight = 0, kSubdivision = 1, kInterpolating = 2, kCurve = 3 };

    // False when the primitive cannot be walked: a polygon without vertices
    // or a curve without a usable basis or without a non-empty span.
    bool setUp(const Detail& d, int64_t p, int32_t treatPolysAs);

    // The weights of the primitive's vertices at a place, into out; returns
    // their count. forMeasure reads both spline polygons as B-splines.
    int32_t sourceWeights(int32_t segment, double t, bool forMeasure, SourceWeight* out) const;
    math::Vec3d position(int32_t segment, double t, bool forMeasure) const;
    // The knot value of a place on a curve.
    double knotValue(int32_t segment, double t) const;

    int32_t kind() const { return kind_; }
    int64_t firstVertex() const { return firstVertex_; }
    int32_t vertexCount() const { return vertexCount_; }
    bool closed() const { return closed_; }
    int32_t segmentCount() const { return segmentCount_; }
    const curve::Basis& basis() const { return basis_; }
    const curve::ControlPoints& controlPoints() const { return cps_; }

private:
    int32_t splineWeights(int32_t segment, double t, bool bspline, SourceWeight* out) const;
    math::Vec3d vertexPosition(int64_t local) const;
    void readPolygonPoints(const Detail& d);

    int32_t kind_ = kStraight;
    int64_t firstVertex_ = 0;
    int32_t vertexCount_ = 0;
    bool closed_ = false;
    int32_t segmentCount_ = 0;
    curve::Basis basis_;
    curve::ControlPoints cps_;
    TrackedVector<int64_t> spans_;
    // A polygon's vertex positions, read once per primitive.
    TrackedVector<math::Vec3d> points_;
};

}  // namespace zv::geo::resample
