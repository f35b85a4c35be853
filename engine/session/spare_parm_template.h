// One spare parameter to add to a node, as a host describes it; the type
// and kind values are those of the C API. Texts and arrays are the caller's
// and read only while the parameter is added; null texts count as empty, a
// null label as the name.
#pragma once

#include <cstdint>

namespace zv {

enum SpareParmType : int32_t {
    kSpareInt = 0,
    kSpareMultiparmList = 1,
    kSpareToggle = 2,
    kSpareButton = 3,
    kSpareFloat = 4,
    kSpareColor = 5,
    kSpareString = 6,
    kSparePathFile = 7,
    kSparePathFileGeo = 8,
    kSparePathFileImage = 9,
    kSpareFolderSet = 11,
    kSpareSwitcher = 12,
    kSpareFolder = 13,
    kSpareLabel = 14,
    kSpareSeparator = 15,
    kSparePathFileDir = 16,
};

enum SpareScriptType : int32_t {
    kScriptInt = 0,
    kScriptFloat = 1,
    kScriptString = 3,
    kScriptFile = 4,
    kScriptDirectory = 5,
    kScriptImage = 6,
    kScriptGeometry = 7,
    kScriptToggle = 8,
    kScriptButton = 9,
    kScriptVector2 = 10,
    kScriptVector3 = 11,
    kScriptVector4 = 12,
    kScriptIntVector2 = 13,
    kScriptIntVector3 = 14,
    kScriptIntVector4 = 15,
    kScriptColor = 19,
    kScriptColorAlpha = 20,
    kScriptSeparator = 27,
    kScriptLabel = 30,
    kScriptMenu = 32,
    kScriptRampFlt = 33,
    kScriptRampRgb = 34,
    kScriptGroupSwitcher = 1000,
    kScriptGroupCollapsible = 1001,
    kScriptGroupSimple = 1002,
    kScriptGroupTabs = 1003,
};

struct SpareParmTemplate {
    SpareParmType type;
    const char* name;
    const char* label;
    int32_t size;        // components of numbers and strings, 1..4; 0 counts as 1
    double defaults[4];  // numbers; a toggle or menu takes defaults[0]
    const char* stringDefault0;
    const char* stringDefault1;
    const char* stringDefault2;
    const char* stringDefault3;
    uint8_t hasRange;  // 1: min and max apply to int and float parameters
    double min;
    double max;
    uint8_t minIsStrict;            // bit 0: values are clamped to min
    uint8_t maxIsStrict;            // bit 0: values are clamped to max
    int32_t menuItemCount;          // above 0 makes an int parameter a menu
    const char* const* menuItems;   // item tokens
    const char* const* menuLabels;  // item labels, or null; a null entry shows the token
    SpareScriptType folderType;     // kind of a folder (kScriptGroup...) or of a ramp (kScriptRamp...)
    uint8_t joinNext;
    uint8_t labelNone;
    const char* disableWhen;
    const char* hideWhen;
};

}  // namespace zv
