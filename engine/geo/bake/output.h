#pragma once

// Where a finished map goes: the expanded output template, file paths and
// their checks, the file writes, and the names of kept image planes.

#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"

namespace zv::geo::bake {

// Every occurrence of pattern, left to right, replaced; a replacement is
// never scanned again. An empty pattern changes nothing.
TrackedString replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

struct OutputTemplate {
    TrackedString text;
    // The template holds "%(UDIM)d": maps are baked per UDIM tile.
    bool usesUdim = false;
};

// The template with the UDIM suffix (the parameter's default expression
// resolved by outputUdims) and the project variables put in.
OutputTemplate expandTemplate(std::string_view text, std::string_view suffix, bool outputUdims);

// The file of one map and tile; a float height map always goes to OpenEXR.
TrackedString mapPath(const OutputTemplate& output, const BakeMap& map, int32_t tile);

// Why a map may not be written there: "invalid map name" for a name with
// "/" or "\\" or one of "." and "..", a ".." component in the path, else
// empty.
TrackedString pathRefusal(std::string_view path, std::string_view mapName);

// Writes the width x height map to path as PNG or OpenEXR by its
// extension, creating missing folders first; false with the reason. A PNG
// looks at the stop between its rows (kCookInterrupted).
bool writeMapFile(const BakeMap& map, int32_t width, int32_t height, const TrackedString& path,
                  TrackedString& reason, const CookStop& stop = {});

// The plane of a map: its name, with "." and the tile when baked per tile.
TrackedString planeName(const BakeMap& map, bool usesUdim, int32_t tile);

}  // namespace zv::geo::bake
