#pragma once

// Strict UTF-8: the shortest form of every character, no surrogates, nothing
// above U+10FFFF, no cut-off sequences and no stray continuation bytes.

#include <cstddef>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

// The first character of a text: its byte count and whether it is well
// formed. An ill-formed start covers the bytes that could still have begun a
// character (at least 1), so that each such run counts once.
struct Utf8Step {
    std::size_t length = 0;
    bool valid = false;
};

// The step at the start of text; length 0 for an empty text.
Utf8Step utf8Step(std::string_view text) noexcept;

// Whether the whole text is well-formed UTF-8 (the empty text is).
bool isValidUtf8(std::string_view text) noexcept;

// U+FFFD, which stands for each ill-formed run of bytes.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Appends the step at the start of a non-empty text: its character, or U+FFFD
// when it is ill-formed. Returns the step's length.
std::size_t appendUtf8Step(TrackedString& out, std::string_view text);

// The text with each ill-formed run that utf8Step covers written as U+FFFD.
TrackedString toValidUtf8(std::string_view text);

}  // namespace zv
