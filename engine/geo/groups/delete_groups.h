#pragma once

// Removing groups by name pattern: white-space separated globs, "^" to
// exclude, the last matching token deciding.

#include <cstdint>
#include <string_view>

#include "core/detail.h"

namespace zv::geo::groups {

// The "grouptype#" values: 0 any, 1 points, 2 primitives, 3 edges, 4 vertices.
enum class DeleteClass : int32_t { Any = 0, Points = 1, Primitives = 2, Edges = 3, Vertices = 4 };

// Retires the groups of the classes `type` covers whose names the pattern
// matches, in the order points, primitives, vertices, edges; false when
// none matched.
bool deleteGroups(Detail& detail, std::string_view pattern, DeleteClass type);

}  // namespace zv::geo::groups
