#pragma once

// The bend deformation: points inside a capture region twisted, tapered and
// squished, length-scaled and bent into an arc, in the local coordinates of
// the capture frame, with the Jacobian of every deformed point.

#include <cstdint>
#include <functional>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::geo::deform {

// The taper profile's value or slope at a position (the ramp's layer is
// above this one, so the operator passes them in).
using RampFunction = std::function<double(double)>;

// Everything one cook reads, filled once before the point loop. Attribute
// pointers name point attributes of the geometry being deformed.
struct BendSettings {
    bool limit = true;
    bool symmetric = false;
    math::Vec3<float> origin{0, 0, 0};
    float length = 1;
    // Rows x (side), y (up) and z (forward); a zero z moves no point.
    math::Mat3<float> frame;
    // frame's transpose, which takes local directions back to world axes.
    math::Mat3<float> frameTransposed;

    struct Twist {
        bool enabled = false;
        bool continuous = false;
        float angle = 0;  // degrees
        bool byAttrib = false;
        const Attribute* attrib = nullptr;
    } twist;

    struct Taper {
        bool enabled = false;
        bool smooth = false;
        bool rampEnabled = false;
        int32_t axes = 3;  // 0 none, 1 x, 2 y, 3 both
        float taper = 1;
        float squish = 1;
        float squishPivot = 0.5f;
        bool taperByAttrib = false;
        bool squishByAttrib = false;
        const Attribute* taperAttrib = nullptr;
        const Attribute* squishAttrib = nullptr;
        RampFunction lookup;
        RampFunction derivative;
    } taper;

    struct LengthScale {
        bool enabled = false;
        bool preserveVolume = false;
        float scale = 1;
        bool byAttrib = false;
        const Attribute* attrib = nullptr;
    } lengthScale;

    struct Bend {
        bool enabled = true;
        bool angleMode = true;
        float angle = 0;  // degrees
        math::Vec3<float> goal{0, 0, 1};
        bool byAttrib = false;
        const Attribute* attrib = nullptr;
    } bend;

    struct Mask {
        bool on = false;
        const Attribute* attrib = nullptr;
    } mask;

    // Rest positions: the geometry's points, else the attribute, else none.
    const Detail* restGeometry = nullptr;
    const Attribute* restAttrib = nullptr;
};

// The capture frame of a direction, an up vector choice (0 x, 1 y, 2 z, any
// other value the custom up) and an angle about the direction in degrees.
math::Mat3<float> captureFrame(const math::Vec3<float>& dir, int64_t upControl, const math::Vec3<float>& up,
                               float upAngle);

// Per-cook values derived from the settings.
struct BendConstants {
    explicit BendConstants(const BendSettings& s);

    bool still;  // zero direction: nothing moves
    double twistAngle;
    double bendAngle;
    // Direction mode: the rows of the turn about local Z that takes +Y toward
    // the goal.
    math::Mat3<double> goalRows;
};

// Component 0 of the scale attributes at one point, 0 where an attribute
// is missing or holds strings.
struct BendPointValues {
    math::Vec3<float> position;
    math::Vec3<float> rest;
    double twist = 0;
    double taper = 0;
    double squish = 0;
    double lengthScale = 0;
    double bend = 0;
    double mask = 0;
};

struct BendPointResult {
    math::Vec3<float> position;
    float capture;
};

// Deforms one point; with jacobian (9 floats) also writes its Jacobian,
// row k the derivative of the world result with respect to axis k, negated
// when its determinant is negative.
BendPointResult bendPoint(const BendSettings& s, const BendConstants& k, const BendPointValues& v,
                          float* jacobian);

struct BendLoop {
    // Points to deform; null deforms every point.
    const ElementGroup* group = nullptr;
    // A float attribute of one component that receives the capture value.
    Attribute* capture = nullptr;
    // 9 floats per point, or null for no Jacobians.
    float* jacobians = nullptr;
};

// Deforms the selected points of d in place, page ranges in parallel.
// Ranges without a selected point keep their pages of "P" untouched.
void bendPoints(Detail& d, const BendSettings& s, const BendLoop& loop);

}  // namespace zv::geo::deform
