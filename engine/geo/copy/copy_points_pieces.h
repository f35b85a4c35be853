#pragma once
// The pieces of a copy-to-points cook: which part of the source each target
// point receives, by a piece attribute shared by the target points and the
// source primitives or points (or naming source primitive numbers).
#include <string_view>

#include "core/detail.h"
#include "geo/copy/copy_points_scratch.h"

namespace zv::geo::copypoints {

// From the source selections (groupUsed: sourcePoints and sourcePrims hold
// it) and copyTargets: fills pieces (points, prims, useCount) and, with a
// piece attribute, copyPieces, dropping the targets that get nothing. An
// empty idAttrib means no piece attribute. True when the copies have pieces.
bool buildPieces(const Detail& source, const Detail& target, std::string_view idAttrib, bool groupUsed,
                 CopyScratch& s);

// The vertex lists of every used piece from its primitives.
void expandPieces(const Detail& source, CopyScratch& s);

}  // namespace zv::geo::copypoints
