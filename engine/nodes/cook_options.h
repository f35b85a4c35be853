// Options of a cook request, laid out as the C API's record; the part views
// of the cooked output follow them. Zeroed reserved fields are carried and
// read by nothing.
#pragma once

#include <cstdint>

namespace zv {

struct CookOptions {
    uint8_t reserved0[16];
    uint8_t refineCurves;  // 1: part views convert curves to polylines
    float refineDensity;   // sampling density of that conversion
    int32_t maxFaceSize;   // largest face of the part views; below 3 means no limit
    uint8_t reserved1;
    uint8_t reserved2;
    uint16_t reserved3;
};

}  // namespace zv
