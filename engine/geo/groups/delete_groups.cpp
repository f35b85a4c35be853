/*
 * Removes the groups whose names match a pattern, one class after another. For each covered class,
 * deleteGroups first collects the matching names and then removes them from that class's table.
 * Edge groups have a table type of their own and so get a separate pass after the element classes.
 */
#include "geo/groups/delete_groups.h"

#include "core/memory_tracker.h"
#include "core/name_pattern.h"

namespace zv::geo::groups {

namespace {

// Without a strings table the name is empty, and the pattern is then matched against that.
TrackedString nameOf(const StringsTable* strings, int32_t id) {
    TrackedString name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

bool covers(DeleteClass type, DeleteClass c) {
    return type == DeleteClass::Any || type == c;
}

}  // namespace

bool deleteGroups(Detail& detail, std::string_view pattern, DeleteClass type) {
    bool found = false;
    const struct {
        DeleteClass c;
        AttributeOwner owner;
    } classes[] = {{DeleteClass::Points, AttributeOwner::Point},
                   {DeleteClass::Primitives, AttributeOwner::Primitive},
                   {DeleteClass::Vertices, AttributeOwner::Vertex}};
    TrackedVector<TrackedString> names;
    for (const auto& [c, owner] : classes) {
        if (!covers(type, c)) {
            continue;
        }
        GroupTable& table = detail.groupTables[static_cast<std::size_t>(owner)];
        names.clear();
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            TrackedString name = nameOf(table.strings, g->nameId);
            // Names are copied out before anything is removed, because remove changes the table
            // that this loop is walking and may end the life of the group being read.
            if (matchAttribPattern(pattern, name, false)) {
                names.push_back(std::move(name));
            }
        }
        // Matches accumulate across classes, so a later class without a match does not reset the
        // result.
        found = found || !names.empty();
        for (const TrackedString& name : names) {
            table.remove(name);
        }
    }
    if (covers(type, DeleteClass::Edges)) {
        names.clear();
        for (const TrackedPtr<EdgeGroup>& g : detail.edgeGroups.live) {
            TrackedString name = nameOf(detail.edgeGroups.strings, g->nameId());
            if (matchAttribPattern(pattern, name, false)) {
                names.push_back(std::move(name));
            }
        }
        found = found || !names.empty();
        for (const TrackedString& name : names) {
            detail.edgeGroups.remove(name);
        }
    }
    return found;
}

}  // namespace zv::geo::groups
