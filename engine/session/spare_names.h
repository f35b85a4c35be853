// Whether the names a spare parameter would occupy are free on a node.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/params/parms_list.h"

namespace zv {

enum class SpareNameClash {
    None,
    Name,      // the name, a component name or the folder set's name
    RampKeys,  // a name the ramp's instances would take
};

// Checks `name` for template `t` (whose current name its ramp children
// start with), ignoring template `ignore` and its own folder set (-1: none).
SpareNameClash spareNameClash(const params::ParmsList& parms, const params::Template& t,
                              std::string_view name, int32_t ignore);

// The refusal message of a clash other than None.
TrackedString spareNameClashMessage(SpareNameClash clash, std::string_view name);

}  // namespace zv
