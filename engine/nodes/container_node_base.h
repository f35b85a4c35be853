// The common base of object-level nodes: objects and plain networks.
#pragma once

#include <atomic>
#include <cstdint>

#include "nodes/node_base.h"

namespace zv {

class ContainerNodeBase : public NodeBase {
public:
    ContainerNodeBase(uint32_t id, const TrackedString& name, int32_t parentId, int32_t inputCount,
                      int32_t outputCount);

    // Computes nothing; counts the cook. A node whose name holds "sleep"
    // first sleeps for half a second; a stop of the cook ends the sleep and
    // the cook (kCookInterrupted), uncounted.
    void cook() override;
    int nodeType() const override { return kObjectLevel; }
    int32_t cookCount() const override { return cookCounter_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> cookCounter_{0};
};

}  // namespace zv
