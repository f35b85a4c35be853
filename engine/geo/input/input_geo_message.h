// The messages of the input geometry: pieces of text and integers in
// decimal, and names between double quotes.
#pragma once

#include <charconv>
#include <concepts>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv::geo::input::detail {

// A name shown between double quotes.
struct Quoted {
    std::string_view text;
};

// Replaces error by the pieces in order and returns false.
template <class... Pieces>
bool refuse(TrackedString& error, const Pieces&... pieces) {
    error.clear();
    const auto append = [&error](const auto& piece) {
        using Piece = std::decay_t<decltype(piece)>;
        if constexpr (std::same_as<Piece, Quoted>) {
            error += '"';
            error += piece.text;
            error += '"';
        } else if constexpr (std::integral<Piece>) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(piece)).ptr;
            error.append(digits, end);
        } else {
            error += std::string_view(piece);
        }
    };
    (append(pieces), ...);
    return false;
}

inline constexpr const char* kNoPart = "No part: call zvSetPartInfo first.";

}  // namespace zv::geo::input::detail
