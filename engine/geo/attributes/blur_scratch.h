#pragma once

// The per-cook buffers of attribute blurring: the selection, the mobility
// mask, the neighbour runs as compressed rows with their weights, the
// buffers of border detection and proximity search, the values being
// smoothed and the pairing of points for blending.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::attributes {

struct BlurScratch {
    // Points chosen by the group, on the rest geometry.
    ElementGroup selection{nullptr, "", AttributeOwner::Point, 0, false, true};
    // Mobility per point, scaled by the weight attribute.
    TrackedVector<float> mask;
    // The run of point i: neighbours[offsets[i]] up to neighbours[offsets[i + 1]].
    UnfilledVector<int32_t> offsets;
    UnfilledVector<int32_t> neighbours;
    // Edge-length weight per neighbour entry; empty for uniform weights.
    TrackedVector<float> weights;
    // Every neighbour number is below this.
    int64_t neighbourLimit = INT64_MAX;
    // 1 for a pinned border point.
    TrackedVector<uint8_t> border;
    // Edge key to edge number, and the polygons using each edge.
    IndexHashMap edgeIndex;
    TrackedVector<int32_t> edgeUses;
    // Rest positions (x, y, z per point), the kd-tree's slots and split axes.
    TrackedVector<float> positions;
    TrackedVector<int32_t> treeOrder;
    TrackedVector<uint8_t> treeAxes;
    // The attribute being smoothed, point-major, and the second pass buffer.
    UnfilledVector<float> values;
    UnfilledVector<float> passValues;
    // Alpha per point after clamping, and as read back after smoothing.
    TrackedVector<float> alpha;
    TrackedVector<float> blurredAlpha;
    // The copy of input 0 that is smoothed when blending.
    TrackedPtr<Detail> workingCopy;
    // Blending: "id" key to source point, and each output point's partner.
    IndexHashMap idIndex;
    TrackedVector<int32_t> originalPoint;
};

}  // namespace zv::geo::attributes
