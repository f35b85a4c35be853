#pragma once

// The output geometry of a Boolean from the mesh Boolean's records: the A
// primitives it did not use come out unchanged after its polygons, the
// reused output keeps only what the inputs can supply again, and the
// topology is written page by page from the records.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/boolean/boolean_scratch.h"

namespace zv::geo::boolean {

// Appends a record for every primitive of a that the mesh Boolean ignores
// (curves, primitives outside groupA when it is set, open ones and those
// of fewer than three vertices), in a's order. They share their own points
// as in a, never the Boolean's. Throws CookError kCookInterrupted once stop
// is requested, as writeTopology does.
void passThroughPrimitives(const Detail& a, const ElementGroup* groupA, BooleanScratch& s,
                           const CookStop& stop = {});

// Retires the attributes and groups of out that neither a nor b has on the
// same owner (point "P" stays) and every edge group, makes every primitive
// a polygon and sizes out to the records.
void pruneOutput(Detail& out, const Detail& a, const Detail& b, const meshbool::Result& r);

// Positions, vertex points and primitives from the records, then the kind,
// order and knots of the passed-through curves from a.
void writeTopology(Detail& out, const Detail& a, const meshbool::Result& r, const CookStop& stop = {});

}  // namespace zv::geo::boolean
