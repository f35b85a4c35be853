/*
 * Moves through the node tree, which is kept as a table of ids with parent links: from names down
 * to nodes, from nodes up to paths, and across the table for filtered child lists. The methods
 * ending in Locked expect the caller to hold the node table mutex; the public ones take it once
 * and then call only those. Id 0 is the root, and -1 means that there is no node. Composing a
 * child list also stores it in the session, where a later call can fetch it again.
 */
#include "session/session.h"

#include <algorithm>

#include "nodes/sop_node.h"
#include "session/session_node_kinds.h"
#include "session/session_path_text.h"

namespace zv {

// The index is searched by parent, then name, then id. The probe carries the lowest possible id,
// so it lands on the first entry for that parent and name.
int32_t Session::childByNameLocked(int32_t parentId, std::string_view name) const {
    const auto found = childNames_.lower_bound(ChildNameProbe{parentId, name, INT32_MIN});
    // lower_bound gives the next entry when there is no exact match, so parent and name must be
    // compared again.
    if (found == childNames_.end() || found->parent != parentId || found->name != name) {
        return -1;
    }
    return found->id;
}

// Returns null as soon as a step fails. An absolute path must begin with "/obj", which stands for
// node 0, while an empty path resolves to the starting node itself.
NodeBase* Session::resolveNodePathLocked(const NodeBase* from, std::string_view path) const {
    const PathSegments segments = splitPath(path);
    size_t first = 0;
    int32_t current = -1;
    if (!path.empty() && path.front() == '/') {
        if (segments.size() < 2 || segments[1] != "obj") {
            return nullptr;
        }
        current = 0;
        // Segments 0 and 1 are the empty text before the first slash and "obj", both already dealt
        // with.
        first = 2;
    } else {
        current = nodeIdLocked(from);
        if (current < 0) {
            return nullptr;
        }
    }
    for (size_t i = first; i < segments.size(); ++i) {
        const std::string_view segment = segments[i];
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            // current is a valid id here, because every step that finds no node has already
            // returned. A ".." that climbs above the root gives null.
            const int32_t parent = nodes_.at(current)->parentId();
            if (!validIdLocked(parent)) {
                return nullptr;
            }
            current = parent;
            continue;
        }
        current = childByNameLocked(current, segment);
        if (current < 0) {
            return nullptr;
        }
    }
    return nodes_.at(current).get();
}

int32_t Session::parentId(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    const NodeBase* node = getNodeLocked(id);
    return node ? node->parentId() : -1;
}

// Subnet inputs are children in the table too, but are left out of the count.
int32_t Session::childCountLocked(int32_t id) const {
    int32_t count = 0;
    for (const int32_t child : childIdsLocked(id)) {
        if (!nodes_.at(child)->isSubnetInput()) {
            ++count;
        }
    }
    return count;
}

int32_t Session::childCount(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    const int32_t key = id <= 0 ? 0 : id;
    if (!getNodeLocked(key)) {
        return 0;
    }
    return childCountLocked(key);
}

// The two masks work differently: one shared bit is enough for the type, but every requested flag
// must be set. A mask of 0 or -1 switches its filter off.
bool Session::nodeMatchesFiltersLocked(const NodeBase* node, int32_t typeMask, int32_t flagMask) const {
    if (!node) {
        return false;
    }
    if (typeMask != 0 && typeMask != -1 && (node->nodeType() & typeMask) == 0) {
        return false;
    }
    const auto mask = static_cast<uint32_t>(flagMask);
    const bool anyFlags = flagMask == 0 || flagMask == -1;
    // Subnet inputs are matched only when their own flag is asked for, with no other flag than
    // kFlagAny beside it. A mask of -1 has that bit as well, but counts as "no filter" and so does
    // not bring them in.
    if (node->isSubnetInput()) {
        return !anyFlags && (mask & kFlagSubnetInput) != 0 &&
               (mask & ~uint32_t{kFlagAny | kFlagSubnetInput}) == 0;
    }
    if (anyFlags) {
        return true;
    }
    uint32_t flags = kFlagAny;
    if (node->displayFlag()) {
        flags |= kFlagDisplay;
    }
    if (node->renderFlag()) {
        flags |= kFlagRender;
    }
    if (const auto* sop = dynamic_cast<const SopNode*>(node); sop && sop->useSetGeometry()) {
        flags |= kFlagSetGeometry;
    }
    if (node->isNetwork()) {
        flags |= kFlagNetwork;
        // Only a network directly below the root counts as an object network.
        if (node->nodeType() == kObjectLevel && node->parentId() == 0) {
            flags |= kFlagObjectNetwork;
        }
    }
    if (isCameraNode(node)) {
        flags |= kFlagCamera;
    }
    if (isLightNode(node)) {
        flags |= kFlagLight;
    }
    // kFlagAny asks for nothing in particular, so it is dropped. With display and render both
    // wanted, a node that has only display fails.
    const uint32_t wanted = mask & ~uint32_t{kFlagAny};
    return (wanted & flags) == wanted;
}

// Appends to out in the order of the node table, without clearing it first. The recursive form
// does not descend: it tests every node and climbs from it towards the root.
void Session::collectChildNodesLocked(int32_t parentId, int32_t typeMask, int32_t flagMask, bool recursive,
                                      IdList& out) const {
    for (const auto& [id, node] : nodes_) {
        if (!node) {
            continue;
        }
        bool qualifies = node->parentId() == parentId;
        if (!qualifies && recursive) {
            int32_t up = node->parentId();
            while (validIdLocked(up)) {
                // The direct parent has already been compared, so the climb starts with the
                // grandparent.
                const int32_t next = nodes_.at(up)->parentId();
                if (next == parentId) {
                    qualifies = true;
                    break;
                }
                up = next;
            }
        }
        if (qualifies && nodeMatchesFiltersLocked(node.get(), typeMask, flagMask)) {
            out.push_back(id);
        }
    }
}

Session::IdList Session::composeChildNodeList(int32_t parentId, int32_t typeMask, int32_t flagMask,
                                              bool recursive) {
    std::lock_guard lock(nodeTableMutex_);
    const int32_t key = parentId <= 0 ? 0 : parentId;
    // Cleared before the parent is looked up, so an unknown parent also leaves the stored list
    // empty.
    composedChildList_.clear();
    if (getNodeLocked(key)) {
        collectChildNodesLocked(key, typeMask, flagMask, recursive, composedChildList_);
    }
    return composedChildList_;
}

// Reads the list left by the last composeChildNodeList without refreshing it. A count of 10 with 3
// stored ids gives those 3, and a negative count gives none.
Session::IdList Session::composedChildNodeList(int32_t count) {
    std::lock_guard lock(nodeTableMutex_);
    if (count < 0) {
        return {};
    }
    const size_t n = std::min(static_cast<size_t>(count), composedChildList_.size());
    return IdList(composedChildList_.begin(), composedChildList_.begin() + static_cast<ptrdiff_t>(n));
}

// Returns the ids from the root down to the node itself, or an empty chain for an invalid id.
Session::IdList Session::parentChainLocked(int32_t id) const {
    IdList chain;
    // A parent always has a lower id than its child, so the walk ends.
    while (validIdLocked(id)) {
        chain.push_back(id);
        id = nodes_.at(id)->parentId();
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

Session::IdList Session::parentChain(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    const int32_t key = id <= 0 ? 0 : id;
    if (!getNodeLocked(key)) {
        return {};
    }
    return parentChainLocked(key);
}

TrackedString Session::absolutePathLocked(int32_t id) const {
    TrackedString path;
    for (const int32_t link : parentChainLocked(id)) {
        const TrackedString& name = nodes_.at(link)->name();
        if (path.empty()) {
            // An empty first name turns into "/", and the test for a closing slash below then
            // gives "/geo1" rather than "//geo1".
            path = name.empty() ? TrackedString("/") : name;
            continue;
        }
        if (path.back() != '/') {
            path += '/';
        }
        path += name;
    }
    return path;
}

// A negative relativeTo asks for the absolute path, while 0 means relative to the root. The output
// is cleared first, so it is empty when the call fails.
Result Session::nodePath(int32_t id, int32_t relativeTo, TrackedString& out) {
    std::lock_guard lock(nodeTableMutex_);
    out.clear();
    const int32_t key = id <= 0 ? 0 : id;
    const bool nodeExists = getNodeLocked(key) != nullptr;
    const bool relativeExists = relativeTo < 0 || getNodeLocked(relativeTo) != nullptr;
    if (!nodeExists || !relativeExists) {
        return Result::InvalidNode;
    }
    if (relativeTo < 0) {
        out = absolutePathLocked(key);
        return Result::Success;
    }
    const IdList a = parentChainLocked(key);
    const IdList b = parentChainLocked(relativeTo);
    size_t shared = 0;
    // Counts the common ancestors. With the chains 0,3,7 for the node and 0,3,5 for the starting
    // point, shared is 2: one ".." leaves node 5, then the name of node 7 follows.
    while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) {
        ++shared;
    }
    TrackedString path;
    auto append = [&path](std::string_view segment) {
        if (!path.empty()) {
            path += '/';
        }
        path += segment;
    };
    for (size_t i = shared; i < b.size(); ++i) {
        append("..");
    }
    for (size_t i = shared; i < a.size(); ++i) {
        append(nodes_.at(a[i])->name());
    }
    // Nothing was appended, so both ids are the same node.
    out = path.empty() ? TrackedString(".") : path;
    return Result::Success;
}

}  // namespace zv
