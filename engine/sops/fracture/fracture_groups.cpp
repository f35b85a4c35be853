/*
 * Turns per-primitive interior flags into primitive groups, either as lasting output or as a
 * short-lived selection for the normal computation. Both uses go through addMembers, which treats
 * primitives beyond the end of the flags as exterior. Lasting groups respect the merge setting,
 * while the temporary one gets a name that cannot collide with an existing primitive group.
 */
#include "sops/fracture/fracture_groups.h"

#include "core/container_to_string.h"
#include "core/element_group.h"
#include "core/element_group_table.h"
#include "geo/fracture/output_attributes.h"
#include "sops/fracture/fracture_normals.h"

namespace zv {

namespace {

constexpr size_t kPrimitiveGroups = 2;

// The size test makes a short or empty flag array valid input. A negative p turns into a huge
// unsigned index and also yields false.
bool interior(const TrackedVector<uint8_t>& flags, int64_t p) {
    return static_cast<size_t>(p) < flags.size() && flags[static_cast<size_t>(p)] != 0;
}

// Adds the primitives of [0, count) on the chosen side, run by run.
void addMembers(geo::ElementGroup& group, const TrackedVector<uint8_t>& flags, int64_t count, bool inside) {
    // Consecutive members are set as one half-open range. With flags 0, 1, 1, 0 and a count of 5,
    // the inside call sets [1, 3); the outside call sets [0, 1) and [3, 5), as primitive 4 has no
    // flag.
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
geo::ElementGroup* outputGroup(geo::Detail& pieces, const TrackedString& name, bool merge) {
    geo::ElementGroup* group = pieces.groupTables[kPrimitiveGroups].find(name);
    if (!group) {
        return pieces.addGroup(geo::AttributeOwner::Primitive, name, false, false);
    }
    if (!merge) {
        group->clear();
    }
    return group;
}

// A name no live primitive group holds yet.
TrackedString freeGroupName(const geo::Detail& pieces) {
    TrackedString name("__vf_inside");
    // Tries the bare name, then __vf_inside1, __vf_inside2 and so on until the lookup finds
    // nothing.
    for (int32_t n = 1; pieces.groupTables[kPrimitiveGroups].find(name); ++n) {
        name = TrackedString("__vf_inside") + toString(n);
    }
    return name;
}

}  // namespace

bool computeInteriorNormals(uint32_t nodeId, StringsTable* strings, geo::Detail& geometry,
                            const TrackedVector<uint8_t>& interiorFlags, double cuspAngle,
                            TrackedString& message) {
    const TrackedString temporary = freeGroupName(geometry);
    geo::ElementGroup* inside = geometry.addGroup(geo::AttributeOwner::Primitive, temporary, false, false);
    addMembers(*inside, interiorFlags, geometry.primitiveCount(), true);
    const bool normals = runInternalNormal(nodeId, strings, geometry, temporary.c_str(), message, cuspAngle);
    // Runs whether or not the normals succeeded, so the temporary group does not stay on the
    // geometry after a failure.
    geometry.groupTables[kPrimitiveGroups].remove(temporary);
    return normals;
}

void writeFractureGroups(geo::Detail& pieces, const TrackedVector<uint8_t>& interiorFlags,
                         const FractureGroups& settings) {
    const int64_t count = pieces.primitiveCount();
    if (settings.interiorSurfaces && settings.outputInterior &&
        geo::fracture::validOutputName(settings.interiorName)) {
        geo::ElementGroup* group = outputGroup(pieces, settings.interiorName, settings.merge);
        addMembers(*group, interiorFlags, count, true);
    }
    if (settings.outputExterior && geo::fracture::validOutputName(settings.exteriorName)) {
        // Merging treats the two sides differently: interior faces are added to an existing
        // interior group, but an existing exterior group is kept exactly as it is. Only a new or
        // non-merged exterior group is filled, hence the false passed for merge.
        const bool untouched =
            settings.merge && pieces.groupTables[kPrimitiveGroups].find(settings.exteriorName);
        if (!untouched) {
            geo::ElementGroup* group = outputGroup(pieces, settings.exteriorName, false);
            addMembers(*group, interiorFlags, count, false);
        }
    }
}

}  // namespace zv
