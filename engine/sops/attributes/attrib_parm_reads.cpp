/*
 * Reads single parameter values for attribute operators through ParmAccess. The integer and menu
 * reads check the parameter first and return the caller's fallback when it does not fit, while the
 * others leave that case to ParmAccess.
 */
#include "sops/attributes/attrib_parm_reads.h"

#include <algorithm>

#include "core/math/single.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"

namespace zv::attribs {

namespace {

// Requires at least one component because the callers evaluate component 0; a null parameter gives
// false.
bool intReadable(const params::Parm* parm) {
    return parm && parm->size > 0 && params::isIntegerValued(parm->type);
}

}  // namespace

int64_t readInt(const params::Parm* parm, int64_t fallback) {
    return intReadable(parm) ? params::ParmAccess(parm).evalInt(0) : fallback;
}

int64_t readMenu(const params::Parm* parm, int64_t lo, int64_t hi, int64_t fallback) {
    // With bounds 0 and 3, a value of 7 gives 3 and -1 gives 0.
    return intReadable(parm) ? std::clamp<int64_t>(params::ParmAccess(parm).evalInt(0), lo, hi) : fallback;
}

double readFloat(const params::Parm* parm, int32_t k) {
    return math::nearestFloat(params::ParmAccess(parm).evalFloat(k));
}

double readDouble(const params::Parm* parm, int32_t k) {
    return params::ParmAccess(parm).evalFloat(k);
}

bool readToggle(const params::Parm* parm) {
    return params::ParmAccess(parm).evalBool(0);
}

const TrackedString& readString(const params::Parm* parm) {
    return params::ParmAccess(parm).evalString(0);
}

const params::Parm* findInstanceParm(const params::ParmsList& list, const char* templateName,
                                     int32_t instance) {
    return list.findParm(params::instanceName(templateName, instance).c_str());
}

}  // namespace zv::attribs
