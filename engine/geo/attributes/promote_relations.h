#pragma once

// Which source elements belong to a target element when attributes move
// between points, vertices and primitives, and the piece entries that group
// target elements by a piece attribute.

#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/attributes/promote_scratch.h"

namespace zv::geo::attributes {

// The tables the promotion from `from` to `to` needs: each point's vertices
// when the target is point and the source is not; each vertex's primitive
// when the source is primitive and the target is not. Counts must be below
// 2^31.
void buildRelations(const Detail& d, AttributeOwner from, AttributeOwner to, PromoteScratch& scratch);

// Appends to out the source elements of target element e (neither owner the
// detail): e itself for the same owner, else in the order of the relation.
void gatherSources(const Detail& d, const PromoteScratch& relations, AttributeOwner from, AttributeOwner to,
                   int64_t e, TrackedVector<int32_t>& out);

// One (key, element) pair per target element, the key component 0 of the
// integer or string piece attribute, sorted by key, then element.
void buildPieceEntries(const Attribute& piece, int64_t count, PromoteScratch& scratch);

}  // namespace zv::geo::attributes
