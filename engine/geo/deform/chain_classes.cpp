/*
 * Turns attribute values and shared points into the classes that tell the pieces of a chain apart.
 * Two readers take component 0 of an element, one as text and one as a number. The connectivity
 * pass is a union-find over points: it first joins the points along each primitive, then numbers
 * the resulting sets, and last gives each primitive the number of its first point's set. The order
 * matters, because a number is stored at a set's root and the roots are final only once every
 * primitive has been joined.
 */
#include "geo/deform/chain_classes.h"

#include <variant>

#include "core/container_to_string.h"
#include "core/cook_stop_work.h"
#include "core/page_values.h"

namespace zv::geo::deform {

namespace {

// Walks up to the root, the point that is its own parent, and on the way makes each visited point
// skip to its grandparent. With 3→2→1→0, a search from 3 leaves 3→1 and 1→0, so later searches are
// shorter. The set a point belongs to does not change.
int64_t findRoot(TrackedVector<int64_t>& parent, int64_t p) {
    while (parent[p] != p) {
        parent[p] = parent[parent[p]];
        p = parent[p];
    }
    return p;
}

}  // namespace

TrackedString attributeValueText(const StringsTable& strings, const Attribute& attribute, int64_t element) {
    switch (attribute.storage) {
        case Storage::String: {
            TrackedString text;
            // The page holds an integer id for a string attribute; the text comes from the table,
            // so strings must be the table those ids belong to.
            strings.get(std::get<PageAttribute<int>>(attribute.values).get(element, 0), text);
            return text;
        }
        case Storage::Int:
            return toString(
                static_cast<int64_t>(std::get<PageAttribute<int>>(attribute.values).get(element, 0)));
        case Storage::Int64:
            return toString(
                static_cast<int64_t>(std::get<PageAttribute<long long>>(attribute.values).get(element, 0)));
        case Storage::Float:
        case Storage::Double:
            return toString(fromDouble<long long>(attribute.getAsDouble(element, 0)));
    }
    return TrackedString("0");
}

double attributeValueAsDouble(const Attribute& attribute, int64_t element) {
    if (attribute.storage == Storage::String) {
        return 0.0;
    }
    return attribute.getAsDouble(element, 0);
}

void connectivityClasses(const Detail& detail, TrackedVector<int32_t>& classes, const CookStop& stop) {
    const int64_t points = detail.pointCount();
    TrackedVector<int64_t> parent(static_cast<size_t>(points));
    for (int64_t p = 0; p < points; ++p) {
        parent[p] = p;
    }
    const int64_t prims = detail.primitiveCount();
    for (int64_t i = 0; i < prims; ++i) {
        checkStretch(stop, i);
        const PrimitiveInfo info = detail.primitiveInfo(i);
        // Starts at the second vertex and pairs it with the one before, so a primitive with fewer
        // than two vertices joins nothing.
        for (int32_t j = 1; j < info.vertexCount; ++j) {
            const int64_t a = findRoot(parent, detail.vertexPoint.get(info.start + j - 1, 0));
            const int64_t b = findRoot(parent, detail.vertexPoint.get(info.start + j, 0));
            if (a != b) {
                parent[b] = a;
            }
        }
    }
    TrackedVector<int32_t> pointClass(static_cast<size_t>(points), 0);
    // Only roots receive a number here, the other entries stay 0; a lookup therefore has to go
    // through findRoot first. A point outside every primitive is its own root and uses up a number
    // too.
    int32_t next = 0;
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        if (parent[p] == p) {
            pointClass[p] = next++;
        }
    }
    classes.assign(static_cast<size_t>(prims), 0);
    for (int64_t i = 0; i < prims; ++i) {
        checkStretch(stop, i);
        const PrimitiveInfo info = detail.primitiveInfo(i);
        if (info.vertexCount > 0) {
            classes[i] = pointClass[findRoot(parent, detail.vertexPoint.get(info.start, 0))];
        }
    }
}

}  // namespace zv::geo::deform
