/*
 * Gives menus copy-on-write items: copies share one block until one of them is edited.
 */
#include "nodes/params/menu.h"

namespace zv::params {

SharedMenu::SharedMenu(const MenuItems& items) {
    if (!items.empty()) {
        items_ = std::allocate_shared<MenuItems>(TrackingAllocator<MenuItems>(), items);
    }
}

MenuItem& SharedMenu::operator[](size_t i) {
    // A sole owner edits in place; the index must exist, since an empty menu has no block.
    if (items_.use_count() > 1) {
        items_ = std::allocate_shared<MenuItems>(TrackingAllocator<MenuItems>(), *items_);
    }
    return (*items_)[i];
}

}  // namespace zv::params
