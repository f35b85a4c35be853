#pragma once

// The process-wide registry of geometry operators' output containers: a
// mutex and, made by its first user, a map from a node to a weak reference
// to its output. The node layer keeps the entries; whoever holds the mutex
// may drop the whole map.

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv {
class SopNode;
}

namespace zv::geo {

struct DetailCache {
    using Map = std::unordered_map<const SopNode*, std::weak_ptr<Detail>, std::hash<const SopNode*>,
                                   std::equal_to<const SopNode*>,
                                   TrackingAllocator<std::pair<const SopNode* const, std::weak_ptr<Detail>>>>;

    DetailCache() = default;
    DetailCache(const DetailCache&) = delete;
    DetailCache& operator=(const DetailCache&) = delete;

    std::mutex mutex;
    TrackedPtr<Map> map;
};

// Made on the first call, destroyed at library unload (the map first, then
// the mutex).
DetailCache& detailCache();

}  // namespace zv::geo
