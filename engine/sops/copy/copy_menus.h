/*
 * Holds two constant menu tables, one for the kind of element a group names and one for a display
 * style, declared inline so that all including sources share one definition.
 */
#pragma once

// The menus that the copy operators declare alike.

#include "nodes/params/menu_entries.h"

namespace zv::sops::copy {

inline constexpr MenuEntry kGroupTypeMenu[] = {
    {0, "guess", "Guess from Group"}, {1, "prims", "Primitives"}, {2, "points", "Points"}};

inline constexpr MenuEntry kDisplayMenu[] = {{0, "full", "Full Geometry"},
                                             {1, "points", "Point Cloud"},
                                             {2, "box", "Bounding Box"},
                                             {3, "centroid", "Centroid"},
                                             {4, "hidden", "Hidden"}};

}  // namespace zv::sops::copy
