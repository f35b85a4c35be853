/*
 * Turns static tables of literals into owned menu items, then declares a menu parameter from them.
 */
#include "nodes/params/menu_entries.h"

#include "nodes/params/builders.h"

namespace zv {

params::MenuItems menuItems(std::span<const MenuEntry> entries) {
    params::MenuItems items;
    items.reserve(entries.size());
    for (const MenuEntry& entry : entries) {
        items.push_back(
            params::MenuItem{entry.value, TrackedString(entry.token), TrackedString(entry.label)});
    }
    return items;
}

params::ParmHandle addMenu(params::ParmsList& list, const char* name, const char* label,
                           std::span<const MenuEntry> entries, int defaultValue) {
    // The builder receives only a pointer and a count, so the items must live until it returns. An
    // empty table passes a count of 0.
    const params::MenuItems items = menuItems(entries);
    return params::addMenuParm(list, name, label, items.data(), static_cast<int>(items.size()), defaultValue);
}

}  // namespace zv
