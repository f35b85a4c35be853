// Storage for the nodes of one syntax tree: blocks of nodes made in order,
// which never move, all freed with the arena.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/memory_tracker.h"

namespace zv::wrangle {

template <class T>
class NodeArena {
public:
    // A value-initialised node that lives as long as the arena.
    T* make() {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            TrackedVector<T>& block = blocks_.emplace_back();
            block.reserve(nextBlock_);
            nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
        }
        return &blocks_.back().emplace_back();
    }

private:
    static constexpr size_t kFirstBlock = 32;
    static constexpr size_t kLargestBlock = 4096;

    TrackedVector<TrackedVector<T>> blocks_;
    size_t nextBlock_ = kFirstBlock;
};

}  // namespace zv::wrangle
