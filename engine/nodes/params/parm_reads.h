// Typed reads of a parameter at cook time, of one found already or of the
// first parameter of a name. One fallback rule: a parameter that is missing,
// of another type or without the component reads as off, 0 or the empty text.
#pragma once

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"

namespace zv::params {

// Integer-valued types (int, toggle, menu, button, multiparm, radio-tab set).
bool readToggle(const Parm* parm, int32_t i = 0);            // on when not 0
int64_t readInt(const Parm* parm, int32_t i = 0);            // truncated toward zero, saturated
int32_t readInt32(const Parm* parm, int32_t i = 0);          // readInt saturated into 32 bits
int64_t readMenu(const Parm* parm, int64_t lo, int64_t hi);  // component 0 clamped into [lo, hi]
// The float type.
double readFloat(const Parm* parm, int32_t i = 0);
float readSingle(const Parm* parm, int32_t i = 0);  // rounded to single precision
// readSingle of component 0 within [lo, hi], NaN giving lo.
double readSingleIn(const Parm* parm, double lo, double hi);
// Components 0 to 2 read as readSingle, held as T.
template <class T = float>
math::Vec3<T> readVector(const Parm* parm) {
    return {static_cast<T>(readSingle(parm, 0)), static_cast<T>(readSingle(parm, 1)),
            static_cast<T>(readSingle(parm, 2))};
}
// The string type.
const TrackedString& readText(const Parm* parm, int32_t i = 0);

// The parameter of multiparm instance `instance` made from the child template
// name `templateName` ('#' standing for the instance number), or null.
const Parm* findInstanceParm(const ParmsList& list, const char* templateName, int32_t instance);

// The text of failed string reads.
const TrackedString& emptyText();

inline bool readToggle(const ParmsList& list, const char* name, int32_t i = 0) {
    return readToggle(list.findParm(name), i);
}
inline int64_t readInt(const ParmsList& list, const char* name, int32_t i = 0) {
    return readInt(list.findParm(name), i);
}
inline int32_t readInt32(const ParmsList& list, const char* name, int32_t i = 0) {
    return readInt32(list.findParm(name), i);
}
inline int64_t readMenu(const ParmsList& list, const char* name, int64_t lo, int64_t hi) {
    return readMenu(list.findParm(name), lo, hi);
}
inline double readFloat(const ParmsList& list, const char* name, int32_t i = 0) {
    return readFloat(list.findParm(name), i);
}
inline float readSingle(const ParmsList& list, const char* name, int32_t i = 0) {
    return readSingle(list.findParm(name), i);
}
inline double readSingleIn(const ParmsList& list, const char* name, double lo, double hi) {
    return readSingleIn(list.findParm(name), lo, hi);
}
template <class T = float>
math::Vec3<T> readVector(const ParmsList& list, const char* name) {
    return readVector<T>(list.findParm(name));
}
inline const TrackedString& readText(const ParmsList& list, const char* name, int32_t i = 0) {
    return readText(list.findParm(name), i);
}

}  // namespace zv::params
