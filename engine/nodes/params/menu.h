// Menu items, and the menu that a template, its copies and the parameters
// made from them share instead of each holding the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/memory_tracker.h"

namespace zv::params {

struct MenuItem {
    int32_t value = 0;
    TrackedString token;  // identifier stored and matched by conditions
    TrackedString label;  // text shown
};

using MenuItems = TrackedVector<MenuItem>;

class SharedMenu {
public:
    SharedMenu() = default;
    // A menu of copies of the items; copies of the menu share them.
    explicit SharedMenu(const MenuItems& items);

    const MenuItem* begin() const { return items_ ? items_->data() : nullptr; }
    const MenuItem* end() const { return items_ ? items_->data() + items_->size() : nullptr; }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    const MenuItem& operator[](size_t i) const { return (*items_)[i]; }
    // Editing an item first gives this menu items of its own, so that the
    // menus it was copied from or to keep theirs.
    MenuItem& operator[](size_t i);

private:
    std::shared_ptr<MenuItems> items_;
};

}  // namespace zv::params
