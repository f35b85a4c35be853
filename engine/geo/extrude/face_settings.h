#pragma once

// The settings of one face-path cook, read once by the node and handed to
// the steps that need them.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/math/mat4.h"
#include "core/memory_tracker.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/output_settings.h"

namespace zv::geo::extrude {

// A local attribute of the input and its owner (primitive or point); none
// when attrib is null.
struct LocalAttrib {
    const Attribute* attrib = nullptr;
    AttributeOwner owner = AttributeOwner::Point;
};

struct LocalAttribs {
    LocalAttrib distanceScale;
    LocalAttrib insetScale;
    LocalAttrib twistScale;
    LocalAttrib divisionsScale;
    LocalAttrib axisX;
    LocalAttrib axisZ;
    LocalAttrib centre;
};

enum ExtrusionMode : int32_t { kPrimitiveNormal = 0, kPointNormal = 1 };
enum PointNormalSource : int32_t { kPrecompute = 0, kExisting = 1, kNormalAttribute = 2 };

struct FaceSettings {
    double distance = 0.0;
    double inset = 0.0;
    double twistDegrees = 0.0;
    int32_t divisions = 1;
    bool splitComponents = false;
    int32_t extrusionMode = kPrimitiveNormal;
    int32_t pointNormalSource = kPrecompute;
    TrackedString pointNormalAttrib;
    bool xformFront = false;  // requested and not the identity
    bool globalSpace = false;
    math::Mat4 frontXform;
    bool outputFront = false;
    bool outputBack = false;
    bool outputSide = false;
    bool generateUVs = false;
    int32_t uvStyle = 0;    // SideUVStyle
    int32_t uvScaling = 0;  // SideUVScaling
    bool limitInset = false;
    bool commonLimit = false;
    bool rotatingFrame = false;
    double thicknessScale = 1.0;
    double twistScale = 0.0;  // radians
    Profile thickness;
    Profile twistAngle;
    // The thickness at the front: scale times the ramp at 1 (or 1).
    double endThickness = 1.0;
    bool keepsSpineOrder = true;
    double axialRotation = 0.0;  // radians
    double frontBlend = 0.0;
    double backBlend = 0.0;
    LocalAttribs locals;
    bool copyEdgeGroups = false;
    GroupRequest frontGroup;
    GroupRequest backGroup;
    GroupRequest sideGroup;
    GroupRequest frontSeamGroup;
    GroupRequest backSeamGroup;
    NormalSettings normals;
    // Looked at within the search of each cluster's smallest rectangle.
    CookStop stop;
};

// The attribute named name with a numeric storage and at least minSize
// components: among the primitive attributes first, then the point ones.
LocalAttrib findLocalAttrib(const Detail& input, std::string_view name, int64_t minSize);

}  // namespace zv::geo::extrude
