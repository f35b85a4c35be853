/*
 * Constructs the three selection groups from null and empty arguments; the other lists start
 * default-constructed.
 */
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

BevelScratch::BevelScratch()
    : edgeSelection(nullptr, {}, false),
      elementSelection(nullptr, {}, AttributeOwner::Point, 0, false, false),
      slideEdgeGroup(nullptr, {}, false) {}

}  // namespace zv::geo::bevel
