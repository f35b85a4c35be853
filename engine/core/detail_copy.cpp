/*
 * Assigns one container to another member by member: attribute sets, element groups, edge groups,
 * then the topology tables, which shareTopology can also copy alone.
 */
#include "core/detail.h"

namespace zv::geo {

Detail& Detail::operator=(const Detail& source) {
    if (this == &source) {
        return *this;
    }
    for (std::size_t i = 0; i < attributeSets.size(); ++i) {
        attributeSets[i] = source.attributeSets[i];
    }
    for (std::size_t i = 0; i < groupTables.size(); ++i) {
        groupTables[i] = source.groupTables[i];
    }
    edgeGroups = source.edgeGroups;
    shareTopology(source);
    return *this;
}

// The nine tables are taken together, because they describe one topology between them.
void Detail::shareTopology(const Detail& source) {
    vertexPoint = source.vertexPoint;
    primStart = source.primStart;
    primVertexCount = source.primVertexCount;
    primClosed = source.primClosed;
    primKind = source.primKind;
    primOrder = source.primOrder;
    primKnotStart = source.primKnotStart;
    primKnotCount = source.primKnotCount;
    knots = source.knots;
}

}  // namespace zv::geo
