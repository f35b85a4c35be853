#pragma once
// The pieces of a copy-to-points cook: which part of the source each target
// point receives, by a piece attribute shared by the target points and the
// source primitives or points (or naming source primitive numbers).
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/copy/copy_points_scratch.h"

namespace zv::geo::copy {

// Whether the target points choose pieces of the source by the attribute
// idAttrib (empty: no piece attribute).
bool usesPieces(const Detail& source, const Detail& target, std::string_view idAttrib);

// Without pieces: the one piece, the whole source selection (groupUsed:
// sourcePoints and sourcePrims hold it), for that many copies.
void buildOnePiece(const Detail& source, bool groupUsed, int64_t copies, CopyScratch& s);

// With pieces (usesPieces): from the source selections and copyTargets,
// fills pieces (points, prims, useCount) and copyPieces, dropping the
// targets that get nothing. The loops and sorts look at the stop.
void buildPieces(const Detail& source, const Detail& target, std::string_view idAttrib, bool groupUsed,
                 CopyScratch& s, const CookStop& stop = {});

// The vertex lists of every used piece from its primitives; the primitives
// look at the stop.
void expandPieces(const Detail& source, CopyScratch& s, const CookStop& stop = {});

}  // namespace zv::geo::copy
