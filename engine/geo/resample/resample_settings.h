#pragma once
// What a resample cook reads from its parameters, once per cook, for the
// per-primitive work.
#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"

namespace zv::geo::resample {

struct ResampleSettings {
    const Detail* source = nullptr;
    // 0 straight, 1 subdivision curve, 2 interpolating curve.
    int32_t treatPolysAs = 0;
    bool lengthOn = true;
    bool segsOn = false;
    double segLen = 0.1;
    int32_t maxSegs = 10;
    // Primitive overrides of segLen and maxSegs, or null.
    const Attribute* segLenAttr = nullptr;
    const Attribute* segCountAttr = nullptr;
    int32_t samplesPerSpan = 13;
    // 0 along the distance, 1 to 3 along x, y or z.
    int32_t method = 0;
    bool byEdge = false;
    bool randomShift = false;
    bool allEqual = true;
    bool chord = false;
    bool keepLast = false;
    bool subdPolyOutput = false;
    CookStop stop;
};

// The largest element count an output may hold.
inline constexpr int64_t kMaxElements = INT32_MAX;

// trunc(max(lod, 0.001) * 12 + 0.5) + 1, saturating in 32 bits.
int32_t samplesPerSpanOf(double lod);

}  // namespace zv::geo::resample
