// The part view cached on a geometry operator.
#include <cstring>
#include <mutex>

#include "capi/part_view.h"
#include "geo/curve/convert_to_polygons.h"
#include "nodes/sop_node.h"

namespace zv::capi {

namespace {

// The output with its curves sampled into open polylines at `density`
// samples per unit of length.
std::shared_ptr<geo::Detail> refinedCopy(const geo::Detail& output, StringsTable* strings, double density) {
    std::shared_ptr<geo::Detail> refined =
        std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), strings);
    geo::curve::convertToPolygons(
        *refined, output,
        [density](const geo::curve::Basis& basis, const geo::curve::ControlPoints& cps,
                  geo::curve::ParameterList& out) {
            geo::curve::sampleParametersByLength(basis, cps, density, out);
        },
        true);
    return refined;
}

}  // namespace

std::shared_ptr<geo::PartsView> partsView(SopNode& node) {
    std::lock_guard<std::mutex> lock(node.nodeMutex());
    const CookOptions& options = node.cookOptions();
    const std::shared_ptr<geo::Detail>& output = node.output();
    const bool refine = options.refineCurves == 1 && output && output->hasCurveData();
    TrackedVector<uint64_t> key;
    if (refine) {
        output->signature(key);
    } else if (output) {
        const geo::TopologySignature topology = output->topologySignature();
        key.assign(topology.begin(), topology.end());
    }
    key.push_back(static_cast<uint32_t>(options.maxFaceSize));
    uint32_t densityBits = 0;
    std::memcpy(&densityBits, &options.refineDensity, sizeof densityBits);
    key.push_back(refine ? uint64_t{densityBits} + 1 : 0);
    if (node.cachedView() && node.viewKey() == key) {
        return node.cachedView();
    }
    std::shared_ptr<geo::PartsView> view =
        std::allocate_shared<geo::PartsView>(TrackingAllocator<geo::PartsView>());
    if (refine) {
        view->refinedDetail = refinedCopy(*output, node.strings(), options.refineDensity);
        view->parts = geo::buildParts(*view->refinedDetail, options.maxFaceSize);
    } else if (output) {
        view->parts = geo::buildParts(*output, options.maxFaceSize);
    }
    node.cachedView() = view;
    node.viewKey() = std::move(key);
    return view;
}

}  // namespace zv::capi
