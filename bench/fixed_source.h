#pragma once

#include "nodes/sop_node.h"

namespace zv::bench {

// An operator whose output a benchmark fills once and that never recooks it.
class FixedSource : public SopNode {
public:
    explicit FixedSource(StringsTable* strings) : SopNode(1, TrackedString("source"), strings, 0, 0, 1) {}
    void cook() override {}
};

}  // namespace zv::bench
