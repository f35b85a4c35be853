#pragma once

// Appends the geometry of several containers into one: elements in source
// order, attributes united per owner by name (storage and tuple size widened
// as needed, point and vertex attributes moved to the owner a later source
// uses), groups and edge groups united by name, and point or vertex normals
// "N" computed for the sources that have none.

#include "core/detail.h"

namespace zv {

// Replaces target with the merge of sources[0 .. count - 1]. sources[0] may be
// target itself; no later source may be. Throws CookError "Too many
// elements." before appending a source that would take a point, vertex or
// primitive total beyond 2147483647; target then holds the merge of the
// sources before it.
void mergeDetails(geo::Detail& target, const geo::Detail* const* sources, int count);

// mergeDetails into a new container on target's string table, which then
// replaces target's content: a failure leaves target as it was. No source may
// be target.
void mergeDetailsWhole(geo::Detail& target, const geo::Detail* const* sources, int count);

}  // namespace zv
