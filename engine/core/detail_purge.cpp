/*
 * Destroys the retired attributes, element groups and edge groups, leaving the live ones alone.
 */
#include "core/detail.h"

namespace zv::geo {

void Detail::purgeRetired() {
    for (AttributeSet& set : attributeSets) {
        destroyItems(set.retired);
    }
    for (GroupTable& table : groupTables) {
        destroyItems(table.retired);
    }
    destroyItems(edgeGroups.retired);
}

}  // namespace zv::geo
