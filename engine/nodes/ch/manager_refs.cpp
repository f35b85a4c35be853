// Reference resolution with its cycle test, and the counted reference edges.
#include "nodes/ch/manager.h"
#include "nodes/dirty_link.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {

bool Manager::resolveRefs(Channel& channel, ParmRefs& refs, TrackedString* cyclicPath) {
    bool result = true;
    for (ParmRef& ref : refs) {
        ParmRef candidate;
        candidate.path = ref.path;
        const bool found = resolver_ && resolver_(channel.node(), ref.path, candidate);
        bool cyclic = false;
        if (found && candidate.parm && candidate.parm->type != params::kTypeString) {
            VisitedSet visited;
            cyclic =
                dependsOn(candidate.parm, candidate.component, channel.parm(), channel.component(), visited);
            if (!cyclic) {
                ref.node = candidate.node;
                ref.parm = candidate.parm;
                ref.component = candidate.component;
                continue;
            }
        }
        ref.unresolve();
        if (cyclic) {
            if (result && cyclicPath) {
                *cyclicPath = ref.path;
            }
            result = false;
        }
    }
    return result;
}

bool Manager::dependsOn(const params::Parm* p, int32_t c, const params::Parm* target, int32_t targetC,
                        VisitedSet& visited) {
    if (p == target && c == targetC) {
        return true;
    }
    const auto found = channels_.find(SlotKey{p, c});
    if (found == channels_.end()) {
        return false;
    }
    if (!visited.insert(SlotKey{p, c}).second) {
        return false;
    }
    for (const ParmRef& ref : found->second->references()) {
        if (ref.parm && dependsOn(ref.parm, ref.component, target, targetC, visited)) {
            return true;
        }
    }
    return false;
}

void Manager::link(Channel& channel) {
    for (const ParmRef& ref : channel.references()) {
        addEdge(ref.parm, channel.parm());
    }
}

void Manager::unlink(Channel& channel) {
    for (const ParmRef& ref : channel.references()) {
        removeEdge(ref.parm, channel.parm());
    }
}

void Manager::addEdge(params::Parm* source, params::Parm* dependent) {
    if (!source || !dependent || source == dependent) {
        return;
    }
    int& count = edges_[EdgeKey{source, dependent}];
    if (++count == 1) {
        linkDirtyLinks(source->dirtyLink, dependent->dirtyLink);
    }
}

void Manager::removeEdge(params::Parm* source, params::Parm* dependent) {
    if (!source || !dependent || source == dependent) {
        return;
    }
    const auto found = edges_.find(EdgeKey{source, dependent});
    if (found == edges_.end()) {
        return;
    }
    if (--found->second == 0) {
        unlinkDirtyLinks(dependent->dirtyLink, &source->dirtyLink);
        edges_.erase(found);
    }
}

void Manager::linkCode(const CodeRefs& refs) {
    for (const ParmRef& ref : refs.references) {
        addEdge(ref.parm, refs.parm);
    }
}

void Manager::unlinkCode(const CodeRefs& refs) {
    for (const ParmRef& ref : refs.references) {
        removeEdge(ref.parm, refs.parm);
    }
}

ParmRef Manager::resolvePlain(NodeBase* node, std::string_view path) {
    ParmRef ref;
    ref.path = TrackedString(path);
    if (!resolver_ || !resolver_(node, ref.path, ref) || !ref.parm) {
        ref.unresolve();
    }
    return ref;
}

}  // namespace zv::ch
