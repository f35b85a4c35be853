// Parameter type codes and the sets of codes the parameter code tests against.
#pragma once

#include <cstdint>

namespace zv::params {

enum ParmType : int32_t {
    kTypeInt = 0,
    kTypeFloat = 1,
    kTypeString = 2,
    kTypeToggle = 3,
    kTypeMenu = 4,
    kTypeFolderSet = 5,
    kTypeFolder = 6,
    kTypeSeparator = 7,
    kTypeLabel = 8,
    kTypeButton = 9,
    kTypeMultiparm = 10,
    kTypeRadioFolderSet = 11,
};

// Folder kinds of folders and folder sets.
enum FolderKind : int32_t {
    kFolderTabs = 0,
    kFolderCollapsible = 1,
    kFolderSimple = 2,
    kFolderRadio = 3,
};

// Bit masks over the type code; a code above 11 (or negative) is in no set.
inline constexpr uint32_t kIntegerValuedMask = 0xE19;  // values truncated toward zero
inline constexpr uint32_t kSettableMask = 0xA1B;       // accepted by Parm::setNumeric
inline constexpr uint32_t kConditionReadableMask = 0xE1F;
inline constexpr uint32_t kComponentDefaultsMask = 0x61F;

constexpr bool typeInMask(int32_t type, uint32_t mask) {
    return type >= 0 && type <= kTypeRadioFolderSet && ((mask >> type) & 1u) != 0;
}

constexpr bool isIntegerValued(int32_t type) {
    return typeInMask(type, kIntegerValuedMask);
}
constexpr bool isSettable(int32_t type) {
    return typeInMask(type, kSettableMask);
}

// Number of components a parameter of this type gets from a template of `size`.
constexpr int32_t componentCount(int32_t type, int32_t size) {
    if (type == kTypeRadioFolderSet) {
        return 1;
    }
    if (type < 0 || type > kTypeRadioFolderSet) {
        return 0;
    }
    if (type >= kTypeFolderSet && type <= kTypeLabel) {
        return 0;
    }
    return size > 0 ? size : 0;
}

}  // namespace zv::params
