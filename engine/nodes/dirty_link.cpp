#include "nodes/dirty_link.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_set>

namespace zv {

void dirtyDownstream(DirtyLink& start) {
    dirtyDownstream(TrackedVector<DirtyLink*>{&start});
}

void dirtyDownstream(const TrackedVector<DirtyLink*>& starts) {
    std::unordered_set<const DirtyLink*, std::hash<const DirtyLink*>, std::equal_to<const DirtyLink*>,
                       TrackingAllocator<const DirtyLink*>>
        visited;
    TrackedVector<DirtyLink*> stack(starts);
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

namespace {

// Removes the last `count` occurrences of `value`, searching from the back:
// a link removed soon after it was added costs no scan of the whole list.
void eraseFromBack(TrackedVector<DirtyLink*>& links, DirtyLink* value, size_t count) {
    for (size_t i = links.size(); i > 0 && count > 0; --i) {
        if (links[i - 1] == value) {
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --count;
        }
    }
}

}  // namespace

void unlinkDirtyLinks(DirtyLink& dependent, DirtyLink* source) {
    if (!source) {
        return;
    }
    // Every edge is on both lists: count it on the shorter one.
    const bool countUpstream = dependent.upstream.size() < source->downstream.size();
    const size_t count = countUpstream
                             ? std::count(dependent.upstream.begin(), dependent.upstream.end(), source)
                             : std::count(source->downstream.begin(), source->downstream.end(), &dependent);
    eraseFromBack(dependent.upstream, source, count);
    eraseFromBack(source->downstream, &dependent, count);
}

}  // namespace zv
