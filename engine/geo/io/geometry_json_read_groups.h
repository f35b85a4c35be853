// The "groups" of a geometry JSON document.
#pragma once

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/io/geometry_json_read_dom.h"

namespace zv::geo::io {

// Creates the point, vertex, primitive and edge groups from groups (an
// object); other keys are ignored. The container's element counts are
// final. False with the message; the groups made so far stay.
bool readJsonGroups(JsonElement groups, Detail& detail, TrackedString& message);

}  // namespace zv::geo::io
