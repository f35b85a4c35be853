#pragma once

// The settings of one curve-path cook, read once by the node and handed to
// the steps that need them.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/mat4.h"
#include "core/memory_tracker.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"
#include "geo/extrude/output_settings.h"

namespace zv::geo::extrude {

struct CurveSettings {
    double distance = 0.0;
    double twistDegrees = 0.0;
    int32_t divisions = 1;
    int32_t extrusionMode = kPrimitiveNormal;
    int32_t pointNormalSource = kPrecompute;
    TrackedString pointNormalAttrib;
    bool globalSpace = false;
    bool outputFront = false;
    bool outputBack = false;
    bool outputSide = false;
    bool copyEdgeGroups = false;
    bool rotatingFrame = false;
    bool generateUVs = false;
    int32_t uvStyle = 0;    // SideUVStyle
    int32_t uvScaling = 0;  // SideUVScaling
    math::Mat4 frontXform;
    bool xformFront = false;
    Profile thicknessProfile;
    Profile twistProfile;
    // The primitive attributes of the local scales, null when not used;
    // divisionsScaleOn says whether the divisions scale toggle is on.
    const Attribute* distanceScale = nullptr;
    const Attribute* twistScale = nullptr;
    const Attribute* divisionsScale = nullptr;
    bool divisionsScaleOn = false;
    GroupRequest frontGroup;
    GroupRequest backGroup;
    GroupRequest sideGroup;
    GroupRequest frontSeamGroup;
    GroupRequest backSeamGroup;
    NormalSettings normals;
    CookStop stop;
};

// The primitive attribute named name unless it is missing or a string.
const Attribute* findPrimitiveScale(const Detail& input, std::string_view name);

// Component 0 of scale for primitive prim, or 1 without an attribute.
double localAttribScale(const Attribute* scale, int64_t prim);

}  // namespace zv::geo::extrude
