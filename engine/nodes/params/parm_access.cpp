/*
 * Wraps a possibly null parameter in typed reads. Each one checks pointer, index and type before
 * asking the parameter, so a failed lookup by name needs no test by the caller.
 */
#include "nodes/params/parm_access.h"

#include "nodes/params/numeric.h"
#include "nodes/params/type_codes.h"

namespace zv::params {

const TrackedString& ParmAccess::kEmpty() {
    static const TrackedString empty;
    return empty;
}

bool ParmAccess::evalBool(int32_t i) const {
    return readable(i) && isIntegerValued(parm_->type) && parm_->evalNumeric(i) != 0.0;
}

int64_t ParmAccess::evalInt(int32_t i) const {
    if (!readable(i) || !isIntegerValued(parm_->type)) {
        return 0;
    }
    // The value travels as a double, so integers beyond 2^53 may come back rounded.
    return toInt64(parm_->evalNumeric(i));
}

double ParmAccess::evalFloat(int32_t i) const {
    // There is no conversion between types: an int parameter read as float gives 0.
    if (!readable(i) || parm_->type != kTypeFloat) {
        return 0.0;
    }
    return parm_->evalNumeric(i);
}

const TrackedString& ParmAccess::evalString(int32_t i) const {
    if (!readable(i) || parm_->type != kTypeString) {
        return kEmpty();
    }
    return parm_->getString(i);
}

}  // namespace zv::params
