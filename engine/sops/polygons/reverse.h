#pragma once

// The reversing operator: turns the vertex order of the selected primitives
// around, or shifts it by an offset, each vertex slot taking over the
// point, values and groups of the vertex that moves into it; reversed
// curves get mirrored knots.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "core/subset_plan.h"
#include "nodes/sop_node.h"

namespace zv {

class Reverse : public SopNode {
public:
    Reverse(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Reverse() override;

    // Fails with "Not enough sources specified.", "Too many elements." or the
    // message of a rejected group pattern; the no-change modes copy the
    // input, sharing its pages.
    void cook() override;
    // Frees the plan, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::SubsetPlan> plan_;
};

}  // namespace zv
