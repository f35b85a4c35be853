/*
 * Brings outside geometry into a subnet: the cook looks up the subnet's own connection at
 * inputIndex_ and assigns what its source outputs to this node.
 */
#include "sops/network/subnet_input.h"

#include "nodes/detail_registry.h"
#include "sops/network/sop_subnet.h"

namespace zv {

SubnetInput::SubnetInput(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t subnetId,
                         SopSubnet* subnet, int32_t inputIndex)
    : SopNode(id, name, strings, subnetId, 0, 1), subnet_(subnet), inputIndex_(inputIndex) {}

void SubnetInput::cook() {
    std::shared_ptr<geo::Detail>& out = output();
    if (!out) {
        out = geo::acquireDetail(this, strings());
    }
    const geo::Detail* geometry = nullptr;
    // A null subnet, an index out of range, an empty slot or a source that is no SopNode leaves
    // geometry null and so gives the empty result.
    if (subnet_ && inputIndex_ >= 0 && inputIndex_ < subnet_->inputCount()) {
        const InputSlot& slot = subnet_->inputs()[inputIndex_];
        if (const auto* source = dynamic_cast<const SopNode*>(slot.source)) {
            geometry = source->outputGeo(slot.output);
        }
    }
    if (geometry) {
        *out = *geometry;
    } else {
        *out = geo::Detail(out->strings());
    }
    countCook();
}

}  // namespace zv
