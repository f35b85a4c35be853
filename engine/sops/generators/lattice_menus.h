#pragma once

// The menus that the lattice generators declare: connectivity ("surftype"),
// orientation ("orient", by plane or by axis) and primitive type ("type").

#include "nodes/params/menu_entries.h"

namespace zv {

// "rows", "cols", "rowcol", "triangles", "quads", "alttriangles",
// "revtriangles", values 0 to 6.
inline constexpr MenuEntry kConnectivityMenu[] = {
    {0, "rows", "Rows"},
    {1, "cols", "Columns"},
    {2, "rowcol", "Rows and Columns"},
    {3, "triangles", "Triangles"},
    {4, "quads", "Quadrilaterals"},
    {5, "alttriangles", "Alternating Triangles"},
    {6, "revtriangles", "Reverse Triangles"},
};

// "xy", "yz", "zx", values 0 to 2.
inline constexpr MenuEntry kPlaneMenu[] = {
    {0, "xy", "XY Plane"},
    {1, "yz", "YZ Plane"},
    {2, "zx", "ZX Plane"},
};

// "x", "y", "z", values 0 to 2.
inline constexpr MenuEntry kAxisMenu[] = {
    {0, "x", "X Axis"},
    {1, "y", "Y Axis"},
    {2, "z", "Z Axis"},
};

// "poly", "polymesh", values 0 and 1.
inline constexpr MenuEntry kPrimitiveTypeMenu[] = {
    {0, "poly", "Polygon"},
    {1, "polymesh", "Polygon Mesh"},
};

}  // namespace zv
