#pragma once

// Edge selection by group pattern: white-space separated tokens, taken left
// to right, each "*" (every edge), a point path such as p3-7-8 (the edges
// between its consecutive points that the geometry has) or a glob over edge
// group names. A leading "^" takes the token's edges away, a leading "!"
// adds every other edge of the geometry. No token fails.

#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Replaces out's edges with the selection of pattern; a blank pattern
// selects every edge. Internal edge groups are never matched. error is
// never written; scratch may be null. Always true.
bool parseEdgePattern(const Detail& detail, std::string_view pattern, EdgeGroup& out, TrackedString* error,
                      PatternScratch* scratch);

// Adds every edge of the detail (consecutive vertices of each primitive, and
// last to first of a closed one with 3 or more vertices) to group, each at
// its first occurrence; existing edges stay. Throws CookError
// kCookInterrupted once a stop is requested.
void addAllEdges(const Detail& detail, EdgeGroup& group, const CookStop& stop = {});

// fn(v, w) for every edge of primitive p, in order: from vertex v to the
// next vertex w of the primitive, and from the last vertex to the first when
// it is closed and has 3 or more vertices. The walk stops when fn returns
// false.
template <class Fn>
void forEachPrimitiveEdge(const Detail& detail, int64_t p, Fn&& fn) {
    const PrimitiveInfo info = detail.primitiveInfo(p);
    const int64_t c = info.vertexCount;
    const int64_t edges = info.closed && c >= 3 ? c : c - 1;
    for (int64_t j = 0; j < edges; ++j) {
        if (!fn(info.start + j, info.start + (j + 1) % c)) {
            return;
        }
    }
}

}  // namespace zv::geo
