/*
 * Asks each live attribute, topology table and live group of a container, and its knot list, to
 * give back spare capacity. Retired items are left out, and edge groups shrink only their edge
 * lists.
 */
#include "core/detail.h"

#include <initializer_list>

namespace zv::geo {

void Detail::compact() {
    for (AttributeSet& set : attributeSets) {
        for (const TrackedPtr<Attribute>& a : set.live) {
            a->compactCapacity();
        }
    }
    for (PageAttribute<long long>* table : {&vertexPoint, &primStart, &primVertexCount, &primClosed,
                                            &primKind, &primOrder, &primKnotStart, &primKnotCount}) {
        table->compactCapacity();
    }
    knots.compactCapacity();
    for (GroupTable& table : groupTables) {
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            g->compactCapacity();
        }
    }
    for (const TrackedPtr<EdgeGroup>& g : edgeGroups.live) {
        g->compactCapacity();
    }
}

}  // namespace zv::geo
