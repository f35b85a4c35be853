#pragma once

// Tracked arrays whose growth leaves the new elements unwritten: for plans
// and record lists sized to their final count and then written element by
// element, often from several threads, where a serial default fill
// beforehand would only be overwritten.

#include <type_traits>
#include <utility>
#include <vector>

#include "core/memory_tracker.h"

namespace zv::geo {

template <class T>
class UnfilledAllocator : public TrackingAllocator<T> {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };

    constexpr UnfilledAllocator() noexcept = default;
    template <class U>
    constexpr UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

    // Elements made without a value stay unwritten.
    template <class U>
    void construct(U*) noexcept {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>,
                      "only plain records may stay unwritten");
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

}  // namespace zv::geo
