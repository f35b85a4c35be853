#include "sops/network/merge.h"

#include "geo/merge_details.h"
#include "nodes/detail_registry.h"

namespace zv {

namespace {

constexpr int kInputs = 10;

}  // namespace

Merge::Merge(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, kInputs, 1) {}

void Merge::cook() {
    const geo::Detail* sources[kInputs];
    int count = 0;
    for (const InputSlot& slot : inputs()) {
        if (count == kInputs) {
            break;
        }
        const auto* source = dynamic_cast<const SopNode*>(slot.source);
        if (const geo::Detail* geometry = source ? source->outputGeo(slot.output) : nullptr) {
            sources[count++] = geometry;
        }
    }
    countCook();
    if (!output()) {
        output() = geo::acquireDetail(this, strings());
    }
    mergeDetails(*output(), sources, count);
}

}  // namespace zv
