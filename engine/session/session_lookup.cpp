/*
 * Turns path text into nodes and parameters. A pattern list yields SOPs with their absolute paths,
 * a single path yields the object enclosing the node it names, and a parameter reference yields a
 * node, a parameter and a component. Lookups run under nodeTableMutex_, which the Locked variant
 * expects its caller to hold. Results are plain pointers to nodes the table owns, so they last
 * only as long as those nodes.
 */
#include "session/session.h"

#include <algorithm>
#include <cstdint>

#include "core/name_pattern.h"
#include "nodes/object_node.h"
#include "session/session_path_text.h"

namespace zv {

namespace {

// A node a path walk has reached, with its table entry.
struct Reached {
    int32_t id;
    NodeBase* node;
};

bool isWildcard(std::string_view segment) {
    return segment.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

void Session::findSops(const NodeBase* asking, std::string_view pattern, FoundList& out) {
    std::lock_guard lock(nodeTableMutex_);
    // If this is negative, relative tokens have no starting node and are reported as not found.
    const int32_t start = nodeIdLocked(asking);
    size_t i = 0;
    while (i < pattern.size()) {
        if (isPathListSpace(pattern[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < pattern.size() && !isPathListSpace(pattern[end])) {
            ++end;
        }
        const std::string_view token = pattern.substr(i, end - i);
        i = end;

        const PathSegments segments = splitPath(token);
        // Each reached node is looked up in the table once.
        TrackedVector<Reached> frontier;
        const auto reach = [this](TrackedVector<Reached>& list, int32_t id) {
            const auto found = nodes_.find(id);
            if (found != nodes_.end()) {
                list.push_back(Reached{id, found->second.get()});
            }
        };
        size_t index = 0;
        if (token.front() == '/') {
            // The leading slash makes segment 0 empty: /obj/geo1 splits into an empty segment, obj
            // and geo1, so the walk starts at node 0 with segment 2. Another root name leaves the
            // frontier empty.
            if (segments.size() >= 2 && segments[1] == "obj") {
                reach(frontier, 0);
            }
            index = 2;
        } else if (start >= 0) {
            reach(frontier, start);
        }
        bool wildcardToken = false;
        for (; index < segments.size() && !frontier.empty(); ++index) {
            const std::string_view segment = segments[index];
            if (segment.empty() || segment == ".") {
                continue;
            }
            const bool wildcard = isWildcard(segment);
            wildcardToken = wildcardToken || wildcard;
            TrackedVector<Reached> next;
            for (const Reached& at : frontier) {
                if (segment == "..") {
                    const int32_t parent = at.node->parentId();
                    if (parent >= 0 && parent < nextNodeId_) {
                        reach(next, parent);
                    }
                } else if (wildcard) {
                    // The name index holds the children in name order, equal names by id.
                    for (auto child = childNames_.lower_bound(ChildNameProbe{at.id, {}, INT32_MIN});
                         child != childNames_.end() && child->parent == at.id; ++child) {
                        // The probe's empty name and lowest id sort ahead of this parent's
                        // children, and the loop ends where the parent changes.
                        if (!geo::matchWildcard(segment, child->name)) {
                            continue;
                        }
                        NodeBase* node = nodes_.at(child->id).get();
                        if (!node->isSubnetInput()) {
                            next.push_back(Reached{child->id, node});
                        }
                    }
                } else {
                    const int32_t child = childByNameLocked(at.id, segment);
                    if (child >= 0) {
                        reach(next, child);
                    }
                }
            }
            frontier = std::move(next);
        }

        // Matches share their parent: its path is made once per run of siblings.
        int32_t pathParent = -1;
        TrackedString parentPath;
        const auto pathOf = [&](int32_t id, const NodeBase& node) {
            const int32_t parent = node.parentId();
            if (!validIdLocked(parent)) {
                return absolutePathLocked(id);
            }
            if (parent != pathParent) {
                parentPath = absolutePathLocked(parent);
                pathParent = parent;
            }
            TrackedString path = parentPath;
            if (path.back() != '/') {
                path += '/';
            }
            path += node.name();
            return path;
        };
        bool any = false;
        for (const Reached& at : frontier) {
            NodeBase* found = nullptr;
            int32_t foundId = -1;
            // A SOP stands for itself and an object for its displayed child. An object without
            // one, or another kind of node, is no match.
            if (at.node->nodeType() == kGeometryOperator && !at.node->isSubnetInput()) {
                found = at.node;
                foundId = at.id;
            } else if (dynamic_cast<const ObjectNode*>(at.node)) {
                foundId = displayChildLocked(at.id);
                if (foundId >= 0) {
                    found = nodes_.at(foundId).get();
                }
            }
            if (!found) {
                continue;
            }
            any = true;
            // Tells the caller that the node is on the cook stack, so it can spot a reference that
            // loops back.
            const bool cooking = std::find(cookStack_.begin(), cookStack_.end(), foundId) != cookStack_.end();
            out.push_back(Found{found, pathOf(foundId, *found), cooking});
        }
        if (!any && !wildcardToken) {
            out.push_back(Found{nullptr, TrackedString(token), false});
        }
    }
}

// Starts with the node itself, so an object is its own answer, then climbs by parentId. Reaching
// id 0 or an unknown id gives null.
NodeBase* Session::objectOfLocked(const NodeBase* node) const {
    int32_t id = nodeIdLocked(node);
    while (id > 0 && validIdLocked(id)) {
        NodeBase* current = nodes_.at(id).get();
        if (dynamic_cast<const ObjectNode*>(current)) {
            return current;
        }
        id = current->parentId();
    }
    return nullptr;
}

NodeBase* Session::objectOf(const NodeBase* node) {
    std::lock_guard lock(nodeTableMutex_);
    return objectOfLocked(node);
}

NodeBase* Session::findObject(const NodeBase* asking, std::string_view path) {
    std::lock_guard lock(nodeTableMutex_);
    const NodeBase* node = resolveNodePathLocked(asking, path);
    return node ? objectOfLocked(node) : nullptr;
}

// Splits at the last slash: ../geo1/tx asks ../geo1 for tx, and a plain tx asks the referring
// node. A trailing slash leaves no parameter name and fails; out is written only on success.
bool Session::resolveParmRef(NodeBase* referring, std::string_view ref, ch::ParmRef& out) {
    if (ref.empty()) {
        return false;
    }
    std::lock_guard lock(nodeTableMutex_);
    const size_t slash = ref.rfind('/');
    std::string_view nodePath = ".";
    std::string_view parmName = ref;
    if (slash != std::string_view::npos) {
        nodePath = slash == 0 ? std::string_view("/") : ref.substr(0, slash);
        parmName = ref.substr(slash + 1);
    }
    NodeBase* node = resolveNodePathLocked(referring, nodePath);
    if (!node || parmName.empty()) {
        return false;
    }
    params::Parm* parm = node->findParm(TrackedString(parmName).c_str());
    int32_t component = 0;
    // An exact name wins. Otherwise a final x, y, z or w picks a component: if there is no
    // parameter tx, t is tried with component 0, and tz needs t to have a size of at least 3.
    if (!parm && parmName.size() >= 2) {
        const size_t letter = std::string_view("xyzw").find(parmName.back());
        if (letter != std::string_view::npos) {
            params::Parm* vector =
                node->findParm(TrackedString(parmName.substr(0, parmName.size() - 1)).c_str());
            if (vector && static_cast<int32_t>(letter) < vector->size) {
                parm = vector;
                component = static_cast<int32_t>(letter);
            }
        }
    }
    if (!parm) {
        return false;
    }
    out.node = node;
    out.parm = parm;
    out.component = component;
    return true;
}

}  // namespace zv
