// Code references, reference queries and the upkeep that keeps references
// and edge counts correct while nodes and parameters come and go.
#include "nodes/ch/manager.h"
#include "nodes/dirty_link.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {

namespace {

// Both lists must have the same length, as only the size of `a` is checked; the callers build one
// list from the other. Paths are not compared, because they are the same on both sides.
bool sameTargets(const ParmRefs& a, const ParmRefs& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].parm != b[i].parm || a[i].component != b[i].component) {
            return false;
        }
    }
    return true;
}

// Unresolves the references matching `hits`; true when any did.
template <typename Pred>
bool unresolveWhere(ParmRefs& refs, Pred hits) {
    bool any = false;
    for (ParmRef& ref : refs) {
        if (ref.parm && hits(ref)) {
            ref.unresolve();
            any = true;
        }
    }
    return any;
}

// Gives `ref` the target of the old reference its path was rewritten from
// (pairs of new and old path), when there is one. Quadratic in the calls of
// one expression, as its compile is.
void keepTarget(ParmRef& ref, const TrackedVector<std::pair<TrackedString, TrackedString>>& rewritten,
                const ParmRefs& before) {
    // Pairs are tried in call order, so when two old paths were rewritten to the same new one, the
    // first pair whose old path is found in `before` decides. If no pair fits, `ref` is left as
    // compile made it.
    for (const auto& [to, from] : rewritten) {
        if (to != ref.path) {
            continue;
        }
        for (const ParmRef& old : before) {
            if (old.path == from) {
                ref.node = old.node;
                ref.parm = old.parm;
                ref.component = old.component;
                return;
            }
        }
    }
}

// The read-only partner of unresolveWhere: the erase handlers ask it first, so that holders
// without a matching reference are neither recounted nor marked.
template <typename Pred>
bool anyRef(const ParmRefs& refs, Pred hits) {
    for (const ParmRef& ref : refs) {
        if (ref.parm && hits(ref)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Manager::setCodeReferences(NodeBase* node, params::Parm* parm, const TrackedVector<TrackedString>& paths,
                                bool timeDependent) {
    std::lock_guard lock(mutex_);
    if (!parm) {
        return;
    }
    const auto found = codeRefs_.find(parm);
    if (found != codeRefs_.end()) {
        const CodeRefs& old = found->second;
        // The sizes are compared first, which keeps the index in the loop below within both lists.
        // Order counts too: the same paths in another order are recorded anew.
        bool same = old.timeDependent == timeDependent && old.references.size() == paths.size();
        for (size_t i = 0; same && i < paths.size(); ++i) {
            same = old.references[i].path == paths[i];
        }
        if (same) {
            return;
        }
        // `old` refers into the map entry, so its edges have to be uncounted before the entry is
        // erased.
        unlinkCode(old);
        codeRefs_.erase(found);
    }
    if (paths.empty() && !timeDependent) {
        return;
    }
    CodeRefs refs;
    refs.node = node;
    refs.parm = parm;
    refs.timeDependent = timeDependent;
    for (const TrackedString& path : paths) {
        // Plain resolution does no cycle test and accepts string targets, unlike the resolveRefs
        // used for expression channels.
        refs.references.push_back(resolvePlain(node, path));
    }
    // Edges are counted before `refs` is moved into the map; afterwards it no longer holds the
    // list, which is why noteInexact is given the stored entry.
    linkCode(refs);
    noteInexact(parm, codeRefs_.emplace(parm, std::move(refs)).first->second);
}

params::Parm* Manager::resolveReference(NodeBase* node, std::string_view path, NodeBase** nodeOut) {
    std::lock_guard lock(mutex_);
    if (!resolver_) {
        return nullptr;
    }
    const ParmRef ref = resolvePlain(node, path);
    if (!ref.parm) {
        return nullptr;
    }
    // Written only on success; a path that names nothing leaves the caller's variable alone.
    if (nodeOut) {
        *nodeOut = ref.node;
    }
    return ref.parm;
}

bool Manager::evaluateReference(NodeBase* node, std::string_view path, double* values, int32_t count,
                                TrackedString* text) {
    std::lock_guard lock(mutex_);
    // Outputs are reset before anything can fail, so a false result comes with zeros and empty
    // text, and a string target leaves the numbers at zero.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = 0.0;
    }
    if (text) {
        text->clear();
    }
    if (!resolver_) {
        return false;
    }
    const ParmRef ref = resolvePlain(node, path);
    if (!ref.parm) {
        return false;
    }
    const params::Parm& parm = *ref.parm;
    if (parm.type == params::kTypeString) {
        if (text && !parm.strings.empty()) {
            *text = parm.strings.front();
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Summed in 64 bits so that a large count cannot overflow the index. With the path naming
        // component 1 of a 3-component parameter and count 4, c runs 1, 2, 3, 4: the first two
        // values are read and the last two stay 0.
        const int64_t c = static_cast<int64_t>(ref.component) + i;
        if (c >= 0 && c < parm.size) {
            values[i] = parm.evalNumeric(static_cast<int32_t>(c));
        }
    }
    return true;
}

// `fn` runs under the lock and inside the loops over the live map and reference lists, so it must
// not remove the visited channel or alter its references.
void Manager::forEachReference(const std::function<void(NodeBase*, const ParmRef&)>& fn) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, channel] : channels_) {
        for (const ParmRef& ref : channel->references()) {
            fn(channel->node(), ref);
        }
    }
}

void Manager::rewriteReferencePaths(const std::function<TrackedString(NodeBase*, std::string_view)>& fn) {
    std::lock_guard lock(mutex_);
    for (auto& [key, channel] : channels_) {
        if (channel->references().empty()) {
            continue;
        }
        NodeBase* node = channel->node();
        // (new path, old path) of every rewritten call.
        TrackedVector<std::pair<TrackedString, TrackedString>> rewritten;
        // Each call is recorded, even one that `fn` leaves unchanged, because compiling the new
        // text rebuilds the whole reference list and the unchanged paths need their old targets
        // back as well.
        const TrackedString text = Channel::rewritePaths(channel->expression(), [&](std::string_view path) {
            TrackedString to = fn(node, path);
            rewritten.emplace_back(to, TrackedString(path));
            return to;
        });
        if (text == channel->expression()) {
            continue;
        }
        // Copied before compile replaces the list. The unlink also has to come first, since it
        // uncounts the edges by the old targets.
        const ParmRefs before = channel->references();
        unlink(*channel);
        if (channel->compile(text, nullptr)) {
            // A path that still names its old target keeps it without a new
            // cycle test, so a rename under a long chain stays linear.
            for (ParmRef& ref : channel->references()) {
                keepTarget(ref, rewritten, before);
            }
            // The result is ignored on purpose of the loop going on: a reference that would close
            // a cycle just stays unresolved.
            resolveRefs(*channel, channel->references(), nullptr);
        }
        // Runs whether or not compile succeeded, so the edges match whatever references the
        // channel now holds.
        link(*channel);
        noteInexact(key, *channel);
    }
}

void Manager::onNodeErased(NodeBase* node) {
    std::lock_guard lock(mutex_);
    // Deferred marks hold bare pointers to dirty links, which endDeferredMarking would follow
    // after the node's parameters are gone.
    std::erase_if(deferredMarks_, [node](const DeferredMark& mark) { return mark.node == node; });
    const auto onNode = [node](const ParmRef& ref) {
        return ref.node == node;
    };
    for (auto it = codeRefs_.begin(); it != codeRefs_.end();) {
        CodeRefs& refs = it->second;
        if (refs.node == node) {
            unlinkCode(refs);
            it = codeRefs_.erase(it);
            continue;
        }
        if (anyRef(refs.references, onNode)) {
            // The order is fixed: unlinkCode must see the old targets to lower their edges, and
            // linkCode must see the list without them. Noting the entry as inexact lets
            // onParmsAdded try the path again when a new parameter appears.
            unlinkCode(refs);
            unresolveWhere(refs.references, onNode);
            linkCode(refs);
            noteInexact(it->first, refs);
            dirtyDownstream(refs.parm->dirtyLink);
        }
        ++it;
    }
    // The node's own channels go in a pass of their own, so the pass after it recounts and marks
    // only survivors. detach writes to the parameter, so this must be called while the node's
    // parameters are still alive.
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& channel = *it->second;
        if (channel.node() != node) {
            ++it;
            continue;
        }
        unlink(channel);
        detach(*channel.parm(), channel.component());
        it = channels_.erase(it);
    }
    for (auto& [key, channel] : channels_) {
        if (!anyRef(channel->references(), onNode)) {
            continue;
        }
        unlink(*channel);
        unresolveWhere(channel->references(), onNode);
        link(*channel);
        noteInexact(key, *channel);
        dirtyDownstream(channel->parm()->dirtyLink);
    }
}

void Manager::onParmErased(params::Parm* parm) {
    std::lock_guard lock(mutex_);
    if (!parm) {
        return;
    }
    // A mark does not name its parameter, so it is matched by the address of the link inside it.
    std::erase_if(deferredMarks_, [parm](const DeferredMark& mark) { return mark.link == &parm->dirtyLink; });
    const auto onParm = [parm](const ParmRef& ref) {
        return ref.parm == parm;
    };
    // The parameter's own set is dropped first; the loop after it then deals only with other
    // holders that refer to the parameter.
    if (const auto own = codeRefs_.find(parm); own != codeRefs_.end()) {
        unlinkCode(own->second);
        codeRefs_.erase(own);
    }
    for (auto& [key, refs] : codeRefs_) {
        if (!anyRef(refs.references, onParm)) {
            continue;
        }
        unlinkCode(refs);
        unresolveWhere(refs.references, onParm);
        linkCode(refs);
        noteInexact(key, refs);
        dirtyDownstream(refs.parm->dirtyLink);
    }
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& channel = *it->second;
        if (channel.parm() != parm) {
            ++it;
            continue;
        }
        // Edges, slot, then map entry: unlink and detach both read from the channel, which the
        // erase destroys.
        unlink(channel);
        detach(*parm, channel.component());
        it = channels_.erase(it);
    }
    for (auto& [key, channel] : channels_) {
        if (!anyRef(channel->references(), onParm)) {
            continue;
        }
        unlink(*channel);
        unresolveWhere(channel->references(), onParm);
        link(*channel);
        noteInexact(key, *channel);
        dirtyDownstream(channel->parm()->dirtyLink);
    }
}

bool Manager::isInexact(const ParmRef& ref) {
    if (!ref.parm) {
        return true;
    }
    // Compares the last path segment, or the whole path when it has no slash, with the target's
    // name. If "../geo/tx" resolved to a component of "t", then "tx" differs from "t" and the
    // reference is inexact, since a parameter named "tx" added later could take it over;
    // "../geo/t" would be exact.
    const std::string_view path(ref.path);
    const size_t slash = path.rfind('/');
    return ref.parm->name != (slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool Manager::anyInexact(const ParmRefs& refs) {
    for (const ParmRef& ref : refs) {
        if (isInexact(ref)) {
            return true;
        }
    }
    return false;
}

void Manager::noteInexact(const SlotKey& key, const Channel& channel) {
    // Only ever adds. Entries that have become exact or whose holder is gone are weeded out by
    // onParmsAdded or cleared by onGraphChanged.
    if (anyInexact(channel.references())) {
        inexactChannels_.insert(key);
    }
}

void Manager::noteInexact(const params::Parm* parm, const CodeRefs& refs) {
    if (anyInexact(refs.references)) {
        inexactCode_.insert(parm);
    }
}

void Manager::reresolveCode(CodeRefs& refs) {
    // Resolved into a separate list, so when the targets come out the same, neither edges nor
    // dirty marks are touched.
    ParmRefs copies;
    for (const ParmRef& ref : refs.references) {
        copies.push_back(resolvePlain(refs.node, ref.path));
    }
    if (sameTargets(copies, refs.references)) {
        return;
    }
    unlinkCode(refs);
    refs.references = std::move(copies);
    linkCode(refs);
    dirtyDownstream(refs.parm->dirtyLink);
}

void Manager::reresolveChannel(Channel& channel) {
    // The copy starts with the present targets and is resolved on the side; the channel keeps its
    // list until the comparison shows a change. A reference that would close a cycle ends up
    // unresolved, with no error passed on.
    ParmRefs copies = channel.references();
    resolveRefs(channel, copies, nullptr);
    if (sameTargets(copies, channel.references())) {
        return;
    }
    unlink(channel);
    channel.references() = std::move(copies);
    link(channel);
    dirtyDownstream(channel.parm()->dirtyLink);
}

void Manager::onGraphChanged() {
    std::lock_guard lock(mutex_);
    // Both sets are rebuilt from nothing as the loops visit each holder, which also drops entries
    // for holders that no longer exist.
    inexactCode_.clear();
    inexactChannels_.clear();
    for (auto& [key, refs] : codeRefs_) {
        reresolveCode(refs);
        noteInexact(key, refs);
    }
    for (auto& [key, channel] : channels_) {
        if (channel->references().empty()) {
            continue;
        }
        reresolveChannel(*channel);
        noteInexact(key, *channel);
    }
}

// An added name can only change a reference that named nothing by that name
// before: visiting the recorded ones in map order resolves them as a full
// pass would.
void Manager::onParmsAdded() {
    std::lock_guard lock(mutex_);
    for (auto it = inexactCode_.begin(); it != inexactCode_.end();) {
        // The recorded pointer may belong to a parameter that is gone. It is only used as a search
        // key and not dereferenced; if nothing is found, the entry is erased below.
        const auto found = codeRefs_.find(*it);
        if (found != codeRefs_.end()) {
            reresolveCode(found->second);
        }
        // An entry stays while its holder still has an inexact reference, as another added name
        // may change it later. Either branch yields the next iterator, so erasing does not break
        // the loop.
        it = found != codeRefs_.end() && anyInexact(found->second.references) ? std::next(it)
                                                                              : inexactCode_.erase(it);
    }
    for (auto it = inexactChannels_.begin(); it != inexactChannels_.end();) {
        const auto found = channels_.find(*it);
        if (found != channels_.end()) {
            reresolveChannel(*found->second);
        }
        it = found != channels_.end() && anyInexact(found->second->references()) ? std::next(it)
                                                                                 : inexactChannels_.erase(it);
    }
}

void Manager::beginDeferredMarking() {
    std::lock_guard lock(mutex_);
    ++deferredDepth_;
}

void Manager::endDeferredMarking() {
    std::lock_guard lock(mutex_);
    // Only the outermost end goes on: with two nested begins, the first end takes the depth from 2
    // to 1 and returns, and the second reaches 0 and marks.
    if (--deferredDepth_ > 0) {
        return;
    }
    TrackedVector<DirtyLink*> starts;
    starts.reserve(deferredMarks_.size());
    for (const DeferredMark& mark : deferredMarks_) {
        starts.push_back(mark.link);
    }
    // The links are copied out and the list emptied before marking, so the next deferral starts
    // with no old marks.
    deferredMarks_.clear();
    dirtyDownstream(starts);
}

void Manager::markDownstream(const NodeBase* node, params::Parm& parm) {
    if (deferredDepth_ > 0) {
        // The node is stored with the link so that onNodeErased can drop the mark. Code that calls
        // dirtyDownstream directly, such as the erase handlers, is not held back by a deferral.
        deferredMarks_.push_back({node, &parm.dirtyLink});
        return;
    }
    dirtyDownstream(parm.dirtyLink);
}

}  // namespace zv::ch
