#pragma once
// The parameter interface of the sweep operator.
#include "nodes/params/menu_entries.h"
#include "nodes/params/parms_list.h"

namespace zv::sops::surfaces {

// Menus that Revolve declares as well.
inline constexpr MenuEntry kSurfaceTypeMenu[] = {
    {0, "points", "Points"},
    {1, "rows", "Rows"},
    {2, "cols", "Columns"},
    {3, "rowcol", "Rows and Columns"},
    {4, "tris", "Triangles"},
    {5, "quads", "Quadrilaterals"},
    {6, "alttris", "Alternating Triangles"},
    {7, "revtris", "Reverse Triangles"},
};

inline constexpr MenuEntry kPrimTypeMenu[] = {
    {0, "auto", "Automatic"},      {1, "poly", "Polygons"},         {2, "mesh", "Bilinear Mesh"},
    {3, "nurbs", "NURBS Surface"}, {4, "bezier", "Bezier Surface"}, {5, "polysoup", "Polygon Soup"},
};

// Declares the 110 templates in their order.
void declareParms(params::ParmsList& list);

}  // namespace zv::sops::surfaces
