#pragma once

// Parameter rows the mesh operators declare alike: a one-line string, a
// float with a range whose lower end is strict, and an unlabelled toggle
// sharing its row with the next parameter.

#include "core/memory_tracker.h"
#include "nodes/params/builders.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"

namespace zv::parm_rows {

inline params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                                    const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

inline params::ParmHandle addFloat(params::ParmsList& list, const char* name, const char* label, double value,
                                   double min, double max, bool maxStrict) {
    return params::addFloatParm(list, name, label, &value, 1).setRange(min, max, 1, maxStrict ? 1 : 0);
}

inline params::ParmHandle addInlineToggle(params::ParmsList& list, const char* name) {
    params::ParmHandle h = params::addToggleParm(list, name, name, 0);
    h.tmpl->joinNext = true;
    h.tmpl->labelNone = true;
    return h;
}

}  // namespace zv::parm_rows
