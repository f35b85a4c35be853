#pragma once

// Decimal text of integers, for names and messages that carry numbers.

#include <charconv>
#include <concepts>

#include "core/memory_tracker.h"

namespace zv {

// Shortest decimal form, "-" for negatives; locale-independent.
template <std::signed_integral T>
    requires(sizeof(T) <= 8)
TrackedString toString(T value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return TrackedString(text, result.ptr);
}

}  // namespace zv
