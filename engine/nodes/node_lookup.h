// The interface through which a node finds other nodes of its session by
// path, and learns that its session wants the running cook to stop.
#pragma once

#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

class NodeBase;

class NodeLookup {
public:
    // One match of findSops.
    struct Found {
        // The geometry operator found; null for a token that matched nothing.
        NodeBase* node = nullptr;
        // The node's absolute path, or the unmatched token as written.
        TrackedString path;
        // The node's cook chain is running.
        bool cooking = false;
    };
    using FoundList = TrackedVector<Found>;

    virtual ~NodeLookup() = default;

    // Appends the geometry operators named by the white-space separated paths
    // of `pattern` (segments may hold "*" and "?"); relative paths start at
    // `asking`. The list is not cleared.
    virtual void findSops(const NodeBase* asking, std::string_view pattern, FoundList& out) = 0;
    // The object that holds the node (an object holds itself); null for none.
    virtual NodeBase* objectOf(const NodeBase* node) = 0;
    // The object that holds the node the path names; null when it names none.
    virtual NodeBase* findObject(const NodeBase* asking, std::string_view path) = 0;
    // True once the session is closing: a long cook that looks at it between
    // steps fails instead of running to its end. Safe from any thread.
    virtual bool cookInterrupted() const = 0;
};

}  // namespace zv
