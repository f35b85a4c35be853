// Reference resolution with its cycle test, and the counted reference edges.
#include "nodes/ch/manager.h"
#include "nodes/dirty_link.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {

// Resolves the references anew and goes on after a failure, so that the remaining ones still get
// their targets. A path that finds nothing is merely left unresolved; only a cycle makes the
// result false, and cyclicPath receives the first such path.
bool Manager::resolveRefs(Channel& channel, ParmRefs& refs, TrackedString* cyclicPath) {
    bool result = true;
    for (ParmRef& ref : refs) {
        ParmRef candidate;
        candidate.path = ref.path;
        // The answer goes into a separate candidate, so the old target is still there for the
        // comparison below.
        const bool found = resolver_ && resolver_(channel.node(), ref.path, candidate);
        bool cyclic = false;
        // A string parameter is no valid target for a channel and is treated like a path that was
        // not found.
        if (found && candidate.parm && candidate.parm->type != params::kTypeString) {
            // A target that was already resolved is part of an acyclic graph.
            const bool unchanged = ref.parm == candidate.parm && ref.component == candidate.component;
            // Asks whether the target already reads this component. If ty reads tx, giving tx a
            // reference to ty starts the walk at ty, reaches tx and is refused.
            cyclic = !unchanged &&
                     dependsOn(candidate.parm, candidate.component, channel.parm(), channel.component());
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

bool Manager::hasDependents(const params::Parm* parm) const {
    auto* source = const_cast<params::Parm*>(parm);
    // The search key with a null dependent stands at the start of the source's edges. If the edge
    // found there has another source, nothing reads this parameter.
    const auto first = edges_.lower_bound(EdgeKey{source, nullptr});
    return first != edges_.end() && first->first.source == source;
}

bool Manager::dependsOn(const params::Parm* p, int32_t c, const params::Parm* target, int32_t targetC) {
    if (p == target && c == targetC) {
        return true;
    }
    // Edges leave out references within one parameter, so only a walk that
    // starts on the target's parameter can reach it without an edge from it.
    if (p != target && !hasDependents(target)) {
        return false;
    }
    // A fresh mark makes those of earlier walks stale without clearing them: walk 8 visits a
    // channel marked 7 again, but no channel twice.
    const uint64_t mark = ++walkMark_;
    TrackedVector<const Channel*> stack;
    const auto reaches = [&](const params::Parm* parm, int32_t component) {
        // The target is compared before its slot is looked at, since it counts as reached even
        // without a channel.
        if (parm == target && component == targetC) {
            return true;
        }
        if (component < 0 || component >= parm->size) {
            return false;
        }
        Channel* channel = parm->channelSlots[static_cast<size_t>(component)];
        if (channel && channel->visitMark_ != mark) {
            channel->visitMark_ = mark;
            stack.push_back(channel);
        }
        return false;
    };
    if (reaches(p, c)) {
        return true;
    }
    // An explicit stack keeps long reference chains from deepening the call stack.
    while (!stack.empty()) {
        const Channel* channel = stack.back();
        stack.pop_back();
        for (const ParmRef& ref : channel->references()) {
            if (ref.parm && reaches(ref.parm, ref.component)) {
                return true;
            }
        }
    }
    return false;
}

void Manager::link(Channel& channel) {
    for (const ParmRef& ref : channel.references()) {
        addEdge(ref.parm, channel.parm());
    }
}

// Must see the same references that link saw. Changing the list between the two calls would leave
// edge counts that no longer match.
void Manager::unlink(Channel& channel) {
    for (const ParmRef& ref : channel.references()) {
        removeEdge(ref.parm, channel.parm());
    }
}

// Counts the references between two parameters and keeps one dirty link for them all. If two
// components of one parameter read the same source, the count is 2 and the link was made at the
// first.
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
    // unlinkDirtyLinks drops every occurrence of the edge, so it may run only when the last
    // reference goes; earlier, the remaining ones would miss changes of the source.
    if (--found->second == 0) {
        unlinkDirtyLinks(dependent->dirtyLink, &source->dirtyLink);
        edges_.erase(found);
    }
}

// Code parameters share the edge counts with channels, so either may hold an edge that the other
// also uses.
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

// Resolves without a cycle test and accepts string parameters too. On failure the path is kept and
// partly filled target fields are cleared.
ParmRef Manager::resolvePlain(NodeBase* node, std::string_view path) {
    ParmRef ref;
    ref.path = TrackedString(path);
    if (!resolver_ || !resolver_(node, ref.path, ref) || !ref.parm) {
        ref.unresolve();
    }
    return ref;
}

}  // namespace zv::ch
