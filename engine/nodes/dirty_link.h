// One vertex of the dependency graph: embedded in every node and parameter.
// An edge runs from a source link to a dependent link; marking a link dirty
// marks it and everything reachable through the downstream lists.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv {

struct DirtyLink {
    std::atomic<uint64_t> version{0};  // raised by 1 on every marking that reaches the link
    // Cleared only by the cook driver after a good cook; atomic because the
    // dirty query reads it without the session lock.
    std::atomic<bool> dirty{false};
    TrackedVector<DirtyLink*> upstream;    // links this one depends on
    TrackedVector<DirtyLink*> downstream;  // links that depend on this one

    DirtyLink() = default;
    DirtyLink(const DirtyLink&) = delete;
    DirtyLink& operator=(const DirtyLink&) = delete;
};

// Marks `start` and every link reachable downstream of it, each exactly once.
void dirtyDownstream(DirtyLink& start);
// Marks every link reachable downstream of any of `starts`, each exactly once.
void dirtyDownstream(const TrackedVector<DirtyLink*>& starts);

// Adds the edge source -> dependent on both sides; checks nothing.
void linkDirtyLinks(DirtyLink& source, DirtyLink& dependent);

// Removes every occurrence of the edge source -> dependent; a null source does nothing.
void unlinkDirtyLinks(DirtyLink& dependent, DirtyLink* source);

}  // namespace zv
