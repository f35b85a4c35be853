#pragma once

// Primitive attributes and group names that the fracture writes on its
// pieces under names the user chooses.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

// Non-empty, ASCII letters, digits and "_", not starting with a digit.
bool validOutputName(std::string_view name);

// The primitive attribute of that name with this storage and one
// component, type info 0: kept when it matches, otherwise replaced.
Attribute* primitiveAttribute(Detail& geometry, std::string_view name, Storage storage);

// An integer primitive attribute holding values[i] on primitive i; nothing
// for an invalid name.
void writePrimitiveIntAttribute(Detail& geometry, std::string_view name,
                                const TrackedVector<int32_t>& values);

}  // namespace zv::geo::fracture
