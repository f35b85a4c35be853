/*
 * Hands out each operator's shared output geometry through a mutex-guarded map of weak references,
 * which keeps no geometry alive by itself.
 */
#include "nodes/detail_registry.h"

#include <mutex>

namespace zv::geo {

std::shared_ptr<Detail> acquireDetail(const SopNode* node, StringsTable* strings) {
    DetailCache& cache = detailCache();
    std::lock_guard lock(cache.mutex);
    if (!cache.map) {
        cache.map = makeTracked<DetailCache::Map>();
    }
    // An unknown node gets an empty entry here, which locks to null like an expired one.
    std::weak_ptr<Detail>& entry = (*cache.map)[node];
    if (std::shared_ptr<Detail> live = entry.lock()) {
        return live;
    }
    std::shared_ptr<Detail> fresh = std::allocate_shared<Detail>(TrackingAllocator<Detail>(), strings);
    entry = fresh;
    return fresh;
}

void removeDetail(const SopNode* node) {
    DetailCache& cache = detailCache();
    std::lock_guard lock(cache.mutex);
    if (cache.map) {
        cache.map->erase(node);
    }
}

}  // namespace zv::geo
