#pragma once
// One affine transform per vertex of a curve: the curve frame, extra
// rotations that can grow along the curve, the points' transform
// attributes, the turn stretch and a scale.
#include <cstdint>
#include <functional>

#include "core/detail.h"
#include "geo/frame/axes.h"
#include "geo/frame/frame_parms.h"

namespace zv::frame {

// Rows x (side), y (up), z (tangent) of the linear part, then the
// translation. Row vectors: v maps to v * M + t.
struct Xform {
    double m[12] = {};
};

// The value of parms.scaleRamp at u, empty when it is not set (the ramp's
// layer is above this one, so callers pass its lookup in).
using ScaleRampLookup = std::function<double(double)>;

// Writes xforms[v] and sets flags[v] = 1 for every vertex offset v of the
// primitive; nothing else is written. Looks at work's stop along a long
// curve and between short ones (kCookInterrupted).
void curveTransforms(const geo::Detail& d, int64_t primitive, const FrameParms& parms, Work& work,
                     Xform* xforms, uint8_t* flags, const ScaleRampLookup& scaleRamp);

}  // namespace zv::frame
