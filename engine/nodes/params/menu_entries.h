#pragma once

// Menus declared from static tables of plain literals, so that no menu text
// is allocated before a node declares its parameters.

#include <cstdint>
#include <span>

#include "nodes/params/parm_handle.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"

namespace zv {

struct MenuEntry {
    int32_t value;
    const char* token;
    const char* label;
};

// The entries as menu items.
params::MenuItems menuItems(std::span<const MenuEntry> entries);

// As params::addMenuParm with the entries as its items.
params::ParmHandle addMenu(params::ParmsList& list, const char* name, const char* label,
                           std::span<const MenuEntry> entries, int defaultValue);

}  // namespace zv
