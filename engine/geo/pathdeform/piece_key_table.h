#pragma once
// Numbers piece keys in the order they first occur.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/attribute.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

struct PieceKeyHash {
    std::size_t operator()(const PieceKey& k) const noexcept {
        return std::hash<int64_t>()(k.value) ^ (static_cast<std::size_t>(k.isString) << 63);
    }
};

class PieceKeyTable {
public:
    // The key's number; a new key gets the next one and is appended to keys.
    int32_t indexOf(const PieceKey& key, TrackedVector<PieceKey>& keys) {
        const auto [it, added] = index_.try_emplace(key, static_cast<int32_t>(keys.size()));
        if (added) {
            keys.push_back(key);
        }
        return it->second;
    }

private:
    std::unordered_map<PieceKey, int32_t, PieceKeyHash, std::equal_to<PieceKey>,
                       TrackingAllocator<std::pair<const PieceKey, int32_t>>>
        index_;
};

// The key of element i of a piece attribute: (1, string id) for strings,
// else (0, component 0 truncated toward zero).
PieceKey attributeKey(const Attribute& a, int64_t i);

}  // namespace zv::geo::pathdeform
