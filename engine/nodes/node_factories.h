// The factories through which the session builds every node: each allocates
// the node in tracked memory and hands it out owned by a TrackedPtr.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/node_base.h"

namespace zv {

// The constructor arguments every catalog class is built from; object
// classes take no string table.
struct NodeArgs {
    uint32_t sessionId;
    const TrackedString& name;
    StringsTable* strings;
    int32_t parentId;
};

using NodeFactory = TrackedPtr<NodeBase> (*)(const NodeArgs& args);

template <class T>
TrackedPtr<NodeBase> makeObjectNode(const NodeArgs& args) {
    return makeTracked<T>(args.sessionId, args.name, args.parentId);
}

template <class T>
TrackedPtr<NodeBase> makeSopNode(const NodeArgs& args) {
    return makeTracked<T>(args.sessionId, args.name, args.strings, args.parentId);
}

}  // namespace zv
