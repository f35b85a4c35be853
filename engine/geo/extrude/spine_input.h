#pragma once

// The spine curve of the second input: the points of its first primitive
// with optional thickness and twist values, the corner positions of a
// polygon spine, and the reversal on request.

#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

// The numeric point attribute of that name, or null.
const Attribute* findSpineAttrib(const Detail& spine, std::string_view name);

// The first primitive of spine alone, for conversion: vertices and
// primitives past it are dropped (pages shared).
void firstPrimitiveOf(const Detail& spine, Detail& out);

// Fills the spine lists of s from the first primitive of spine (which
// must have one). wasCurve: that primitive was a curve before conversion.
void readSpine(const Detail& spine, bool wasCurve, const Attribute* thickness, const Attribute* twist,
               bool reverse, CookScratch& s);

// Empties the spine lists.
void clearSpine(CookScratch& s);

}  // namespace zv::geo::extrude
