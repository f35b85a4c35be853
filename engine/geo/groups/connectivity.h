#pragma once

// Labelling connected pieces: points joined along primitives, primitives
// joined through shared points, through shared edges except seams, or
// through coinciding UV values; the pieces numbered and written into an
// integer or string attribute.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/group_type_selection.h"
#include "core/memory_tracker.h"
#include "geo/groups/connectivity_scratch.h"

namespace zv::geo::groups {

// The outcome of evaluating a group text that may name nothing.
enum class GroupText : int32_t { Ok = 0, NotAGroup = 1, Failed = 2 };

// Which elements a primitive or point include group takes in: group and
// all (set when every element is included). NotAGroup when the text selects
// nothing, contains a letter or "_" and names no group (all is then set);
// Failed with the message in error when the pattern fails.
GroupText evaluateInclude(const Detail& d, std::string_view text, GroupTypeParm type, AttributeOwner owner,
                          ElementGroup& group, bool& all, PatternScratch* scratch, TrackedString& error);

// The attribute name made valid: empty gives "_", a leading digit gets "_"
// in front, other bytes than letters and digits become "_".
TrackedString validAttributeName(std::string_view text);

// Inclusion of element i by its include group.
inline bool included(const ElementGroup& group, bool all, int64_t i) {
    return all || group.contains(i);
}

// The labelling and writing below look at the stop along their loops.

// Labels every point of the point include group by its piece; the others -1.
void labelPointPieces(const Detail& d, ConnectivityScratch& s, bool allPoints, bool allPrims,
                      const CookStop& stop = {});
// Labels the included primitives by the pieces of their points.
void labelPrimitivePieces(const Detail& d, ConnectivityScratch& s, bool allPrims, const CookStop& stop = {});

// Fills s.seamEdges from a non-blank seam text. NotAGroup when it names
// nothing usable; Failed with the message in error.
GroupText resolveSeams(const Detail& d, std::string_view text, ConnectivityScratch& s,
                       PatternScratch* scratch, TrackedString& error, const CookStop& stop = {});
// Closed primitives joined through shared edges that are no seams, open
// primitives through shared points.
void labelSeamPieces(const Detail& d, ConnectivityScratch& s, bool allPrims, const CookStop& stop = {});
// Primitives joined through vertices whose UV values lie within 1.5e-05.
void labelUvPieces(const Detail& d, const Attribute& uv, ConnectivityScratch& s, bool allPrims,
                   const CookStop& stop = {});

// Writes s.labels into the owner's attribute of that name: integer (an
// existing integer attribute reused) or prefix plus number as strings.
void writeLabels(Detail& d, AttributeOwner owner, std::string_view name, bool asString,
                 std::string_view prefix, ConnectivityScratch& s, const CookStop& stop = {});

}  // namespace zv::geo::groups
