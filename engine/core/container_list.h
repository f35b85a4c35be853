#pragma once

// Owning lists of the container's named items (attributes, groups, edge
// groups): tracked storage, destroyed last item first.

#include "core/memory_tracker.h"

namespace zv::geo {

template <class T>
using OwnedList = TrackedVector<TrackedPtr<T>>;

// Destroys the items from last to first; the list keeps its storage.
template <class T>
void destroyItems(OwnedList<T>& list) noexcept {
    while (!list.empty()) {
        list.pop_back();
    }
}

// Destroys the items from last to first, then frees the list's storage.
template <class T>
void destroyList(OwnedList<T>& list) noexcept {
    destroyItems(list);
    OwnedList<T>().swap(list);
}

// A list holding one copy of each item, in order; all or nothing.
template <class T>
OwnedList<T> cloneList(const OwnedList<T>& source) {
    OwnedList<T> copy;
    copy.reserve(source.size());
    for (const TrackedPtr<T>& item : source) {
        copy.push_back(makeTracked<T>(*item));
    }
    return copy;
}

// Moves list[index] to the end of target, the items behind it moving up;
// nothing moves when target cannot grow.
template <class T>
void moveItem(OwnedList<T>& list, std::size_t index, OwnedList<T>& target) {
    target.push_back(std::move(list[index]));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace zv::geo
