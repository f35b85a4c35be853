#pragma once

// Tracked lists whose resize leaves the new elements unset: for record lists
// that are sized and then written, often in parallel, element by element.

#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/memory_tracker.h"

namespace zv::geo::clip {

// A TrackingAllocator that default-initialises where a list would
// value-initialise: new elements of a trivial type stay unset.
template <class T>
struct UnsetAllocator : TrackingAllocator<T> {
    UnsetAllocator() noexcept = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

}  // namespace zv::geo::clip
