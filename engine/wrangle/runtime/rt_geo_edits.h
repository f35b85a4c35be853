// The write mode of the attribute and group edit builtins.
#pragma once

#include <string_view>

#include "wrangle/runtime/geo_edits.h"

namespace zv::wrangle::rt {

// "add", "min", "max", "mult"/"multiply", "toggle", "append"; anything else
// (exact, case-sensitive comparison) is Set.
GeoEdits::Mode parseWriteMode(std::string_view mode);

}  // namespace zv::wrangle::rt
