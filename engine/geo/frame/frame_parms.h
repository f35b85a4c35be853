#pragma once
// Settings of the frames placed along curves, shared by the operators that
// orient, deform or sweep along them. Angles are radians; attribute
// pointers refer into the container the record was prepared for.
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/transform/point_xform.h"

namespace zv::params {
class Ramp;
}  // namespace zv::params

namespace zv::frame {

// Tangent rules.
inline constexpr int32_t kTangentAvgDir = 0;
inline constexpr int32_t kTangentDiff = 1;
inline constexpr int32_t kTangentPrev = 2;
inline constexpr int32_t kTangentNext = 3;
inline constexpr int32_t kTangentNone = 4;

// How an angle increment is measured along the curve.
inline constexpr int32_t kPerEdge = 0;
inline constexpr int32_t kPerDistance = 1;
inline constexpr int32_t kPerAttrib = 2;
inline constexpr int32_t kPerFullEdges = 3;
inline constexpr int32_t kPerFullDistance = 4;

struct FrameParms {
    int32_t tangentType = kTangentAvgDir;
    bool extrapolateEndTangents = false;
    bool curveFrames = true;
    bool transformByAttribs = false;
    geo::PointXformAttribs pointAttribs;
    // N when the points have N but no up: it gives the tangents.
    const geo::Attribute* normalOnlyAttrib = nullptr;
    // up when the points have up but no N: it gives the up vectors.
    const geo::Attribute* upOnlyAttrib = nullptr;
    // Axes (0 x, 1 y, 2 z) of the first, second and third extra rotation.
    int32_t rotateOrder[3] = {0, 1, 2};
    double pitch = 0;
    double yaw = 0;
    double roll = 0;
    double incPitch = 0;
    double incYaw = 0;
    double incRoll = 0;
    // Per pitch, yaw and roll: how the increment is measured, and in the
    // attribute mode the attribute that scales it.
    int32_t rotatePer[3] = {kPerFullDistance, kPerFullDistance, kPerFullDistance};
    const geo::Attribute* rotateAttrib[3] = {nullptr, nullptr, nullptr};
    int32_t rotateAttribOwner[3] = {3, 3, 3};
    bool hasRotateAttrib[3] = {false, false, false};
    bool rotateAttribPerPoint[3] = {false, false, false};
    math::Vec3d upVector{0, 1, 0};
    math::Vec3d endUpVector{0, 1, 0};
    // Primitive attributes with each curve's start and end up vector.
    const geo::Attribute* upVectorAttrib = nullptr;
    const geo::Attribute* endUpVectorAttrib = nullptr;
    bool upIsCurveNormal = true;
    bool upVectorAtStart = true;
    bool useEndUpVector = false;
    bool continuousClosed = true;
    // Set by the caller from its own parameters.
    double scale = 1.0;
    bool stretchAroundTurns = false;
    double maxStretchAroundTurns = 10.0;
    bool adjustUpCurvature = false;
    double curvatureScale = 1.0;
    const geo::Attribute* curvatureScaleAttrib = nullptr;
    const geo::Attribute* curvatureAttrib = nullptr;
    const params::Ramp* scaleRamp = nullptr;
};

// An up vector attribute named name: a primitive attribute is returned; a
// detail attribute's value is written into target instead (null returned).
// found tells whether either exists (numeric, 3 or more components).
const geo::Attribute* bindUpAttrib(const geo::Detail& d, const char* name, math::Vec3d& target, bool& found);

// The first attribute of that name in the order vertex, point, primitive,
// detail; null when the first one found has string storage or none exists.
const geo::Attribute* findRotateAttrib(const geo::Detail& d, const char* name, int32_t& owner);

// Finishes the settings for d: unit up vectors and the bound point
// transform attributes. ignoreScale keeps only the rotation of transforms.
void prepareFrameParms(const geo::Detail& d, FrameParms& parms, bool ignoreScale);

}  // namespace zv::frame
