// Text pieces of the engine's JSON documents, appended to a tracked string.
// Numbers are written the same way in every process locale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::io {

// "0" for NaN and infinities; "%.0f" for integral values below 1e15 in
// magnitude (so -0.0 gives "-0"); otherwise "%.17g".
void appendJsonNumber(TrackedString& out, double value);
// The same for a float widened to double, with the bound 1e7 and "%.9g".
void appendJsonFloat(TrackedString& out, float value);
// "%lld" of the value.
void appendJsonInteger(TrackedString& out, int64_t value);
// One quoted string: tab, line feed, carriage return, '"' and '\' as
// two-character escapes, every other byte below 0x20 (NUL included) as
// \u00xx, all other bytes unchanged, but for bytes that are not well-formed
// UTF-8: each run of them that utf8Step covers becomes one U+FFFD.
void appendJsonString(TrackedString& out, const char* bytes, std::size_t count);
// '"' when first is set, else ", \""; then key unescaped and "\": [".
// Clears first.
void appendJsonKey(TrackedString& out, bool& first, const char* key);

}  // namespace zv::geo::io
