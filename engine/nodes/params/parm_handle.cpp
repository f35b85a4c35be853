/*
 * Chained setters that adjust a parameter just declared, each returning the handle itself.
 * Conditions and layout flags go to the template alone, while the range also goes to the live
 * parameter.
 */
#include "nodes/params/parm_handle.h"

namespace zv::params {

ParmHandle& ParmHandle::disableWhen(const char* condition) {
    if (tmpl) {
        // A null condition clears the one set before.
        tmpl->disableWhen = condition ? condition : "";
    }
    return *this;
}

ParmHandle& ParmHandle::hideWhen(const char* condition) {
    if (tmpl) {
        tmpl->hideWhen = condition ? condition : "";
    }
    return *this;
}

ParmHandle& ParmHandle::setRange(double min, double max, int32_t minStrict, int32_t maxStrict) {
    if (!tmpl) {
        return *this;
    }
    tmpl->min = min;
    tmpl->max = max;
    tmpl->minStrict = minStrict;
    tmpl->maxStrict = maxStrict;
    tmpl->hasRange = true;
    // The parameter copied its range when it was constructed, so changing the template alone would
    // leave its clamping as it was.
    if (parm) {
        parm->min = min;
        parm->max = max;
        parm->minStrict = minStrict;
        parm->maxStrict = maxStrict;
        parm->hasRange = true;
    }
    return *this;
}

ParmHandle& ParmHandle::joinNext() {
    if (tmpl) {
        tmpl->joinNext = true;
    }
    return *this;
}

ParmHandle& ParmHandle::hideLabel() {
    if (tmpl) {
        tmpl->labelNone = true;
    }
    return *this;
}

}  // namespace zv::params
