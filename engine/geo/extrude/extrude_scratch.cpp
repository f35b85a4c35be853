/*
 * Constructs the cook scratch, whose two groups need explicit constructor arguments.
 */
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

CookScratch::CookScratch()
    : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false), cuspEdges(nullptr, {}, false) {}

}  // namespace zv::geo::extrude
