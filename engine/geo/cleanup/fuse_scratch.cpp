/*
 * Constructs the three selections as point groups with the same arguments and leaves the other
 * tables to their defaults.
 */
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

FuseScratch::FuseScratch()
    : querySelection(nullptr, {}, AttributeOwner::Point, 0, false, true),
      targetSelection(nullptr, {}, AttributeOwner::Point, 0, false, true),
      searchSelection(nullptr, {}, AttributeOwner::Point, 0, false, true) {}

}  // namespace zv::geo::cleanup
