#pragma once

// Reusable working groups of group pattern evaluation, so that repeated
// evaluations keep their storage instead of allocating it again. Every
// evaluation empties the groups it uses first; none of them has a name.

#include "core/attribute.h"
#include "core/edge_group.h"
#include "core/element_group.h"

namespace zv::geo {

struct PatternScratch {
    PatternScratch()
        : tokenGroup(nullptr, {}, AttributeOwner::Point, 0, false, false),
          classGroup(nullptr, {}, AttributeOwner::Point, 0, false, false),
          edgeSelection(nullptr, {}, false),
          edgeTokenGroup(nullptr, {}, false),
          allEdges(nullptr, {}, false) {}

    // The selection of the current token of an element pattern.
    ElementGroup tokenGroup;
    // A pattern's selection in its own class, before conversion.
    ElementGroup classGroup;
    // The edges an edge pattern selects, before conversion.
    EdgeGroup edgeSelection;
    // The edges of the current token of an edge pattern.
    EdgeGroup edgeTokenGroup;
    // Every edge of the geometry, to complement an edge token.
    EdgeGroup allEdges;
};

}  // namespace zv::geo
