// The geometry JSON document: one line of JSON text that holds a geometry
// container's point count, primitive runs, attributes and groups.
#pragma once

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Appends the document of `detail` to `out`, keeping what `out` held. Reads
// the container without changing it and without locks; the caller keeps
// other threads from changing it meanwhile.
void writeGeometryJson(TrackedString& out, const Detail& detail);

}  // namespace zv::geo
