#pragma once

// The optional groups that name what a bevel made.

#include <cstdint>
#include <string>

#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// The name of each wanted output group; an empty name is not made.
struct OutputGroupNames {
    std::string pointFilletPolygons;
    std::string edgeFilletPolygons;
    std::string pointFilletEdges;
    std::string offsetEdges;
    std::string offsetPoints;
    std::string mergedPoints;
};

// Replaces the primitive group name of out by the output polygons of the
// kind; nothing for an empty name.
void addPolygonKindGroup(Detail& out, const BevelScratch& s, const std::string& name, uint8_t kind);

// Makes the wanted groups in the order of the fields, each replacing a
// same-named group of its owner; no edge fillet group for a point bevel.
void addOutputGroups(Detail& out, const BevelScratch& s, const OutputGroupNames& names, bool pointBevel);

}  // namespace zv::geo::bevel
