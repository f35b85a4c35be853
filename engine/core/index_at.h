#pragma once

// An element number as a position in a container.

#include <concepts>
#include <cstddef>

namespace zv {

template <std::integral T>
constexpr std::size_t at(T i) {
    return static_cast<std::size_t>(i);
}

}  // namespace zv
