// Keys across the C API: ZV_KeyframeEx has the layout of ch::Key, ZV_Keyframe
// is the simple key of the curve setters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nodes/ch/key.h"
#include "zorvan.h"

namespace zv::capi {

// The size and the offsets below pin the two records to each other, so a field moved on one side
// alone stops the build. Some fields are named differently on the two sides, such as tieValue and
// valueTied.
static_assert(sizeof(ZV_KeyframeEx) == sizeof(ch::Key));
static_assert(offsetof(ZV_KeyframeEx, time) == offsetof(ch::Key, time));
static_assert(offsetof(ZV_KeyframeEx, value) == offsetof(ch::Key, value));
static_assert(offsetof(ZV_KeyframeEx, inValue) == offsetof(ch::Key, inValue));
static_assert(offsetof(ZV_KeyframeEx, slope) == offsetof(ch::Key, slope));
static_assert(offsetof(ZV_KeyframeEx, inSlope) == offsetof(ch::Key, inSlope));
static_assert(offsetof(ZV_KeyframeEx, accel) == offsetof(ch::Key, accel));
static_assert(offsetof(ZV_KeyframeEx, inAccel) == offsetof(ch::Key, inAccel));
static_assert(offsetof(ZV_KeyframeEx, tieValue) == offsetof(ch::Key, valueTied));
static_assert(offsetof(ZV_KeyframeEx, tieSlope) == offsetof(ch::Key, slopeTied));
static_assert(offsetof(ZV_KeyframeEx, tieAccel) == offsetof(ch::Key, accelTied));
static_assert(offsetof(ZV_KeyframeEx, autoSlope) == offsetof(ch::Key, autoSlope));
static_assert(offsetof(ZV_KeyframeEx, function) == offsetof(ch::Key, function));
static_assert(offsetof(ZV_KeyframeEx, functionParameter) == offsetof(ch::Key, functionParm));
// Fixes the size of the record that hosts lay out in arrays, since keysFromC steps through them by
// this size.
static_assert(sizeof(ZV_Keyframe) == 16);
// Function numbers cross the API without translation in either direction, so the public and engine
// constants have to be equal.
static_assert(int32_t{ZV_KEYFRAME_BEZIER} == int32_t{ch::kBezier} &&
              int32_t{ZV_KEYFRAME_QLINEAR} == int32_t{ch::kQLinear});

// Every field; a function outside 0..12 becomes bezier.
inline ch::Key keyFromC(const ZV_KeyframeEx& in) {
    ch::Key key;
    key.time = in.time;
    key.value = in.value;
    key.inValue = in.inValue;
    key.slope = in.slope;
    key.inSlope = in.inSlope;
    key.accel = in.accel;
    key.inAccel = in.inAccel;
    key.valueTied = in.tieValue;
    key.slopeTied = in.tieSlope;
    key.accelTied = in.tieAccel;
    key.autoSlope = in.autoSlope;
    // The cast to unsigned lets one comparison refuse both ends: -1 becomes 4294967295 and falls
    // back to bezier, as does any number at or above kKeyFunctionCount.
    key.function = static_cast<uint32_t>(in.function) < static_cast<uint32_t>(ch::kKeyFunctionCount)
                       ? in.function
                       : ch::kBezier;
    key.functionParm = in.functionParameter;
    return key;
}

// Value tied on both sides, the slope tied when the tangents are equal (not
// when either is NaN), bezier.
inline ch::Key keyFromC(const ZV_Keyframe& in) {
    ch::Key key;
    key.time = in.time;
    key.value = in.value;
    // The simple record has a single value, so it is used for both sides of the key and the curve
    // does not jump there.
    key.inValue = key.value;
    key.slope = in.outTangent;
    key.inSlope = in.inTangent;
    key.valueTied = 1;
    // Tangents of 0.5 and 0.5 give a tied slope; 0.5 and 0.25 leave it untied, so that each side
    // keeps its own.
    key.slopeTied = in.inTangent == in.outTangent ? 1 : 0;
    key.accelTied = 1;
    key.autoSlope = 0;
    key.function = ch::kBezier;
    key.functionParm = 1.0;
    return key;
}

// The result is declared without an initialiser, so each field has to be assigned; a field added
// to the record must be added here and in keyFromC. The function number is copied without the
// range test used on input.
inline ZV_KeyframeEx keyToC(const ch::Key& key) {
    ZV_KeyframeEx out;
    out.time = key.time;
    out.value = key.value;
    out.inValue = key.inValue;
    out.slope = key.slope;
    out.inSlope = key.inSlope;
    out.accel = key.accel;
    out.inAccel = key.inAccel;
    out.tieValue = key.valueTied;
    out.tieSlope = key.slopeTied;
    out.tieAccel = key.accelTied;
    out.autoSlope = key.autoSlope;
    out.function = key.function;
    out.functionParameter = key.functionParm;
    return out;
}

// The keys of count records in order.
template <class Record>
ch::KeyList keysFromC(const Record* records, int32_t count) {
    ch::KeyList keys;
    // A negative count would turn into a huge size in this cast, so callers must refuse it first,
    // as badKeyArray does. With a count of 0 the records pointer is not read and may be null.
    keys.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Overload resolution on the record type picks the full or the simple conversion, so a new
        // record type needs only its own keyFromC.
        keys.push_back(keyFromC(records[i]));
    }
    return keys;
}

}  // namespace zv::capi
