/*
 * Builds the scratch with an empty primitive group, which each cook resizes to its geometry.
 */
#include "geo/scatter/scatter_scratch.h"

namespace zv::geo::scatter {

ScatterScratch::ScatterScratch() : primitiveGroup(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

TrackedPtr<ScatterScratch> makeScatterScratch() {
    return makeTracked<ScatterScratch>();
}

}  // namespace zv::geo::scatter
