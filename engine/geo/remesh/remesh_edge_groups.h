#pragma once

// Edge groups of the remeshed output: the source's groups carried onto kept
// edges and onto the new triangle edges along them, and the group of the
// remesher's hard edges.

#include <string_view>

#include "core/detail.h"
#include "geo/remesh/remesh_layout.h"
#include "geo/remesh/remesh_scratch.h"

namespace zv::geo::remesh {

// Letters, digits and "_", not starting with a digit, not empty.
bool isValidGroupName(std::string_view name);

void carryEdgeGroups(Detail& output, const Detail& source, const Layout& layout, const Scratch& s);

// Replaces any output edge group of that name by the remesher's hard edges.
void writeHardEdgeGroup(Detail& output, std::string_view name, const Scratch& s);

}  // namespace zv::geo::remesh
