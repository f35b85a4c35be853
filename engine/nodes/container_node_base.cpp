#include "nodes/container_node_base.h"

namespace zv {

ContainerNodeBase::ContainerNodeBase(uint32_t id, const TrackedString& name, int32_t parentId,
                                     int32_t inputCount, int32_t outputCount)
    : NodeBase(id, name, parentId, inputCount, outputCount) {}

void ContainerNodeBase::cook() {
    cookCounter_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace zv
