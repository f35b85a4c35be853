// The multiparm template of a ramp spare parameter.
#pragma once

#include <string_view>

#include "nodes/params/template.h"

namespace zv {

// Number of keys a new spare ramp starts with.
inline constexpr int32_t kSpareRampKeys = 2;

// A float ramp (value 0 at position 0, 1 at 1) or a colour ramp (black at 0,
// white at 1), both keys linear, first instance 1: children name#pos,
// name#value or name#c, and name#interp. It holds no instances yet.
params::Template spareRampTemplate(std::string_view name, std::string_view label, bool color);

}  // namespace zv
