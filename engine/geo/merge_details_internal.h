#pragma once

// The steps of mergeDetails and the page-parallel copy kernel they share.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"

namespace zv::merge_detail {

// Where the elements of one appended source go in the target.
struct Append {
    const geo::Detail* source;
    int64_t offsets[4];
    int64_t totals[4];
    int64_t counts[4];
};

// The merge's sources, with the names of the detail attributes that the
// first source had before anything was appended (it may be the target).
struct Sources {
    const geo::Detail* const* list;
    int count;
    TrackedVector<TrackedString> firstDetailNames;
};

// Maps from a target element to the source element it copies, -1 for none.
enum class MapKind { VertexToPoint, PointToFirstVertex, Append };

struct IndexMap {
    MapKind kind;
    const geo::Detail* target = nullptr;
    const TrackedVector<int32_t>* firstVertex = nullptr;
    int64_t offset = 0;
};

// The name of an item id in the target's strings table; false when the
// table does not know it.
bool nameOf(const geo::Detail& target, int32_t nameId, TrackedString& name);

// The attribute's default tuple resized to n values, missing ones taking
// the last default (0 when there is none).
void paddedDefaults(const geo::Attribute& attribute, int64_t n, TrackedVector<double>& out);

// Adds to target's string references every id that source holds and target
// does not, one table reference each.
void mergeStringIds(geo::Attribute& target, const geo::Attribute& source);

// Writes target elements [begin, begin + length), clipped to total and to
// the target's size, from source through map: components below the smaller
// tuple size from the source, the rest (and unmapped elements) from
// defaults. Runs page-parallel over total elements.
void copyValues(geo::Attribute& target, const geo::Attribute& source, int64_t begin, int64_t length,
                int64_t total, const TrackedVector<double>& defaults, const IndexMap& map);

// Runs body(first, last) for the part of [begin, begin + length) in each
// block of pages that parallelForPages hands out for total elements.
template <class Body>
void forRange(int64_t begin, int64_t length, int64_t total, Body&& body) {
    const int64_t end = begin + length;
    geo::parallelForPages(total, [&](int64_t first, int64_t last) {
        const int64_t lo = std::max(begin, first);
        const int64_t hi = std::min(end, last);
        if (lo < hi) {
            body(lo, hi);
        }
    });
}

// Steps of one appended source, in the order mergeDetails runs them.
void promoteToVertices(geo::Detail& target, const geo::Detail& source);
void demoteToPoints(geo::Detail& target, const geo::Detail& source);
void uniteAttributes(geo::Detail& target, const geo::Detail& source);
void copyTopology(geo::Detail& target, const Append& append);
// Source index is the position of append.source in sources.
void copyAttributeValues(geo::Detail& target, const Append& append, const Sources& sources, int sourceIndex);
void uniteGroups(geo::Detail& target, const Append& append);
void uniteEdgeGroups(geo::Detail& target, const Append& append);

}  // namespace zv::merge_detail
