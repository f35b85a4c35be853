/*
 * Renames a node together with the texts that refer to it: channel references in expressions, and
 * string parameters whose template marks them as node paths. All new texts are worked out first,
 * while the old name still resolves; then the name changes, and only then are the texts written.
 * The channels lock is held throughout, the node table lock only until the name is set.
 */
#include "session/session.h"

#include <map>
#include <utility>

#include "nodes/params/type_codes.h"

namespace zv {

namespace {

// An edit waiting for the node to have its new name. The parameter is borrowed from its node.
struct StringEdit {
    params::Parm* parm;
    TrackedString text;
};

// Expression reference renames, keyed by (referring node, old path).
using RefKey = std::pair<NodeBase*, TrackedString>;
using RefRenames = std::map<RefKey, TrackedString, std::less<RefKey>,
                            TrackingAllocator<std::pair<const RefKey, TrackedString>>>;

bool hasOpFilterTag(const params::Template& t) {
    for (const auto& tag : t.tags) {
        // Only the presence of the tag matters; its value is not read.
        if (tag.first == "opfilter") {
            return true;
        }
    }
    return false;
}

}  // namespace

Result Session::renameNode(int32_t id, const char* newName) {
    const std::string_view name = newName ? std::string_view(newName) : std::string_view();
    if (!isValidNodeName(name)) {
        return Result::InvalidArgument;
    }

    // The channels lock comes before the table lock. Code that needs both must keep this order, or
    // two threads can block each other.
    std::lock_guard channelsLock(channels_.mutex());
    std::unique_lock tableLock(nodeTableMutex_);
    if (id < 0 || !validIdLocked(id)) {
        return Result::InvalidNode;
    }
    NodeBase* target = nodes_.at(id).get();
    // The root and subnet inputs keep their names.
    if (id == 0 || target->isSubnetInput()) {
        return Result::Failure;
    }
    if (target->name() == name) {
        return Result::Success;
    }
    if (childByNameLocked(target->parentId(), name) >= 0) {
        return Result::Failure;
    }

    // Paths are resolved while the node still has its old name.
    RefRenames refRenames;
    channels_.forEachReference([&](NodeBase* referring, const ch::ParmRef& ref) {
        TrackedString renamed = renamedRefPathLocked(referring, ref.path, target, name);
        // Only texts that change are kept, so an empty map later means that there is nothing to
        // rewrite.
        if (renamed != ref.path) {
            refRenames.emplace(RefKey{referring, ref.path}, std::move(renamed));
        }
    });
    TrackedVector<StringEdit> edits;
    for (const auto& entry : nodes_) {
        NodeBase* node = entry.second.get();
        params::ParmsList& parms = node->parms();
        for (int32_t i = 0; i < parms.count(); ++i) {
            const params::Template* t = parms.templateAt(i);
            if (!t || t->type != params::kTypeString || !hasOpFilterTag(*t)) {
                continue;
            }
            params::Parm* parm = parms.parmAt(i);
            // A parameter whose first component has a channel is passed over; only plain stored
            // text is edited.
            if (parm->size >= 1 && !parm->channelSlots.empty() && parm->channelSlots[0]) {
                continue;
            }
            const TrackedString& text = parm->getString(0);
            TrackedString rewritten = renamedNodePathsLocked(node, text, target, name);
            if (rewritten != text) {
                edits.push_back(StringEdit{parm, std::move(rewritten)});
            }
        }
    }
    // The index is keyed by name, so the old entry is taken out before setName and the new one
    // added after it.
    unindexChildLocked(id, *target);
    target->setName(TrackedString(name));
    indexChildLocked(id, *target);
    dirtyReferenceReadersLocked();
    tableLock.unlock();

    for (const StringEdit& edit : edits) {
        edit.parm->setString(0, edit.text);
    }
    if (!refRenames.empty()) {
        channels_.rewriteReferencePaths([&](NodeBase* referring, std::string_view path) {
            const auto found = refRenames.find(RefKey{referring, TrackedString(path)});
            // A reference without an entry keeps its text.
            return found != refRenames.end() ? found->second : TrackedString(path);
        });
    }
    channels_.onGraphChanged();
    syncLinkedMultiparms();
    return Result::Success;
}

}  // namespace zv
