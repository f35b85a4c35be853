/*
 * Boils a container's state down to a list of 64-bit words, built from data ids, counts, name ids
 * and flags and not from element values. The topology words come first, then the primitive count,
 * the attribute sets, the element groups and the edge groups.
 */
#include "core/detail.h"

namespace zv::geo {

namespace {

uint64_t word(int64_t v) {
    return static_cast<uint64_t>(v);
}

// Cuts off the sign extension, so -1 becomes 0xFFFFFFFF and cannot spill into fields packed above
// it.
uint64_t low32(int64_t v) {
    return static_cast<uint32_t>(v);
}

}  // namespace

TopologySignature Detail::topologySignature() const {
    return {word(vertexPoint.dataId()),   word(primStart.dataId()), word(primVertexCount.dataId()),
            word(primClosed.dataId()),    word(pointCount()),       word(vertexCount()),
            word(primKind.dataId()),      word(primOrder.dataId()), word(primKnotStart.dataId()),
            word(primKnotCount.dataId()), word(knots.dataId())};
}

void Detail::signature(Signature& words) const {
    const TopologySignature topology = topologySignature();
    words.insert(words.end(), topology.begin(), topology.end());
    words.push_back(word(primitiveCount()));
    for (const AttributeSet& set : attributeSets) {
        // The count ahead of each list marks where its entries end.
        words.push_back(set.live.size());
        for (const TrackedPtr<Attribute>& a : set.live) {
            words.push_back(low32(a->nameId));
            // Storage 1, type info 2 and tuple size 3 give 0x0001000200000003.
            words.push_back(low32(static_cast<int32_t>(a->storage)) << 48 | low32(a->typeInfo) << 32 |
                            low32(a->tupleSize));
            words.push_back(word(a->dataId()));
        }
    }
    for (const GroupTable& table : groupTables) {
        words.push_back(table.live.size());
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            words.push_back(low32(g->nameId) * 4 + (g->ordered ? 2 : 0) + (g->internal ? 1 : 0));
            words.push_back(word(g->bits.dataId()));
            words.push_back(g->ordered ? word(g->orderDataId.load(std::memory_order_relaxed)) : 0);
        }
    }
    words.push_back(edgeGroups.live.size());
    for (const TrackedPtr<EdgeGroup>& g : edgeGroups.live) {
        words.push_back(low32(g->nameId()) * 2 + (g->internal() ? 1 : 0));
        words.push_back(word(g->dataId()));
    }
}

}  // namespace zv::geo
