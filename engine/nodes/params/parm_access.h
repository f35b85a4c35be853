// Typed reads of a parameter found by name, as operators do at cook time.
#pragma once

#include <cstdint>

#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"

namespace zv::params {

// Every read that finds no parameter, another type or no such component gives
// 0, false or the shared empty string.
class ParmAccess {
public:
    explicit ParmAccess(const Parm* parm) : parm_(parm) {}
    ParmAccess(const ParmsList& list, const char* name) : parm_(list.findParm(name)) {}

    const Parm* parm() const { return parm_; }

    // Integer-valued types only (int, toggle, menu, button, multiparm, radio-tab set).
    bool evalBool(int32_t i) const;
    int64_t evalInt(int32_t i) const;
    // Float parameters only.
    double evalFloat(int32_t i) const;
    // String parameters only.
    const TrackedString& evalString(int32_t i) const;

    // The shared empty string of failed string reads.
    static const TrackedString& kEmpty();

private:
    bool readable(int32_t i) const { return parm_ && i >= 0 && i < parm_->size; }

    const Parm* parm_;
};

}  // namespace zv::params
