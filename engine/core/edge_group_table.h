#pragma once

// The edge groups of a geometry container: live groups in creation order and
// removed groups set aside in a retired list, from which a create of the same
// name revives them.

#include <cstdint>
#include <string_view>

#include "core/edge_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv::geo {

struct EdgeGroupTable {
    explicit EdgeGroupTable(StringsTable* strings) : strings(strings) {}
    // Copies the live groups; the retired list starts empty.
    EdgeGroupTable(const EdgeGroupTable& other);
    // All or nothing; the target's retired list is kept.
    EdgeGroupTable& operator=(const EdgeGroupTable& other);

    // The first live group of that name, or null.
    EdgeGroup* find(std::string_view name) const {
        const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
        if (id == StringsTable::INVALID_HANDLE) {
            return nullptr;
        }
        for (const TrackedPtr<EdgeGroup>& g : live) {
            if (g->nameId() == id) {
                return g.get();
            }
        }
        return nullptr;
    }

    // Appends a group without looking at the live list: a retired group of
    // that name is revived empty, else a new one is made.
    EdgeGroup* create(std::string_view name, bool internal);
    // Retires the first live group of that name; false when there is none.
    bool remove(std::string_view name);

    StringsTable* strings;
    TrackedVector<TrackedPtr<EdgeGroup>> live;
    TrackedVector<TrackedPtr<EdgeGroup>> retired;
};

}  // namespace zv::geo
