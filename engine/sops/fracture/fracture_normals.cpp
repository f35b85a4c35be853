/*
 * Computes normals by cooking a private Normal node on a geometry, and carries the resulting "N"
 * attributes over to a second geometry with the same topology.
 */
#include "sops/fracture/fracture_normals.h"

#include <variant>

#include "sops/internal_node.h"
#include "sops/measure/normal.h"

namespace zv {

bool runInternalNormal(uint32_t nodeId, StringsTable* strings, geo::Detail& geometry, const char* group,
                       TrackedString& message, double cuspAngle) {
    InternalNode<Normal> inner(nodeId, strings, 1);
    // The geometry is both the input and the destination of cookInto, so the result replaces what
    // was read.
    inner.setInput(0, geometry);
    inner.setFloat("cuspangle", 0, static_cast<float>(cuspAngle));
    inner.setToggle("origifzero", 0, false);
    if (group) {
        inner.setString("group", 0, group);
        inner.setNumeric("grouptype", 0, 4);
    }
    return inner.cookInto(geometry, message);
}

void takeNormals(geo::Detail& geometry, const geo::Detail& normals) {
    for (const geo::AttributeOwner owner :
         {geo::AttributeOwner::Point, geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail}) {
        if (!normals.findAttribute(owner, "N")) {
            geometry.attributes(owner).remove("N");
        }
    }
    const geo::Attribute* from = normals.findAttribute(geo::AttributeOwner::Vertex, "N");
    // Without computed vertex normals, a vertex "N" already on geometry stays.
    if (!from) {
        return;
    }
    // Storage, tuple size and type are matched first because the whole value array is then
    // assigned. This needs the same vertices in the same order on both sides.
    geo::Attribute* to = geometry.changeAttribute(geo::AttributeOwner::Vertex, "N", from->storage,
                                                  from->tupleSize, from->typeInfo, nullptr);
    to->values = from->values;
}

}  // namespace zv
