#pragma once

// Edge groups and output groups of a Boolean: the input edge groups kept on
// the output edges that still join the same points, primitive groups of the
// result by side, part and reversal, and the seam edge groups.

#include <span>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/boolean/boolean_scratch.h"

namespace zv::geo::boolean {

// The result polygons a primitive group takes.
enum class GroupRule {
    SideA,
    SideB,
    AInsideB,
    AOutsideB,
    BInsideA,
    BOutsideA,
    None,  // the group is made without members
    AOnly,
    BOnly,
    AB,
    Reversed,
};

// An edge {m, n} of an edge group of A or B comes out as an edge of the
// output group of the same name when its points come out alone as output
// points m and n and the output has that edge. Groups of A and B of one
// name end up in one output group; invalid names are skipped. This and the
// group fills below throw CookError kCookInterrupted once stop is requested.
void transferEdgeGroups(Detail& out, const Detail& a, const Detail& b, BooleanScratch& s,
                        const CookStop& stop = {});

// The output primitive group of the name (kept or made; nothing for an
// invalid name) gains every polygon of the Boolean, passed-through ones
// excepted, that meets the rule. parts are the Boolean's parts by part index;
// multiPart tells a shatter or more than one part.
void addPrimitiveGroup(Detail& out, std::string_view name, GroupRule rule, const meshbool::Result& r,
                       std::span<const meshbool::Part> parts, bool multiPart, const CookStop& stop = {});

// The output edge group of the name (kept or made; nothing for an invalid
// name), given every seam between A and B when fill is set.
void addSeamEdgeGroup(Detail& out, std::string_view name, const meshbool::Result& r, bool fill,
                      const CookStop& stop = {});

}  // namespace zv::geo::boolean
