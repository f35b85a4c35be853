// Readings of parsed geometry JSON shared by the reader's steps: members,
// integers and numbers in the forms the document allows, arrays of them,
// names, and the assembly of messages.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "geo/io/json_member.h"

namespace zv::geo::io {

using JsonElement = simdjson::dom::element;

// The string of the first member with that key; false when it is missing or
// not a string.
bool domStringMember(JsonElement object, std::string_view key, std::string_view& out);

// A signed or unsigned 64-bit integer (an unsigned one taken as its signed
// 64-bit value), or a double equal to its truncation, saturated to the
// 64-bit range.
bool domInteger(JsonElement value, long long& out);
// Any of the three number kinds, or true (1) or false (0), as a double.
bool domNumber(JsonElement value, double& out);

// The element count of an array, also beyond the 0xFFFFFF at which the
// parser's own count saturates.
std::size_t domArraySize(simdjson::dom::array array);

// Clear out, then fill it in order; false unless value is an array whose
// elements are all integers (all numbers). An empty array succeeds.
bool readIntegerArray(JsonElement value, TrackedVector<long long>& out);
bool readNumberArray(JsonElement value, TrackedVector<double>& out);

// Replaces message by the pieces in order, integers in decimal, and returns
// false.
template <class... Pieces>
bool fail(TrackedString& message, const Pieces&... pieces) {
    message.clear();
    const auto append = [&message](const auto& piece) {
        using Piece = std::decay_t<decltype(piece)>;
        if constexpr (std::is_integral_v<Piece>) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(piece)).ptr;
            message.append(digits, end);
        } else {
            message += std::string_view(piece);
        }
    };
    (append(pieces), ...);
    return false;
}

}  // namespace zv::geo::io
