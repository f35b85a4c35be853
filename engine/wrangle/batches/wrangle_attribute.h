// Attributes made for wrangle values: storage, tuple size, defaults and
// type info follow the value type and the attribute's name.
#pragma once

#include <string_view>

#include "core/detail.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle {

// Creates (or finds, when storage and tuple size match) the attribute of a
// value of the type. A name lives on points or on vertices, not both: a point
// attribute removes the vertex one of the name and a vertex attribute (other
// than "P") the point one. Without defaults "Cd" and "Alpha" default to 1,
// anything else to 0; given defaults hold at least the tuple's components
// (at most 16).
geo::Attribute* createWrangleAttribute(geo::Detail& detail, geo::AttributeOwner owner, std::string_view name,
                                       Type type, const double* defaults = nullptr);

}  // namespace zv::wrangle
