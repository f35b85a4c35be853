/*
 * Computes vertex normals on a geometry, optionally for a primitive group, and carries finished
 * normals from one geometry to another. Failures of the selection or the computation come back as
 * false with a message.
 */
#include "geo/fracture/fracture_normals.h"

#include <variant>

#include "core/cook_error.h"
#include "core/element_group.h"
#include "core/group_type_selection.h"
#include "geo/normals/normal_attribute.h"

namespace zv::geo::fracture {

bool computeVertexNormals(Detail& geometry, const char* group, double cuspAngle, TrackedString& message,
                          const CookStop& stop) {
    normals::NormalEdit edit;
    edit.stop = stop;
    edit.cuspAngle = static_cast<float>(cuspAngle);
    edit.keepIfZero = false;
    // The group string names primitives, but the selection holds vertices because that is where
    // the normals go. With a null group all stays true and no selection is passed on.
    ElementGroup selection(nullptr, {}, AttributeOwner::Vertex, geometry.vertexCount(), false, true);
    bool all = true;
    if (group && !selectElements(geometry, group, GroupTypeParm::Prims, AttributeOwner::Vertex, selection,
                                 all, &message, nullptr)) {
        if (message.empty()) {
            message = "Internal cook failed.";
        }
        return false;
    }
    try {
        normals::NormalScratch scratch;
        normals::computeNormalAttribute(geometry, edit, all ? nullptr : &selection, scratch);
    } catch (const CookError& error) {
        message = error.message ? error.message : "Internal cook failed.";
        return false;
    }
    return true;
}

// An "N" on points, primitives or the detail is dropped where normals has none; where it has one,
// geometry keeps its own and nothing is copied.
void takeNormals(Detail& geometry, const Detail& normals) {
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        if (!normals.findAttribute(owner, "N")) {
            geometry.attributes(owner).remove("N");
        }
    }
    const Attribute* from = normals.findAttribute(AttributeOwner::Vertex, "N");
    if (!from) {
        return;
    }
    Attribute* to = geometry.changeAttribute(AttributeOwner::Vertex, "N", from->storage, from->tupleSize,
                                             from->typeInfo, nullptr);
    // The values are replaced as a whole, with no mapping between elements, so both geometries
    // must have the same vertices in the same order.
    to->values = from->values;
}

}  // namespace zv::geo::fracture
