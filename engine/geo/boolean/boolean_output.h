#pragma once

// The output of a Boolean from the mesh Boolean's records: the assembly of
// boolean_assembly.h, then every attribute, group and edge group of both
// inputs carried over along the records.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/boolean/boolean_scratch.h"

namespace zv::geo::boolean {

// Fills out from s.result with a's unused primitives appended (groupA as
// given to the mesh Boolean). False, with out untouched, when the records
// reach 2^31 - 1 vertices. Throws CookError kCookInterrupted once stop is
// requested.
bool buildOutput(Detail& out, const Detail& a, const Detail& b, const ElementGroup* groupA, BooleanScratch& s,
                 bool correctNormals, const CookStop& stop = {});

}  // namespace zv::geo::boolean
