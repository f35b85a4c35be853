/*
 * Owns the groups of one owner in a live and a retired list and moves them between the two. remove
 * only shifts a group to retired. create looks there for the same string id and resets the group
 * to the requested owner, size and ordering before it goes back to live, or else makes a new one.
 * Copies leave the retired groups out, while move assignment takes both lists.
 */
#include "core/element_group_table.h"

#include <algorithm>
#include <utility>

namespace zv::geo {

GroupTable::GroupTable(const GroupTable& other) : strings(other.strings), live(cloneList(other.live)) {}

GroupTable& GroupTable::operator=(const GroupTable& other) {
    if (this == &other) {
        return *this;
    }
    // Cloning is finished before the target changes, so a throw leaves it intact; the old live
    // groups end up in copy and are destroyed with it.
    GroupTable copy(other);
    std::swap(strings, copy.strings);
    live.swap(copy.live);
    return *this;
}

GroupTable& GroupTable::operator=(GroupTable&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    strings = other.strings;
    // Emptied before the swap, so that other receives an empty list and not this table's former
    // groups.
    destroyList(live);
    live.swap(other.live);
    destroyList(retired);
    retired.swap(other.retired);
    return *this;
}

GroupTable::~GroupTable() {
    destroyList(retired);
    destroyList(live);
}

ElementGroup* GroupTable::create(std::string_view name, AttributeOwner owner, int64_t elementCount,
                                 bool ordered, bool internal) {
    const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id != StringsTable::INVALID_HANDLE) {
        for (std::size_t i = 0; i < retired.size(); ++i) {
            ElementGroup& g = *retired[i];
            if (g.nameId != id) {
                continue;
            }
            g.owner = owner;
            g.internal = internal;
            // A retired group still has its former members. Its bits are emptied first so that
            // setOrdered(true) below builds an empty order.
            g.bits.reset(elementCount);
            g.order.clear();
            g.holes = 0;
            if (g.ordered) {
                g.positions.resize(elementCount);
                // The resize alone would keep the positions of former members, which point into
                // the list just cleared.
                g.positions.fillRange(0, std::min(elementCount, g.positions.size()), -1);
                g.positions.renewDataId();
                if (!ordered) {
                    g.setOrdered(false);
                }
            } else if (ordered) {
                g.setOrdered(true);
            }
            g.orderDataId.store(drawDataId(), std::memory_order_relaxed);
            // Moved last, so a throw during the reset leaves the group in retired.
            moveItem(retired, i, live);
            return &g;
        }
    }
    live.push_back(makeTracked<ElementGroup>(strings, name, owner, elementCount, ordered, internal));
    return live.back().get();
}

bool GroupTable::remove(std::string_view name) {
    const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id == StringsTable::INVALID_HANDLE) {
        return false;
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i]->nameId == id) {
            moveItem(live, i, retired);
            return true;
        }
    }
    return false;
}

}  // namespace zv::geo
