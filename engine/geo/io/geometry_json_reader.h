// Reading a geometry JSON document (parsed) back into a geometry container,
// and the type info that attributes of a name and size get by default.
#pragma once

#include <cstdint>
#include <string_view>

#include <simdjson.h>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Fills detail, expected as newly constructed on the session's strings
// table, from the document geometry, checking it as it goes. True on
// success, message untouched. False at the first problem with message
// replaced by its text; detail then holds what was built before and is to
// be discarded. Exhausted memory throws.
bool readGeometryJson(simdjson::dom::element geometry, Detail& detail, TrackedString& message);

// The TypeInfo of an attribute by its whole name (compared
// case-sensitively) and tuple size: point, hpoint, normal, color,
// quaternion or texture for the usual names, else 0 (none).
int32_t guessTypeInfo(std::string_view name, long long tupleSize);

}  // namespace zv::geo
