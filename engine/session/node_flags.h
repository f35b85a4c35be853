// Node flags: display and render are set on nodes; the others are tested by
// child-list filters. The values are those of the C API.
#pragma once

#include <cstdint>

namespace zv {

enum NodeFlags : int32_t {
    kFlagDisplay = 0x1,
    kFlagRender = 0x2,
    kFlagSetGeometry = 0x8,
    kFlagNetwork = 0x40,
    kFlagObjectNetwork = 0x80,
    kFlagCamera = 0x100,
    kFlagLight = 0x200,
    kFlagAny = 0x4000,
    kFlagSubnetInput = 0x8000,
};

}  // namespace zv
