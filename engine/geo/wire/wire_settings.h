#pragma once

// What a wire cook reads once from its parameters and its input: constants,
// and the point attributes that override them per point (null when the
// constant applies).

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/math/vec3.h"

namespace zv::geo::wire {

enum UpMode : int32_t { kUpOff = 0, kUpVector = 1, kUpAttribute = 2 };

struct WireSettings {
    double radius = 0;
    bool jointCorrection = false;
    // At least 1.
    double maxJointScale = 1;
    int32_t maxValence = 0;
    bool texture = false;
    double uOffset = 0;
    double uStart = 0;
    double uEnd = 0;
    double vStart = 0;
    double vEnd = 0;
    int32_t upMode = kUpOff;
    math::Vec3<double> upVector{};
    // Numeric point attributes; component 0 is read, 0 to 2 of up.
    const Attribute* scale = nullptr;
    const Attribute* smooth = nullptr;
    const Attribute* divisions = nullptr;
    const Attribute* segments = nullptr;
    const Attribute* vTexture = nullptr;
    const Attribute* up = nullptr;
    int32_t smoothing = 0;
    int32_t divisionCount = 0;
    int32_t segmentCount = 0;
    CookStop stop;
};

// x rounded half away from zero, saturated to the int range; NaN gives 0.
int32_t roundToCount(double x);

}  // namespace zv::geo::wire
