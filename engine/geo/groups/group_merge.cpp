/*
 * Combines a selection with a named group of the detail, making the group when the name is
 * missing. The element merge settles the order flag first, then edits the order list while the
 * member bits are still the old ones, and changes the bits last. The edge merge adds or removes
 * edges one at a time and looks at the stop along its walks. Emptying a group and trimming its
 * order are also used by the range instances.
 */
#include "geo/groups/group_merge.h"

#include "core/memory_tracker.h"
#include "geo/groups/edge_walk.h"

namespace zv::geo::groups {

// The name is turned into its string id once and the groups are compared by id. A name the table's
// strings do not hold, or a table without strings, gives null before the walk.
ElementGroup* findListedGroup(const Detail& detail, AttributeOwner owner, std::string_view name) {
    const GroupTable& table = detail.groupTables[static_cast<std::size_t>(owner)];
    const int32_t id = table.strings ? table.strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id == StringsTable::INVALID_HANDLE) {
        return nullptr;
    }
    for (const TrackedPtr<ElementGroup>& g : table.live) {
        if (g->nameId == id && !g->internal) {
            return g.get();
        }
    }
    return nullptr;
}

// The order flag is cleared before the bits are resized and set again after, so an ordered group
// starts from an empty member set.
void resetGroup(ElementGroup& group, AttributeOwner owner, int64_t n, bool ordered) {
    group.owner = owner;
    group.setOrdered(false);
    group.bits.reset(n);
    group.setOrdered(ordered);
}

// Builds target minus selection and takes those elements out of the order: members {1, 4, 6}
// against selection {4} drop 1 and 6. An unordered target or differing sizes change nothing.
void removeUnselectedFromOrder(const BitArray& selection, int64_t first, int64_t last, ElementGroup& target) {
    if (!target.ordered || target.bits.size() != selection.size() || selection.size() == 0) {
        return;
    }
    BitArray leaving(target.bits);
    leaving.combine(selection, BitArray::Op::AndNot);
    ElementGroup::removeBitsFromOrder(leaving, first, last, target);
}

ElementGroup* mergeIntoGroup(Detail& detail, AttributeOwner owner, std::string_view name,
                             const ElementGroup& selection, GroupMergeMode mode, bool ordered) {
    const int64_t n = detail.attributes(owner).elementCount;
    ElementGroup* group = findListedGroup(detail, owner, name);
    if (!group) {
        // A group made here is empty, so Intersect and Subtract leave it empty.
        group = detail.addGroup(owner, name, ordered, false);
        if (!group) {
            return nullptr;
        }
    } else if (mode == GroupMergeMode::Replace) {
        resetGroup(*group, owner, n, ordered);
    }
    group->setOrdered(ordered);
    // Bits of different sizes cannot be combined. By now Replace has emptied an existing group,
    // while the other modes leave its members as they were.
    if (group->bits.size() != selection.bits.size() || selection.bits.size() == 0) {
        return group;
    }
    switch (mode) {
        case GroupMergeMode::Replace:
        case GroupMergeMode::Union:
            // The order is extended first, while the group's bits still tell its old members from
            // the new ones.
            if (group->ordered) {
                ElementGroup::appendToOrder(selection, *group);
            }
            if (!group->ordered && group->bits.count() == 0) {
                // Into an empty group the selection's pages are shared.
                group->bits = selection.bits;
                group->bits.markChanged();
            } else {
                group->bits.combine(selection.bits, BitArray::Op::Or);
            }
            break;
        case GroupMergeMode::Intersect:
            // This must come before the And: afterwards no member lies outside the selection, and
            // the order would keep the elements that left.
            removeUnselectedFromOrder(selection.bits, 0, n, *group);
            group->bits.combine(selection.bits, BitArray::Op::And);
            break;
        case GroupMergeMode::Subtract:
            if (group->ordered) {
                ElementGroup::removeBitsFromOrder(selection.bits, 0, n, *group);
            }
            group->bits.combine(selection.bits, BitArray::Op::AndNot);
            break;
    }
    return group;
}

EdgeGroup* mergeIntoEdgeGroup(Detail& detail, std::string_view name, const EdgeGroup& selection,
                              GroupMergeMode mode, const CookStop& stop) {
    EdgeGroup* group = detail.edgeGroups.find(name);
    if (!group) {
        group = detail.edgeGroups.create(name, false);
    } else if (mode == GroupMergeMode::Replace) {
        group->clear();
    }
    switch (mode) {
        case GroupMergeMode::Replace:
        case GroupMergeMode::Union:
            forEachEdgeLooking(selection, stop, [&](int64_t a, int64_t b) { group->add(a, b); });
            break;
        case GroupMergeMode::Intersect: {
            // The edges to drop are collected first, so the group is not changed while it is being
            // walked.
            TrackedVector<EdgeGroup::Edge> leaving;
            forEachEdgeLooking(*group, stop, [&](int64_t a, int64_t b) {
                if (!selection.contains(a, b)) {
                    leaving.push_back({a, b});
                }
            });
            for (std::size_t i = 0; i < leaving.size(); ++i) {
                checkStretch(stop, static_cast<int64_t>(i));
                group->remove(leaving[i].a, leaving[i].b);
            }
            break;
        }
        case GroupMergeMode::Subtract:
            forEachEdgeLooking(selection, stop, [&](int64_t a, int64_t b) { group->remove(a, b); });
            break;
    }
    return group;
}

}  // namespace zv::geo::groups
