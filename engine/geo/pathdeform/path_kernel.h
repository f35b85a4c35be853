#pragma once
// The per-point deformation of a path deform: every output point laid on its
// curve record from its capture coordinate, with the capture and curve
// ranges, end behaviours, taper, twist and preserved volume, and on request
// its curve position, curve number and Jacobian.
#include <cstdint>
#include <functional>
#include <utility>

#include "core/attribute.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"
#include "geo/pathdeform/path_ranges.h"

namespace zv::geo::pathdeform {

// A ramp as its value and slope at a position; the ramps live above this layer.
struct RampLookup {
    std::function<double(double)> value;
    std::function<double(double)> slope;
};

// How a cross-section value (taper or twist) grows along the curve.
struct AlongCurve {
    bool enable = false;
    float base = 0.0f;
    bool rampOn = false;
    RampLookup ramp;
    bool byAttribute = false;
    CurveAttrib attribute;
};

struct KernelInputs {
    const PathDeformScratch* scratch = nullptr;
    PageAttribute<float>* positions = nullptr;
    bool rigidEnable = false;
    int64_t rigidMethod = 0;
    const Attribute* fractionAttrib = nullptr;
    bool maskEnable = false;
    float baseMask = 0.0f;
    bool maskByAttrib = false;
    const Attribute* maskAttrib = nullptr;
    bool startRegion = false;
    bool endRegion = false;
    bool allowStretch = false;
    int64_t startBehavior = 0;
    int64_t endBehavior = 0;
    uint8_t* beforeStart = nullptr;
    uint8_t* afterEnd = nullptr;
    Attribute* uposAttrib = nullptr;
    Attribute* curveNumAttrib = nullptr;
    bool constantUp = false;
    int64_t controlUp = 0;
    math::Vec3f customUp{0, 0, 0};
    bool orthoTangent = false;
    bool preserveVolume = false;
    AlongCurve taper;
    AlongCurve rotate;
    // Nine floats per output point, all written (zeros for the points left
    // alone), or null when no Jacobian is wanted.
    float* jacobians = nullptr;
    // Rows S, V, F: world to the aligned frame.
    math::Mat3<float> alignment;
};

// Deforms the output points [first, last); points whose pointCurve is
// negative are left alone.
void deformPoints(const KernelInputs& in, int64_t first, int64_t last);

// Up to 11 curve vertices and their weights at parametric fraction f; none
// on a curve without vertices.
struct CurveWeights {
    int32_t count = 0;
    std::pair<int64_t, float> entries[11];
};
CurveWeights curveWeights(const PathDeformScratch& s, const PathCurve& c, float f);

// The attribute blended along the curve at parametric fraction f; 0 without one.
float curveAttribValue(const PathDeformScratch& s, const PathCurve& c, const CurveAttrib& a, float f);

// Stable ascending order of list by keys[list[i]], a negative key counting as n.
void orderByKey(TrackedVector<int32_t>& list, const TrackedVector<int32_t>& keys, int32_t n);

}  // namespace zv::geo::pathdeform
