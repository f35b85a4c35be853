/*
 * Passes explicit null and empty arguments to the group members; the other members are
 * default-constructed.
 */
#include "geo/cleanup/dissolve_scratch.h"

namespace zv::geo::cleanup {

DissolveScratch::DissolveScratch()
    : dissolveSet(nullptr, {}, false),
      selectionSet(nullptr, {}, false),
      allEdges(nullptr, {}, false),
      primitiveSelection(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

}  // namespace zv::geo::cleanup
