// Conversions between the C API's records and the engine's own types, which
// carry the same values (checked in c_types_check.cpp).
#pragma once

#include <cstring>

#include "geo/input/input_geo_records.h"
#include "nodes/cook_options.h"
#include "session/console_log.h"
#include "session/result.h"
#include "session/timeline_options.h"
#include "zorvan.h"

namespace zv::capi {

// Turns the engine's values into the C API's and back: result codes by a plain cast, options field
// by field, input-geometry records as raw bytes. No conversion looks a value up or tests it, so
// each relies on both sides agreeing on numbers and layout.
inline ZV_Result toC(Result result) {
    return static_cast<ZV_Result>(result);
}
// Lets code that converts a result call toC whether it holds an engine result or one already in C
// form.
inline ZV_Result toC(ZV_Result result) {
    return result;
}

// The braces fill members by position, so both structs must declare fps, startTime and endTime in
// this order.
inline ZV_TimelineOptions toC(const TimelineOptions& timeline) {
    return ZV_TimelineOptions{timeline.fps, timeline.startTime, timeline.endTime};
}

inline TimelineOptions fromC(const ZV_TimelineOptions& timeline) {
    return TimelineOptions{timeline.fps, timeline.startTime, timeline.endTime};
}

// Every field, the reserved ones included.
inline ZV_CookOptions toC(const CookOptions& options) {
    ZV_CookOptions out;
    // Clears the padding as well, which the assignments below don't reach.
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.reserved0, options.reserved0, sizeof out.reserved0);
    out.refineCurves = options.refineCurves;
    out.refineDensity = options.refineDensity;
    out.maxFaceSize = options.maxFaceSize;
    out.reserved1 = options.reserved1;
    out.reserved2 = options.reserved2;
    out.reserved3 = options.reserved3;
    return out;
}

inline CookOptions fromC(const ZV_CookOptions& options) {
    CookOptions out;
    std::memset(&out, 0, sizeof out);
    // An array can't be assigned, so its bytes are copied; the length is the destination's.
    std::memcpy(out.reserved0, options.reserved0, sizeof out.reserved0);
    out.refineCurves = options.refineCurves;
    out.refineDensity = options.refineDensity;
    out.maxFaceSize = options.maxFaceSize;
    out.reserved1 = options.reserved1;
    out.reserved2 = options.reserved2;
    out.reserved3 = options.reserved3;
    return out;
}

// Writes the fields only: the caller's padding bytes stay as they were.
inline void copyToC(const ConsoleMessageInfo& message, ZV_ConsoleMessage& out) {
    out.id = message.id;
    out.type = static_cast<ZV_ConsoleMessageType>(message.type);
    out.nodeId = message.nodeId;
    out.time = message.time;
    out.textLength = message.textLength;
}

// The input-geometry records, every field.
inline geo::input::InputPartInfo fromC(const ZV_PartInfo& info) {
    geo::input::InputPartInfo out;
    // Copies reserved fields and padding too, and needs equal sizes and offsets, since the length
    // is taken from out and not from info.
    std::memcpy(&out, &info, sizeof out);
    return out;
}

inline geo::input::InputCurveInfo fromC(const ZV_CurveInfo& info) {
    geo::input::InputCurveInfo out;
    std::memcpy(&out, &info, sizeof out);
    return out;
}

inline geo::input::InputAttributeInfo fromC(const ZV_AttributeInfo& info) {
    geo::input::InputAttributeInfo out;
    std::memcpy(&out, &info, sizeof out);
    return out;
}

}  // namespace zv::capi
