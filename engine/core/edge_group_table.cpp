/*
 * Keeps edge groups in two lists. A removed group moves from live to retired, and a later create
 * whose name has the same string id moves it back, emptied and under a new data id. Names are
 * turned into ids first, so a name the strings table lacks ends either search at once. Both moves
 * reserve room in the destination list before they touch the source, so a failed allocation there
 * leaves both lists as they were.
 */
#include "core/edge_group_table.h"

#include <algorithm>
#include <utility>

namespace zv::geo {

namespace {

// Destroys the groups last first.
void destroyBackToFront(TrackedVector<TrackedPtr<EdgeGroup>>& groups) {
    while (!groups.empty()) {
        groups.pop_back();
    }
}

}  // namespace

EdgeGroupTable::EdgeGroupTable(const EdgeGroupTable& other) : strings(other.strings) {
    live.reserve(other.live.size());
    for (const TrackedPtr<EdgeGroup>& g : other.live) {
        live.push_back(makeTracked<EdgeGroup>(*g));
    }
}

EdgeGroupTable& EdgeGroupTable::operator=(const EdgeGroupTable& other) {
    if (this == &other) {
        return *this;
    }
    // The copies are complete before the target changes, so a throw leaves it untouched; after the
    // swap, copy holds the old live groups, which are destroyed here.
    EdgeGroupTable copy(other);
    std::swap(strings, copy.strings);
    live.swap(copy.live);
    destroyBackToFront(copy.live);
    return *this;
}

EdgeGroup* EdgeGroupTable::create(std::string_view name, bool internal) {
    const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id != StringsTable::INVALID_HANDLE) {
        auto it = std::find_if(retired.begin(), retired.end(),
                               [id](const TrackedPtr<EdgeGroup>& g) { return g->nameId() == id; });
        if (it != retired.end()) {
            live.reserve(live.size() + 1);
            // Read before the move below empties the list's pointer.
            EdgeGroup* group = it->get();
            group->setInternal(internal);
            group->clear();
            group->newDataId();
            live.push_back(std::move(*it));
            retired.erase(it);
            return group;
        }
    }
    live.push_back(makeTracked<EdgeGroup>(strings, name, internal));
    return live.back().get();
}

bool EdgeGroupTable::remove(std::string_view name) {
    const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id == StringsTable::INVALID_HANDLE) {
        return false;
    }
    auto it = std::find_if(live.begin(), live.end(),
                           [id](const TrackedPtr<EdgeGroup>& g) { return g->nameId() == id; });
    if (it == live.end()) {
        return false;
    }
    retired.reserve(retired.size() + 1);
    retired.push_back(std::move(*it));
    // Erasing drops the moved-from entry and keeps the other groups in creation order.
    live.erase(it);
    return true;
}

}  // namespace zv::geo
