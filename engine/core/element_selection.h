#pragma once

// Element selection by group pattern: white-space separated tokens, taken
// left to right, each "*" (everything), a number token (N, N-M, N-M:s,
// N-M:a,b) or a glob over the names of the owner's groups. A leading "^"
// takes the token's elements away, a leading "!" adds its complement.

#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Replaces out's members (and, when out is ordered, its order: the order in
// which the pattern names them) with the selection of pattern among the
// owner's elements of detail; out is resized to their count. A blank pattern
// selects everything. Number tokens of the vertex owner name primitives and
// select their vertices. Internal groups are never matched.
// Returns false at the first token that fails ("@..." or a malformed number
// token), writing "Unsupported group pattern: " and the token without its
// "-" or "^" operator to error when given; out then holds what the earlier tokens chose.
// scratch may be null.
bool parseElementPattern(const Detail& detail, AttributeOwner owner, std::string_view pattern,
                         ElementGroup& out, TrackedString* error, PatternScratch* scratch);

}  // namespace zv::geo
