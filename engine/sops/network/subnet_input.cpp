#include "sops/network/subnet_input.h"

#include "sops/network/sop_subnet.h"

namespace zv {

SubnetInput::SubnetInput(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t subnetId,
                         SopSubnet* subnet, int32_t inputIndex)
    : SopNode(id, name, strings, subnetId, 0, 1), subnet_(subnet), inputIndex_(inputIndex) {}

void SubnetInput::cook() {
    geo::Detail& out = writableOutput();
    const geo::Detail* geometry = subnet_ ? subnet_->inputGeo(inputIndex_) : nullptr;
    if (geometry) {
        out = *geometry;
    } else {
        out = geo::Detail(out.strings());
    }
    countCook();
}

}  // namespace zv
