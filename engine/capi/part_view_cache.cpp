// The part view cached on a geometry operator.
#include <mutex>

#include "capi/part_view.h"
#include "nodes/sop_node.h"

namespace zv::geo {

std::shared_ptr<PartsView> partsView(SopNode& node)
{
    std::lock_guard<std::mutex> lock(node.nodeMutex());
    const ZV_CookOptions& options = node.cookOptions();
    const std::shared_ptr<Detail>& output = node.output();
    TrackedVector<uint64_t> key;
    if (output) {
        const TopologySignature topology = output->topologySignature();
        key.assign(topology.begin(), topology.end());
    }
    key.push_back(static_cast<uint32_t>(options.maxFaceSize));
    key.push_back(0);
    if (node.cachedView() && node.viewKey() == key)
        return node.cachedView();
    std::shared_ptr<PartsView> view = std::allocate_shared<PartsView>(TrackingAllocator<PartsView>());
    if (output)
        view->parts = buildParts(*output, options.maxFaceSize);
    node.cachedView() = view;
    node.viewKey() = std::move(key);
    return view;
}

}  // namespace zv::geo
