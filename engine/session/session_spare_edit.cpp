// Removing and renaming spare parameters; a rename rewrites the channel
// references that read the renamed parameters.
#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "core/valid_name.h"
#include "session/session.h"
#include "session/spare_names.h"

namespace zv {
namespace {

// (referring node, old reference text) -> new reference text.
using RenameMap = std::map<std::pair<const NodeBase*, TrackedString>, TrackedString>;

// The reference text with the old name at the start of its last path
// element replaced; false when that element does not begin with it.
bool renamedRefText(std::string_view text, std::string_view oldName, std::string_view newName,
                    TrackedString& out) {
    // "../geo1/size" with "size" renamed to "scale" becomes "../geo1/scale". Whatever follows the
    // old name is kept, so "sizex" becomes "scalex". Without a slash the whole text is the last
    // element.
    const size_t slash = text.rfind('/');
    const size_t tailStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view tail = text.substr(tailStart);
    // This tests only the beginning, so "size2" matches "size" too. The caller must make sure that
    // the reference really reads a renamed parameter.
    if (tail.substr(0, oldName.size()) != oldName) {
        return false;
    }
    out.assign(text.substr(0, tailStart));
    out.append(newName);
    out.append(tail.substr(oldName.size()));
    return true;
}

}  // namespace

// Refuses parameters that are not spare. The list changes under the channels lock, and the change
// notice follows after its release.
Result Session::removeSpareParm(int32_t id, int32_t index) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::ParmsList& parms = node->parms();
    const params::Template* t = index >= 0 && index < parms.count() ? parms.templateAt(index) : nullptr;
    if (!t) {
        setLastApiMessage("No such parameter.");
        return Result::InvalidArgument;
    }
    if (!t->spare) {
        setLastApiMessage("Only spare parameters can be removed.");
        return Result::InvalidArgument;
    }
    {
        std::lock_guard lock(channels_.mutex());
        parms.removeSpare(index);
    }
    channels_.onGraphChanged();
    setLastApiMessage("Spare parameter removed");
    return Result::Success;
}

Result Session::removeSpareParms(int32_t id) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::ParmsList& parms = node->parms();
    {
        std::lock_guard lock(channels_.mutex());
        int32_t i = 0;
        // count() is read again on every pass because removals shorten the list. With spares at 2
        // and 3, removing 2 moves the other one to 2, where it is tested next. When removeSpare
        // reports false, i moves on, so the loop still ends.
        while (i < parms.count()) {
            const params::Template* t = parms.templateAt(i);
            if (t && t->spare && parms.removeSpare(i)) {
                continue;  // the list has closed up over i
            }
            ++i;
        }
    }
    channels_.onGraphChanged();
    setLastApiMessage("Spare parameters removed");
    return Result::Success;
}

// Checks the new name first, then collects the affected references, renames, and rewrites the
// references, the last three under one hold of the channels lock.
Result Session::renameSpareParm(int32_t id, int32_t index, const char* newName) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    const auto refuse = [this](std::string_view message) {
        setLastApiMessage(message);
        return Result::InvalidArgument;
    };
    params::ParmsList& parms = node->parms();
    const params::Template* t = index >= 0 && index < parms.count() ? parms.templateAt(index) : nullptr;
    if (!t) {
        return refuse("No such parameter.");
    }
    // Folder sets are refused even when they are spare.
    if (!t->spare || t->type == params::kTypeFolderSet || t->type == params::kTypeRadioFolderSet) {
        return refuse("Only spare parameters can be renamed.");
    }
    const std::string_view name = newName ? newName : "";
    if (!isValidName(name)) {
        return refuse("Invalid parameter name.");
    }
    // An unchanged name succeeds early, without a clash test or a change notice.
    if (name == t->name) {
        setLastApiMessage("Spare parameter renamed");
        return Result::Success;
    }
    const SpareNameClash clash = spareNameClash(parms, *t, name, index);
    if (clash != SpareNameClash::None) {
        return refuse(spareNameClashMessage(clash, name));
    }

    {
        std::lock_guard lock(channels_.mutex());
        const TrackedString oldName = t->name;
        std::unordered_set<const params::Parm*> renamed;
        // Renaming a multiparm also affects the references to the entries that follow it. With
        // index 4 and childCount 6 the range is 4 to 10, cut at the last parameter of the list.
        const int32_t last =
            t->type == params::kTypeMultiparm ? std::min(index + t->childCount, parms.count() - 1) : index;
        for (int32_t i = index; i <= last; ++i) {
            renamed.insert(parms.parmAt(i));
        }

        RenameMap map;
        channels_.forEachReference([&](NodeBase* referring, const ch::ParmRef& ref) {
            TrackedString text;
            // Both tests are needed: the reference must read one of the renamed parameters, and
            // its text must start with the old name.
            if (renamed.count(ref.parm) && renamedRefText(ref.path, oldName, name, text)) {
                // The referring node is part of the key because the same relative text can mean
                // different parameters when read from different nodes.
                map[{referring, ref.path}] = std::move(text);
            }
        });
        // The references were collected before this step, while their texts still matched the old
        // name. They are rewritten after it, when the new name exists.
        parms.renameSpare(index, name);
        if (!map.empty()) {
            channels_.rewriteReferencePaths([&](NodeBase* referring, std::string_view text) {
                const auto found = map.find({referring, TrackedString(text)});
                return found == map.end() ? TrackedString(text) : found->second;
            });
        }
    }
    channels_.onGraphChanged();
    setLastApiMessage("Spare parameter renamed");
    return Result::Success;
}

}  // namespace zv
