// The text form of a key function, as graph documents store it: the name
// followed by parentheses that hold the power of easep, easeinp and easeoutp.
// Both directions are independent of the process locale.
#pragma once

#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/ch/key.h"

namespace zv::ch {

// "linear()", "easeinp(0.5)"; codes outside the table give "bezier()".
TrackedString functionText(KeyFunction function, double parm);

// Inverse of functionText. On a known name the function is set and parm set
// to 1.0, even when the argument is then refused.
bool parseFunction(std::string_view text, KeyFunction& function, double& parm);

}  // namespace zv::ch
