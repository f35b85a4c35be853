/*
 * Builds the scratch with a primitive-owned selection group and empty arrays.
 */
#include "geo/wire/poly_wire_scratch.h"

namespace zv::geo::wire {

PolyWireScratch::PolyWireScratch() : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

}  // namespace zv::geo::wire
