/*
 * Moves a group's members to another name and retires groups by name. Both renames keep one order:
 * find the source, retire the live group holding the new name, create the target, copy the
 * members, and remove the source last because the copy reads from it.
 */
#include "geo/topology/shell_groups.h"

#include <cstddef>

#include "core/cook_stop_work.h"
#include "core/element_group.h"
#include "core/valid_name.h"

namespace zv::geo::topology {

namespace {

GroupTable& table(Detail& detail, AttributeOwner owner) {
    return detail.groupTables[static_cast<std::size_t>(owner)];
}

}  // namespace

void renameEdgeGroup(Detail& detail, std::string_view oldName, std::string_view newName,
                     const CookStop& stop) {
    EdgeGroupTable& groups = detail.edgeGroups;
    const EdgeGroup* from = groups.find(oldName);
    // Equal names must stop here, since removing newName below would otherwise retire the source
    // itself.
    if (!from || newName.empty() || newName == oldName) {
        return;
    }
    groups.remove(newName);
    EdgeGroup* to = nullptr;
    if (isValidName(newName) && !groups.find(newName)) {
        to = groups.create(newName, false);
    }
    if (to) {
        StopCounter counter(stop, kRecordsPerLook);
        // An interrupt thrown from this loop leaves oldName in place beside a partly filled
        // newName. Records with a negative first point are not copied.
        for (const EdgeGroup::Edge& e : from->edges()) {
            counter.add(1);
            if (e.a >= 0) {
                to->add(e.a, e.b);
            }
        }
    }
    groups.remove(oldName);
}

void renamePrimitiveGroup(Detail& detail, std::string_view oldName, std::string_view newName) {
    GroupTable& groups = table(detail, AttributeOwner::Primitive);
    const ElementGroup* from = groups.find(oldName);
    if (!from || newName.empty() || newName == oldName) {
        return;
    }
    groups.remove(newName);
    ElementGroup* to = detail.addGroup(AttributeOwner::Primitive, newName, false, false);
    if (to) {
        if (to->ordered) {
            ElementGroup::appendToOrder(*from, *to);
        }
        // Bits merge only between arrays of the same nonzero length; otherwise the new group keeps
        // the bits it was created with.
        if (from->bits.size() == to->bits.size() && from->bits.size() != 0) {
            to->bits.combine(from->bits, BitArray::Op::Or);
        }
    }
    groups.remove(oldName);
}

void removeGroupsNamed(Detail& detail, const char* const* names, int count) {
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive}) {
        GroupTable& groups = table(detail, owner);
        for (int i = 0; i < count; ++i) {
            groups.remove(names[i]);
        }
    }
    // Edge groups live in a table of their own, outside the per-owner tables, so they need a
    // separate pass.
    for (int i = 0; i < count; ++i) {
        detail.edgeGroups.remove(names[i]);
    }
}

}  // namespace zv::geo::topology
