#pragma once

// The patches that close the hole where three or more fillets meet around a
// bevelled point: a cap polygon through the fillets, or rings of quads that
// end in a centre point or a small inner polygon.

#include <cstdint>

#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Builds, on the calling thread, the patch of every corner of three or more
// offset points whose pinned flag equals pinned: a cap with one division or
// a pinned point, rings otherwise.
void buildCornerPatches(const FilletContext& f, bool pinned);

// The ring patches of the unpinned corners, in parallel into output tables
// sized for them first; the same tables as buildCornerPatches(f, false).
// Builds serially instead when a fillet sample has no output point yet.
void buildCornerPatchesInParallel(const FilletContext& f);

}  // namespace zv::geo::bevel
