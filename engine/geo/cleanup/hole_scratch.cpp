/*
 * Defines the scratch constructor, which starts selection as a primitive group.
 */
#include "geo/cleanup/hole_scratch.h"

namespace zv::geo::cleanup {

HoleScratch::HoleScratch() : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

}  // namespace zv::geo::cleanup
