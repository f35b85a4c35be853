#pragma once

// Short names of the parameter type codes, for the tables of declared parameters.

#include <cstdint>

#include "nodes/params/type_codes.h"

namespace zv {

inline constexpr int32_t kInt = params::kTypeInt;
inline constexpr int32_t kFloat = params::kTypeFloat;
inline constexpr int32_t kString = params::kTypeString;
inline constexpr int32_t kToggle = params::kTypeToggle;
inline constexpr int32_t kMenu = params::kTypeMenu;
inline constexpr int32_t kFolderSet = params::kTypeFolderSet;
inline constexpr int32_t kSet = params::kTypeFolderSet;
inline constexpr int32_t kFolder = params::kTypeFolder;
inline constexpr int32_t kSeparator = params::kTypeSeparator;
inline constexpr int32_t kButton = params::kTypeButton;
inline constexpr int32_t kMulti = params::kTypeMultiparm;
// A ramp is a multiparm of keys.
inline constexpr int32_t kRamp = params::kTypeMultiparm;

}  // namespace zv
