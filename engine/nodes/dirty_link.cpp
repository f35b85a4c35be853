#include "nodes/dirty_link.h"

#include <functional>
#include <unordered_set>

namespace zv {

void dirtyDownstream(DirtyLink& start) {
    std::unordered_set<const DirtyLink*, std::hash<const DirtyLink*>, std::equal_to<const DirtyLink*>,
                       TrackingAllocator<const DirtyLink*>>
        visited;
    TrackedVector<DirtyLink*> stack{&start};
    while (!stack.empty()) {
        DirtyLink* link = stack.back();
        stack.pop_back();
        if (!visited.insert(link).second) {
            continue;
        }
        link->dirty.store(true, std::memory_order_relaxed);
        link->version.fetch_add(1, std::memory_order_relaxed);
        stack.insert(stack.end(), link->downstream.begin(), link->downstream.end());
    }
}

void linkDirtyLinks(DirtyLink& source, DirtyLink& dependent) {
    source.downstream.push_back(&dependent);
    dependent.upstream.push_back(&source);
}

void unlinkDirtyLinks(DirtyLink& dependent, DirtyLink* source) {
    if (!source) {
        return;
    }
    std::erase(dependent.upstream, source);
    std::erase(source->downstream, &dependent);
}

}  // namespace zv
