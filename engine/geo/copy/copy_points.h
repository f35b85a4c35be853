#pragma once
// Copies of a selection of a source onto selected target points: each copy
// moved, oriented and scaled by its point's transform attributes (or the
// target's normals), pieces of the source chosen per point by a piece
// attribute, target attributes and groups carried over by rules.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/copy/copy_points_scratch.h"

namespace zv::geo::copy {

struct CopyToPointsParms {
    TrackedString sourceGroup;
    // 0 guess, 2 points, anything else primitives.
    int32_t sourceGroupType = 0;
    TrackedString targetGroup;
    // Empty: no piece attribute.
    TrackedString idAttrib;
    bool transform = true;
    bool useImplicitNormals = true;
    // Looked at along the pieces and their vertex lists.
    CookStop stop;
};

// Writes the copies into out (s.rules holds the target rules). Returns null,
// or the failure with out unchanged: "Too many elements." or error, which
// then holds the message of a failed pattern.
const char* copyToPoints(Detail& out, const Detail& source, const Detail& target, const CopyToPointsParms& p,
                         CopyScratch& s, TrackedString& error, PatternScratch* patterns);

}  // namespace zv::geo::copy
