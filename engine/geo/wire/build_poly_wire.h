#pragma once

// Tubes around the edges of the selected polygons of a geometry, the rest of
// it passing through: the phases of a wire cook after its settings are read.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

enum class WireResult { Done, TooManyElements };

// Replaces out by the wire output of input.detail; selection null wires
// every polygon. TooManyElements, with out untouched, when the input's
// vertices or the output could not be numbered in 32 bits.
WireResult buildPolyWire(Detail& out, const WireInput& input, const ElementGroup* selection,
                         PolyWireScratch& s);

}  // namespace zv::geo::wire
