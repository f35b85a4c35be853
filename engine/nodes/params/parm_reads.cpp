/*
 * Free functions that read parameters by type, with the checks gathered in two helpers. The
 * narrower reads build on the wider ones: readMenu on readInt, and readSingleIn on readSingle,
 * which in turn uses readFloat.
 */
#include "nodes/params/parm_reads.h"

#include <algorithm>

#include "core/math/single.h"
#include "nodes/params/numeric.h"
#include "nodes/params/type_codes.h"

namespace zv::params {

namespace {

bool readable(const Parm* parm, int32_t i) {
    return parm && i >= 0 && i < parm->size;
}

bool intReadable(const Parm* parm, int32_t i) {
    return readable(parm, i) && isIntegerValued(parm->type);
}

}  // namespace

const Parm* findInstanceParm(const ParmsList& list, const char* templateName, int32_t instance) {
    // The temporary name lives until findParm returns, which is long enough for c_str().
    return list.findParm(instanceName(templateName, instance).c_str());
}

const TrackedString& emptyText() {
    static const TrackedString empty;
    return empty;
}

bool readToggle(const Parm* parm, int32_t i) {
    return intReadable(parm, i) && parm->evalNumeric(i) != 0.0;
}

int64_t readInt(const Parm* parm, int32_t i) {
    return intReadable(parm, i) ? toInt64(parm->evalNumeric(i)) : 0;
}

int32_t readInt32(const Parm* parm, int32_t i) {
    return intReadable(parm, i) ? toInt32(parm->evalNumeric(i)) : 0;
}

int64_t readMenu(const Parm* parm, int64_t lo, int64_t hi) {
    // The fallback 0 is clamped as well, so a missing parameter with bounds 1 to 3 reads as 1. lo
    // must not exceed hi.
    return std::clamp(readInt(parm, 0), lo, hi);
}

double readFloat(const Parm* parm, int32_t i) {
    return readable(parm, i) && parm->type == kTypeFloat ? parm->evalNumeric(i) : 0.0;
}

float readSingle(const Parm* parm, int32_t i) {
    return math::nearestFloat(readFloat(parm, i));
}

double readSingleIn(const Parm* parm, double lo, double hi) {
    const double value = readSingle(parm, 0);
    // NaN fails the comparison and so gives lo. With bounds 0 and 1, 2.5 gives 1 and -3 gives 0.
    return value > lo ? std::min(value, hi) : lo;
}

const TrackedString& readText(const Parm* parm, int32_t i) {
    return readable(parm, i) && parm->type == kTypeString ? parm->getString(i) : emptyText();
}

}  // namespace zv::params
