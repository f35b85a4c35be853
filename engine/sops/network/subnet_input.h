// The inner node that stands for one input of a geometry subnet inside it.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class SopSubnet;

class SubnetInput : public SopNode {
public:
    // No inputs and one output; `subnet` may be null (then it feeds nothing).
    SubnetInput(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t subnetId,
                SopSubnet* subnet, int32_t inputIndex);

    // A copy of the geometry connected to the subnet's input, else an empty
    // geometry; counts the cook. Never throws CookError.
    void cook() override;
    bool isSubnetInput() const override { return true; }

    SopSubnet* subnet() const { return subnet_; }
    int32_t inputIndex() const { return inputIndex_; }

private:
    SopSubnet* subnet_;
    int32_t inputIndex_;
};

}  // namespace zv
