#pragma once

// The groups of one owner: live groups in creation order and removed ones
// kept aside for revival.

#include <cstdint>
#include <string_view>

#include "core/container_list.h"
#include "core/element_group.h"

namespace zv::geo {

class GroupTable {
public:
    explicit GroupTable(StringsTable* strings) noexcept : strings(strings) {}
    // Copies the live groups (pages shared); the retired list starts empty.
    GroupTable(const GroupTable& other);
    // Replaces the live groups by copies of other's; the retired list is
    // kept. All or nothing.
    GroupTable& operator=(const GroupTable& other);
    // Takes over other's live and retired lists, leaving other's empty.
    GroupTable& operator=(GroupTable&& other) noexcept;
    ~GroupTable();

    // The first live group of that name, or null.
    ElementGroup* find(std::string_view name) const {
        const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
        if (id == StringsTable::INVALID_HANDLE) {
            return nullptr;
        }
        for (const TrackedPtr<ElementGroup>& g : live) {
            if (g->nameId == id) {
                return g.get();
            }
        }
        return nullptr;
    }

    // Appends a group without looking at the live list, reviving a retired
    // group of the same name.
    ElementGroup* create(std::string_view name, AttributeOwner owner, int64_t elementCount, bool ordered,
                         bool internal);
    // Retires the live group of that name.
    bool remove(std::string_view name);

    StringsTable* strings;
    OwnedList<ElementGroup> live;
    OwnedList<ElementGroup> retired;
};

}  // namespace zv::geo
