#pragma once

// The menus that the lattice generators declare besides the shared
// connectivity and axis menus: orientation by plane ("orient") and primitive
// type ("type").

#include "nodes/params/menu_entries.h"
#include "nodes/params/shared_menus.h"

namespace zv::sops::generators {

// "xy", "yz", "zx", values 0 to 2.
inline constexpr MenuEntry kPlaneMenu[] = {
    {0, "xy", "XY Plane"},
    {1, "yz", "YZ Plane"},
    {2, "zx", "ZX Plane"},
};

// "poly", "polymesh", values 0 and 1.
inline constexpr MenuEntry kPrimitiveTypeMenu[] = {
    {0, "poly", "Polygon"},
    {1, "polymesh", "Polygon Mesh"},
};

// "poly" alone, value 0.
inline constexpr MenuEntry kPolygonOnlyMenu[] = {{0, "poly", "Polygon"}};

}  // namespace zv::sops::generators
