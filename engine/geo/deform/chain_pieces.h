#pragma once

// The pieces of a chain: extraction of a primitive group with its points,
// working attributes, the piece frame that turns the forward direction onto
// +Z, and the piece classes written as "__class" and "__class_raw".

#include <cstdint>
#include <string>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/math/vec3.h"
#include "geo/deform/chain_pattern.h"

namespace zv::geo::deform {

// The group patterns of the working groups.
struct ChainGroupPatterns {
    TrackedString rigid;
    TrackedString pieces;
    TrackedString bounds;
    TrackedString fuse;
    TrackedString fuseStart;
    TrackedString fuseEnd;
};

// The live group of that owner and name (added when missing) holding what
// the pattern selects; false leaves the parser's text in error.
bool selectIntoGroup(Detail& d, AttributeOwner owner, std::string_view pattern, std::string_view name,
                     PatternScratch* scratch, TrackedString& error);

// "__rigid_group" (filled with rigidity), "__tmp_group" and "__bounds_group";
// by fuse method, "__fuse_group" from its pattern (0), or from the start
// and end groups with "__fuse_match_attrib" 1 on the end points (1).
bool addWorkingGroups(Detail& copy, const ChainGroupPatterns& patterns, int32_t fuseMethod, bool rigidity,
                      PatternScratch* scratch, TrackedString& error);

// The rows side, up and forward: a point p becomes (S·p, B·p, F·p).
struct PieceFrame {
    math::Vec3<float> side{1, 0, 0};
    math::Vec3<float> up{0, 1, 0};
    math::Vec3<float> forward{0, 0, 1};
};

// The members of `group` with the points they use, and every point that no
// primitive of `source` uses, in source order. The loops over the elements
// look at the stop (kCookInterrupted) here and in the functions below.
void extractPrimitiveGroup(Detail& out, const Detail& source, const ElementGroup& group,
                           const CookStop& stop = {});

// The live int (float of `tupleSize`) attribute of the name, else a new one
// replacing any namesake.
Attribute* findOrCreateIntAttribute(Detail& d, AttributeOwner owner, std::string_view name);
Attribute* findOrCreateFloatAttribute(Detail& d, AttributeOwner owner, std::string_view name,
                                      int64_t tupleSize, int32_t typeInfo);

// The axis of an axis menu value: 0 x, 1 y, 2 z, 3 the normalised custom
// vector; other values the fallback axis (1 y, else z).
math::Vec3<float> axisOfMenu(int64_t value, const math::Vec3<float>& custom, int32_t fallback);

PieceFrame pieceFrame(const math::Vec3<float>& forward, const math::Vec3<float>& up);

// Turns the points used by primitives of "__tmp_group" (every primitive
// without it) into the frame, with the attributes that `attribs` matches.
// With recomputeNormals the point normals that attribs matches are
// recomputed around the turned points.
void applyPieceFrame(Detail& pieces, const PieceFrame& frame, const std::string& attribs,
                     bool keepNormalLength, bool recomputeNormals, const CookStop& stop = {});

// "__rigid_piece", the texts of the rigid piece attribute `name`: on the
// points when they have it, else on the primitives from the primitive
// attribute ("0" without one). Answers the owner written.
AttributeOwner writeRigidPieceNames(Detail& pieces, std::string_view name, const CookStop& stop = {});

// "__class" on the primitives from their connectivity; such a class is
// named by its number.
void classesByConnectivity(Detail& pieces, const CookStop& stop = {});

// "__class" and "__class_raw" on the elements of `owner` (point or
// primitive) from the texts of `attribute` (null: every element "0"); the
// map gets the class of every text. Point classes still need promoting.
void classesByAttribute(Detail& pieces, AttributeOwner owner, const Attribute* attribute, ChainClassMap& map,
                        const CookStop& stop = {});

}  // namespace zv::geo::deform
