// The "attributes" of a geometry JSON document.
#pragma once

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/io/geometry_json_read_dom.h"

namespace zv::geo::io {

// Creates and fills the attributes of the four owners from attributes (an
// object), owners in the order point, vertex, primitive, detail. The
// container's element counts are final. False with the message; the
// attributes made so far stay.
bool readJsonAttributes(JsonElement attributes, Detail& detail, TrackedString& message);

}  // namespace zv::geo::io
