// One reference from an expression or a code parameter to a parameter component.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv {
class NodeBase;
namespace params {
class Parm;
}
}  // namespace zv

namespace zv::ch {

struct ParmRef {
    TrackedString path;            // the path as written between the quotes of one ch() call
    NodeBase* node = nullptr;      // holder of the referenced parameter; null while unresolved
    params::Parm* parm = nullptr;  // null while unresolved
    int32_t component = 0;         // 0 while unresolved

    bool resolved() const { return parm != nullptr; }

    // Keeps the path and forgets the target.
    void unresolve() {
        node = nullptr;
        parm = nullptr;
        component = 0;
    }
};

using ParmRefs = TrackedVector<ParmRef>;

}  // namespace zv::ch
