/*
 * Empties are found and removed table by table, first the three element group tables, then the
 * edge groups. Each pass gathers the names of the empty groups and only then removes them by name.
 */
#include "geo/groups/remove_unused_groups.h"

#include "core/memory_tracker.h"

namespace zv::geo::groups {

namespace {

// Hands back an owned string, so the name does not depend on the group that is about to be
// removed.
TrackedString nameOf(const StringsTable* strings, int32_t id) {
    TrackedString name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

}  // namespace

void removeUnusedGroups(Detail& detail) {
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Primitive, AttributeOwner::Vertex}) {
        GroupTable& table = detail.groupTables[static_cast<std::size_t>(owner)];
        TrackedVector<TrackedString> empty;
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            if (g->memberCount() == 0) {
                empty.push_back(nameOf(table.strings, g->nameId));
            }
        }
        // Removal waits until the walk over live has ended, so the list is not changed under its
        // own iteration.
        for (const TrackedString& name : empty) {
            table.remove(name);
        }
    }
    TrackedVector<TrackedString> empty;
    for (const TrackedPtr<EdgeGroup>& g : detail.edgeGroups.live) {
        if (g->count() == 0) {
            empty.push_back(nameOf(detail.edgeGroups.strings, g->nameId()));
        }
    }
    for (const TrackedString& name : empty) {
        detail.edgeGroups.remove(name);
    }
}

}  // namespace zv::geo::groups
