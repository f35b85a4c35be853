// Declaration shorthands and menu helpers shared by the camera and light objects.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "nodes/node_base.h"
#include "nodes/params/builders.h"

namespace zv {

// A float or int parameter with one default per component and a range; both
// ends are strict when `strict` is set.
params::ParmHandle declareFloat(params::ParmsList& list, const char* name, const char* label,
                                std::initializer_list<double> defaults, double min, double max,
                                bool strict = false);
params::ParmHandle declareInt(params::ParmsList& list, const char* name, const char* label,
                              std::initializer_list<int> defaults, double min, double max,
                              bool strict = false);
// A one-component string parameter of a file kind (0 plain text).
params::ParmHandle declareString(params::ParmsList& list, const char* name, const char* label,
                                 const char* value = "", int32_t fileKind = 0);
params::ParmHandle declareMenu(params::ParmsList& list, const char* name, const char* label,
                               std::initializer_list<params::MenuItem> items, int defaultValue = 0);

// The item of the menu parameter `name` that its current value selects; null
// when there is no such parameter, menu or item, or the item has no token.
const params::MenuItem* chosenMenuItem(const NodeBase& node, const char* name);

// Stores v into component c unless that component has a channel (keys or an expression).
void setUnlessChannel(params::Parm& parm, int32_t c, double v);

}  // namespace zv
