#pragma once

// The toy generator: the built-in test figure at one of three levels of
// detail, placed by an ordinary transform. Every cook rebuilds everything.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Toy : public SopNode {
public:
    Toy(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Toy() override;

    void cook() override;
};

}  // namespace zv
