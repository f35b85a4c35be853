#pragma once
// The float attribute that receives one frame output.
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"

namespace zv::frame {

// The type info of an output: "normal" for an axis named "N", else
// "vector" for the axes, "point", "quaternion", "matrix3" or "matrix".
int32_t frameOutputTypeInfo(int32_t kind, std::string_view name);

// The float store of the attribute named name on owner (point or vertex):
// an existing numeric one is converted to float with at least the output's
// size, its values kept; otherwise a string one of that name and any
// attribute of that name on the other owner are removed and a zero one is
// added. Point "P" keeps its size and type info. Null when the output does
// not fit: vertex "P", or point "P" for an output of more than three
// components.
geo::PageAttribute<float>* prepareFrameOutput(geo::Detail& d, geo::AttributeOwner owner,
                                              std::string_view name, int32_t kind);

}  // namespace zv::frame
