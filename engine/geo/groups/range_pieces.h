#pragma once

// Splitting the candidates of a range instance into connected pieces:
// points along primitive edges, primitives across shared edges (open ones
// also across shared points), vertices along their primitive and through
// shared points; an attribute separates differing values, a collision group
// of edges, points or primitives cuts connections and can drop candidates.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/groups/range_scratch.h"

namespace zv::geo::groups {

struct PieceSettings {
    AttributeOwner owner = AttributeOwner::Point;
    bool useAttrib = false;
    TrackedString attrib;
    double tolerance = 0;
    bool useCollision = false;
    // 0 edges, 1 points, 2 primitives, 3 vertices.
    int32_t collisionType = 0;
    TrackedString collisionGroup;
    bool keepOnBoundary = true;
};

// Whether elements a and b carry the same value: string ids equal, numbers
// within tol, component by component.
bool attribValuesEqual(const Attribute& a, int64_t first, int64_t second, double tol);

// Whether a listed group of owner (ordered ones only when asked) has a name
// that token matches as a wildcard pattern.
bool anyGroupMatches(const Detail& d, AttributeOwner owner, std::string_view token, bool onlyOrdered);

// Rewrites s.selection without dropped candidates and fills s.pieceOffsets
// and s.pieceElements. False with the reason in error for an unsupported
// collision group or a failed pattern. The topology, the exclusion and the
// flood look at the stop.
bool buildPieces(const Detail& d, const PieceSettings& p, GroupRangeScratch& s, PatternScratch* scratch,
                 TrackedString& error, const CookStop& stop = {});

}  // namespace zv::geo::groups
