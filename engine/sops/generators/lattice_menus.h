#pragma once

// The menus that the lattice generators declare: connectivity ("surftype"),
// orientation ("orient", by plane or by axis) and primitive type ("type").

#include <span>

#include "nodes/params/template.h"

namespace zv::geo {

// "rows", "cols", "rowcol", "triangles", "quads", "alttriangles",
// "revtriangles", values 0 to 6.
std::span<const params::MenuItem> connectivityMenu();
// "xy", "yz", "zx", values 0 to 2.
std::span<const params::MenuItem> planeMenu();
// "x", "y", "z", values 0 to 2.
std::span<const params::MenuItem> axisMenu();
// "poly", "polymesh", values 0 and 1.
std::span<const params::MenuItem> primitiveTypeMenu();

}  // namespace zv::geo
