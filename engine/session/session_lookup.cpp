#include "session/session.h"

#include <algorithm>

#include "core/name_pattern.h"
#include "nodes/object_node.h"
#include "session/session_path_text.h"

namespace zv {

namespace {

bool isWildcard(std::string_view segment) {
    return segment.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

void Session::findSops(const NodeBase* asking, std::string_view pattern, FoundList& out) {
    std::lock_guard lock(nodeTableMutex_);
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
        IdList frontier;
        size_t index = 0;
        if (token.front() == '/') {
            if (segments.size() >= 2 && segments[1] == "obj") {
                frontier.push_back(0);
            }
            index = 2;
        } else if (start >= 0) {
            frontier.push_back(start);
        }
        bool wildcardToken = false;
        for (; index < segments.size() && !frontier.empty(); ++index) {
            const std::string_view segment = segments[index];
            if (segment.empty() || segment == ".") {
                continue;
            }
            const bool wildcard = isWildcard(segment);
            wildcardToken = wildcardToken || wildcard;
            IdList next;
            for (const int32_t id : frontier) {
                if (segment == "..") {
                    const int32_t parent = nodes_.at(id)->parentId();
                    if (parent >= 0 && validIdLocked(parent)) {
                        next.push_back(parent);
                    }
                } else if (wildcard) {
                    IdList matches;
                    for (const auto& [childId, child] : nodes_) {
                        if (child->parentId() == id && !child->isSubnetInput() &&
                            geo::matchWildcard(segment, child->name())) {
                            matches.push_back(childId);
                        }
                    }
                    std::stable_sort(matches.begin(), matches.end(), [this](int32_t a, int32_t b) {
                        return nodes_.at(a)->name() < nodes_.at(b)->name();
                    });
                    next.insert(next.end(), matches.begin(), matches.end());
                } else {
                    const int32_t child = childByNameLocked(id, segment);
                    if (child >= 0) {
                        next.push_back(child);
                    }
                }
            }
            frontier = std::move(next);
        }

        bool any = false;
        for (const int32_t id : frontier) {
            NodeBase* node = nodes_.at(id).get();
            NodeBase* found = nullptr;
            int32_t foundId = -1;
            if (node->nodeType() == kGeometryOperator && !node->isSubnetInput()) {
                found = node;
                foundId = id;
            } else if (dynamic_cast<const ObjectNode*>(node)) {
                foundId = displayChildLocked(id);
                if (foundId >= 0) {
                    found = nodes_.at(foundId).get();
                }
            }
            if (!found) {
                continue;
            }
            any = true;
            const bool cooking = std::find(cookStack_.begin(), cookStack_.end(), foundId) != cookStack_.end();
            out.push_back(Found{found, absolutePathLocked(foundId), cooking});
        }
        if (!any && !wildcardToken) {
            out.push_back(Found{nullptr, TrackedString(token), false});
        }
    }
}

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
