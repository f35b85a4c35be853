/*
 * Turns the per-primitive interior flags into primitive groups. Some are lasting outputs, while
 * another serves only to tell computeVertexNormals which faces to work on. Both uses fill their
 * group through addMembers.
 */
#include "geo/fracture/fracture_groups.h"

#include "core/container_to_string.h"
#include "core/element_group.h"
#include "core/element_group_table.h"
#include "geo/fracture/fracture_normals.h"
#include "geo/fracture/output_attributes.h"

namespace zv::geo::fracture {

namespace {

// Groups are looked up and removed through this index but created through
// AttributeOwner::Primitive, so the two must refer to the same table.
constexpr size_t kPrimitiveGroups = 2;

bool interior(const TrackedVector<uint8_t>& flags, int64_t p) {
    return static_cast<size_t>(p) < flags.size() && flags[static_cast<size_t>(p)] != 0;
}

// Adds the primitives of [0, count) on the chosen side, run by run.
void addMembers(ElementGroup& group, const TrackedVector<uint8_t>& flags, int64_t count, bool inside) {
    // Flags {0, 1, 1, 0, 1} with inside true set the ranges [1, 3) and [4, 5), one call per run
    // rather than one per primitive.
    int64_t p = 0;
    while (p < count) {
        if (interior(flags, p) != inside) {
            ++p;
            continue;
        }
        const int64_t first = p;
        while (p < count && interior(flags, p) == inside) {
            ++p;
        }
        group.setRange(first, p, true);
    }
}

// The live group of that name, emptied unless merging, or a new one.
ElementGroup* outputGroup(Detail& pieces, const TrackedString& name, bool merge) {
    ElementGroup* group = pieces.groupTables[kPrimitiveGroups].find(name);
    if (!group) {
        return pieces.addGroup(AttributeOwner::Primitive, name, false, false);
    }
    if (!merge) {
        group->clear();
    }
    return group;
}

// A name no live primitive group holds yet.
TrackedString freeGroupName(const Detail& pieces) {
    TrackedString name("__vf_inside");
    // The plain name is tried first, then the name with 1 appended, then 2, until the lookup finds
    // nothing.
    for (int32_t n = 1; pieces.groupTables[kPrimitiveGroups].find(name); ++n) {
        name = TrackedString("__vf_inside") + toString(n);
    }
    return name;
}

}  // namespace

bool computeInteriorNormals(Detail& geometry, const TrackedVector<uint8_t>& interiorFlags, double cuspAngle,
                            TrackedString& message) {
    // A name already in use would mix its members into the selection, and the removal below would
    // delete that group.
    const TrackedString temporary = freeGroupName(geometry);
    ElementGroup* inside = geometry.addGroup(AttributeOwner::Primitive, temporary, false, false);
    addMembers(*inside, interiorFlags, geometry.primitiveCount(), true);
    const bool normals = computeVertexNormals(geometry, temporary.c_str(), cuspAngle, message);
    // The result is held until here so that the temporary group goes away whether or not the
    // normals succeeded.
    geometry.groupTables[kPrimitiveGroups].remove(temporary);
    return normals;
}

void writeFractureGroups(Detail& pieces, const TrackedVector<uint8_t>& interiorFlags,
                         const FractureGroups& settings) {
    const int64_t count = pieces.primitiveCount();
    // When merging, the interior faces join the members the group already has.
    if (settings.interiorSurfaces && settings.outputInterior && validOutputName(settings.interiorName)) {
        ElementGroup* group = outputGroup(pieces, settings.interiorName, settings.merge);
        addMembers(*group, interiorFlags, count, true);
    }
    if (settings.outputExterior && validOutputName(settings.exteriorName)) {
        // Unlike the interior group, an existing exterior group is left exactly as it is when
        // merging. Past this test the group is either new or due to be refilled, so outputGroup is
        // told not to merge.
        const bool untouched =
            settings.merge && pieces.groupTables[kPrimitiveGroups].find(settings.exteriorName);
        if (!untouched) {
            ElementGroup* group = outputGroup(pieces, settings.exteriorName, false);
            addMembers(*group, interiorFlags, count, false);
        }
    }
}

}  // namespace zv::geo::fracture
