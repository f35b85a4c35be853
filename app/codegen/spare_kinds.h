// How a spare parameter template maps onto the engine's parameter types.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "codegen/scene_model.h"

namespace codegen {

// The name of the template's parameter type without its prefix: "INT", "FLOAT", "PATH_FILE_GEO", ...
const char* spareTypeName(const ModelSpare& spare);

// True when every item's label equals its token; true for no items.
bool menuLabelsEqualTokens(const std::vector<std::pair<std::string, std::string>>& items);

// A float or colour ramp.
bool isRampSpare(const ModelSpare& spare);

}  // namespace codegen
