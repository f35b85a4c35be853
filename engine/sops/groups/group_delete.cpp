/*
 * Removes groups by name pattern from a copy of the input. cook walks the "deletions" instances in
 * order, and each enabled one with a pattern that is not blank calls deleteGroups on the same
 * output, so a later instance sees what earlier ones left. A pattern without a match adds a
 * warning and the loop goes on. The optional removal of unused groups comes last, after the named
 * deletions.
 */
#include "sops/groups/group_delete.h"

#include <algorithm>

#include "geo/groups/delete_groups.h"
#include "geo/groups/remove_unused_groups.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr MenuEntry kGroupTypeMenu[] = {{0, "any", "Any"},
                                        {1, "points", "Points"},
                                        {2, "prims", "Primitives"},
                                        {3, "edges", "Edges"},
                                        {4, "vertices", "Vertices"}};
constexpr MenuEntry kSelectionTypeMenu[] = {{0, "guess", "Guess from Group"},
                                            {1, "points", "Points"},
                                            {2, "prims", "Primitives"},
                                            {3, "edges", "Edges"},
                                            {4, "vertices", "Vertices"}};

void declareParms(params::ParmsList& list) {
    // The # in the names below stands for the instance number, which cook fills in through
    // instanceName.
    params::beginMultiparm(list, "deletions", "Number of Deletions", 1, 1);
    params::ParmHandle enable = params::addToggleParm(list, "enable#", "Enable", 1);
    enable.tmpl->joinNext = true;
    enable.tmpl->labelNone = true;
    addMenu(list, "grouptype#", "Group Type", kGroupTypeMenu, 0).disableWhen("{ enable# == 0 }");
    params::addStringParm(list, "group#", "Group Names").disableWhen("{ enable# == 0 }");
    list.endMultiparm();
    params::addToggleParm(list, "removegrp", "Delete Unused Groups", 0);
    params::addFolderParm(list, "selection_folder", "Output Selection", params::kFolderSimple);
    params::addStringParm(list, "selectiongroup", "Selection Group");
    addMenu(list, "selectiongrouptype", "Selection Group Type", kSelectionTypeMenu, 0);
    list.endFolder();
}

bool isBlank(const TrackedString& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

GroupDelete::GroupDelete(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

GroupDelete::~GroupDelete() = default;

void GroupDelete::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    geo::Detail& out = writableOutput();
    // Without a strings table the cook ends here, before the deletions and the unused-group pass,
    // and adds no warning.
    if (!out.strings()) {
        return;
    }
    const params::ParmsList& list = parms();
    const int64_t n = params::readInt(list, "deletions");
    // Instances are numbered from 1, so the first one reads enable1, group1 and grouptype1.
    for (int64_t i = 1; i <= n; ++i) {
        const auto instance = static_cast<int32_t>(i);
        if (!params::readToggle(list, params::instanceName("enable#", instance).c_str())) {
            continue;
        }
        const TrackedString& pattern =
            params::readText(list, params::instanceName("group#", instance).c_str());
        // A blank pattern asks for nothing, so it is skipped before it could be reported as
        // matching no group.
        if (isBlank(pattern)) {
            continue;
        }
        // The clamped menu number becomes the enumerator, so kGroupTypeMenu must keep the order of
        // DeleteClass. A stored 9 is read as 4, Vertices.
        const auto type = static_cast<gg::DeleteClass>(std::clamp<int64_t>(
            params::readInt(list, params::instanceName("grouptype#", instance).c_str()), 0, 4));
        // True means that something matched. If two instances both name "tmp" with the same type,
        // the first removes it and the second gets the warning.
        if (gg::deleteGroups(out, pattern, type)) {
            continue;
        }
        // A space, comma, * or ? marks the text as a pattern, which picks the wording: "tmp*"
        // gives "No groups match pattern", while plain "tmp" is called not a valid group.
        errorText() = pattern.find_first_of(" *,?") != TrackedString::npos
                          ? "No groups match pattern '" + pattern + "'."
                          : "'" + pattern + "' is not a valid group.";
        addNodeMessage(*this, 0, errorText());
    }
    if (params::readToggle(list, "removegrp")) {
        gg::removeUnusedGroups(out);
    }
}

TrackedPtr<NodeBase> makeGroupDelete(const NodeArgs& args) {
    return makeSopNode<GroupDelete>(args);
}

}  // namespace zv
