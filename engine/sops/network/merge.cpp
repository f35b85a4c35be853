/*
 * Collects the geometry of the connected inputs and has mergeDetails join it into the output.
 */
#include "sops/network/merge.h"

#include "geo/merge/merge_details.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr int kInputs = 10;

}  // namespace

Merge::Merge(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, kInputs, 1) {}

void Merge::cook() {
    const geo::Detail* sources[kInputs];
    int count = 0;
    // Sources are packed without gaps: with geometry on inputs 0 and 3 only, count is 2. The
    // kInputs bound keeps writes inside the array.
    for (int n = 0; n < inputCount() && n < kInputs; ++n) {
        if (const geo::Detail* geometry = inputGeo(n)) {
            sources[count++] = geometry;
        }
    }
    countCook();
    mergeDetails(writableOutput(), sources, count);
}

TrackedPtr<NodeBase> makeMerge(const NodeArgs& args) {
    return makeSopNode<Merge>(args);
}

}  // namespace zv
