#pragma once

// Selection by an operator's "group" pattern and "grouptype" menu: decides
// which class of elements the pattern names, evaluates it there and converts
// the result to the class the operator works on through the primitives'
// vertices.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Values of the "grouptype" menu; any other value counts as Guess.
enum class GroupTypeParm : int32_t { Guess = 0, Vertices = 1, Edges = 2, Points = 3, Prims = 4 };

struct GroupTypeMenuItem {
    std::string_view token;
    std::string_view label;
};

// The menu items, indexed by GroupTypeParm value.
inline constexpr std::array<GroupTypeMenuItem, 5> kGroupTypeMenu{{
    {"guess", "Guess from Group"},
    {"vertices", "Vertices"},
    {"edges", "Edges"},
    {"points", "Points"},
    {"prims", "Primitives"},
}};

// The class the pattern names, from its first token that gives a hint: a
// point path names edges; a name is looked up among the visible groups of
// owner, primitives, points and vertices in that order, then among the edge
// groups. Numbers, "*" and "@..." give no hint. isEdge is set when the hint
// is edges; found, when given, receives whether any token gave a hint.
// Without a hint (or for edges) the result is Primitive.
AttributeOwner guessGroupClass(const Detail& detail, std::string_view pattern, AttributeOwner owner,
                               bool& isEdge, bool* found);

// Selects the owner's elements (point, vertex or primitive) that pattern
// names in the class type gives. A blank pattern sets all and returns true
// without touching out: every element is selected. Otherwise all is cleared
// and out, resized to the owner's count, receives the selection; an ordered
// out in the order of the primitive walk (edge list order for edges to
// points). Returns false, with the message in error when given, only when
// an element pattern fails; after a conversion out is then empty. scratch may
// be null.
bool selectElements(const Detail& detail, std::string_view pattern, GroupTypeParm type, AttributeOwner owner,
                    ElementGroup& out, bool& all, TrackedString* error, PatternScratch* scratch);

}  // namespace zv::geo
