#pragma once

// What a bevel cuts out: the edges of an edge pattern, the edges of selected
// polygons or selected points, less the flat, shared and inline exclusions;
// and the edges that always slide.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

enum class BevelClass : int32_t { Prims = 0, Points = 1, Edges = 2 };

// Values of the "sliding" menu.
enum class Sliding : int32_t { Auto = 0, Always = 1, Never = 2 };

struct SelectionParms {
    BevelClass groupClass = BevelClass::Edges;
    std::string_view group;
    float flatAngle = 0;  // degrees; negative: only parallel normals are flat
    bool ignoreSharedEdges = false;
    bool ignoreFlatEdges = false;
    bool ignoreFlatPoints = false;
    bool ignoreInlinePoints = false;
    std::string_view slideEdges;
    Sliding sliding = Sliding::Auto;
};

// The class a bevel works on for the "grouptype" menu (0 prims, 1 points,
// 2 edges, 3 guess): a guess is edges for a blank pattern or one naming
// edges, points when it names points and primitives otherwise.
BevelClass resolveGroupClass(const Detail& in, int32_t groupType, std::string_view pattern);

// The cosine under which two polygon normals count as one plane.
double flatCosine(float flatAngle);

// Fills the selection lists of s from the mesh of buildBevelMesh. Only edges
// with a twin are ever selected, on both of their half-edges. Returns false
// with the pattern service's text in error when "group" or "slideedges" is
// rejected.
bool selectBevelElements(const Detail& in, const SelectionParms& parms, BevelScratch& s,
                         PatternScratch* patterns, TrackedString* error);

}  // namespace zv::geo::bevel
