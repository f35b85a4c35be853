/*
 * Scans a list of bake maps and flags each kind that occurs, ignoring codes outside 0 to 9.
 */
#include "geo/bake/bake_map.h"

namespace zv::geo::bake {

MapKinds kindsOf(const TrackedVector<BakeMap>& maps) {
    MapKinds kinds;
    for (const BakeMap& map : maps) {
        if (map.kind >= 0 && map.kind < kMapKindCount) {
            kinds.present[static_cast<size_t>(map.kind)] = true;
        }
    }
    kinds.hasCustom = kinds.present[kCustomAttributeMap];
    return kinds;
}

}  // namespace zv::geo::bake
