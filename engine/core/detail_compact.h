#pragma once

// Giving back the spare capacity of a container's lists after a cook.

#include <new>

#include "core/memory_tracker.h"

namespace zv::geo {

// Reallocates the list to exactly its size when its capacity exceeds twice
// its size plus 1024 entries. A failed allocation leaves the list as it was.
template <class T>
void compactListCapacity(TrackedVector<T>& list) {
    if (list.capacity() <= 2 * list.size() + 1024) {
        return;
    }
    try {
        TrackedVector<T>(list.begin(), list.end()).swap(list);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace zv::geo
