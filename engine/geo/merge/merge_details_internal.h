#pragma once

// The steps of mergeDetails and the page-parallel copy kernel they share.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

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

using NameSet = std::set<TrackedString, std::less<>, TrackingAllocator<TrackedString>>;

// The merge's sources, with the names of the detail attributes of the
// sources appended so far: the first source's as it was before anything was
// appended (it may be the target), then each appended source's own.
struct Sources {
    const geo::Detail* const* list;
    int count;
    NameSet earlierDetailNames;
};

// Adds the names of the detail attributes of `source` to `names`.
void addDetailNames(const geo::Detail& source, NameSet& names);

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

// Runs body(lo, hi) over [begin, begin + length) clipped to total, split at
// page boundaries: only the pages the range touches, one range of a single
// page run inline, so that appending a small source costs no scan of the
// target and no task.
template <class Body>
void forRange(int64_t begin, int64_t length, int64_t total, Body&& body) {
    const int64_t lo = std::max<int64_t>(begin, 0);
    const int64_t hi = std::min(begin + length, total);
    if (lo >= hi) {
        return;
    }
    const int64_t firstPage = lo >> geo::kPageShift;
    const int64_t endPage = ((hi - 1) >> geo::kPageShift) + 1;
    const auto run = [&](int64_t pageBegin, int64_t pageEnd) {
        body(std::max(lo, pageBegin << geo::kPageShift), std::min(hi, pageEnd << geo::kPageShift));
    };
    if (endPage - firstPage == 1) {
        run(firstPage, endPage);
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(firstPage, endPage, 1),
        [&](const tbb::blocked_range<int64_t>& r) { run(r.begin(), r.end()); }, tbb::auto_partitioner());
}

// Steps of one appended source, in the order mergeDetails runs them.
void promoteToVertices(geo::Detail& target, const geo::Detail& source);
void demoteToPoints(geo::Detail& target, const geo::Detail& source);
void uniteAttributes(geo::Detail& target, const geo::Detail& source);
void copyTopology(geo::Detail& target, const Append& append);
void copyAttributeValues(geo::Detail& target, const Append& append, const Sources& sources);
void uniteGroups(geo::Detail& target, const Append& append);
void uniteEdgeGroups(geo::Detail& target, const Append& append);

}  // namespace zv::merge_detail
