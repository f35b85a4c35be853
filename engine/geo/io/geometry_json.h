// The geometry JSON document: one line of JSON text that holds a geometry
// container's point count, primitive runs, attributes and groups.
#pragma once

#include <cstddef>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// The longest text the C API hands out: its length and NUL fit 32 bits.
inline constexpr std::size_t kLongestDocumentText = 2147483646;

// Appends the document of `detail` to `out`, keeping what `out` held, when
// `out` then holds at most `limit` bytes; otherwise false with `out` as it
// was. The size is checked as the text grows and, before anything is
// written, against the fewest bytes its lists can take, so a refusal costs
// at most the limit. Reads the container without changing it and without
// locks; the caller keeps other threads from changing it meanwhile.
bool writeGeometryJson(TrackedString& out, const Detail& detail, std::size_t limit = kLongestDocumentText);

}  // namespace zv::geo
