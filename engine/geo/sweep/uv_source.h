#pragma once
// One texture-coordinate attribute that a sweep fills.
#include <cstdint>

#include "core/attribute.h"

namespace zv::geo::sweep {

// u from a cross-section attribute or the computed cross-section u, v
// from a backbone attribute or the lengths; owners 0 point, 1 vertex.
struct UvSource {
    const Attribute* cross = nullptr;
    bool computed = false;
    const Attribute* backbone = nullptr;
    int32_t crossOwner = 0;
    int32_t backboneOwner = 0;
    Attribute* dest = nullptr;
    int32_t destOwner = 1;
};

}  // namespace zv::geo::sweep
