// Handle returned by ParmsList::add and the builders.
#pragma once

#include "nodes/params/parm.h"
#include "nodes/params/template.h"

namespace zv::params {

// Non-owning pointers to a template and its parameter; every operation does
// nothing on the empty handle (null template).
struct ParmHandle {
    Template* tmpl = nullptr;
    Parm* parm = nullptr;

    bool empty() const { return tmpl == nullptr; }

    ParmHandle& disableWhen(const char* condition);
    ParmHandle& hideWhen(const char* condition);
    // Writes the range on the template and, when there is one, on the parameter.
    ParmHandle& setRange(double min, double max, int32_t minStrict, int32_t maxStrict);
    // The next parameter shares this one's row.
    ParmHandle& joinNext();
    // The parameter is shown without its label.
    ParmHandle& hideLabel();
};

}  // namespace zv::params
