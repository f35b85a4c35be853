#pragma once

// Points and polygons built by hand: points appended by position and
// weight, polygons from point-number patterns or from the points of a group
// selection, appended after the existing primitives. The polygons' passes
// look at the current stop along the points they take.

#include <cstdint>
#include <optional>
#include <span>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/polygons/unused_points.h"

namespace zv::geo::generators {

struct AddedPoint {
    float position[3] = {0, 0, 0};
    float weight = 1;
};

struct PolygonPattern {
    TrackedString pattern;
    bool closed = false;
};

// How polygons are made from a group selection.
enum class AddGroupMode : int32_t {
    All = 0,
    GroupsOfN = 1,
    SkipEveryNth = 2,
    EachGroup = 3,
    ByAttribute = 4
};

struct PolygonsByGroup {
    TrackedString group;
    AddGroupMode mode = AddGroupMode::All;
    // Points per polygon or skip distance; 1 or more.
    int32_t n = 1;
    bool closed = false;
    TrackedString attribute;
};

// A pending polygon: `count` entries of polygonPoints from `start`.
struct PolygonRecord {
    int32_t start = 0;
    int32_t count = 0;
    bool closed = false;
};

// Buffers of one cook, reused by the next while they live.
struct AddScratch {
    TrackedVector<PolygonRecord> polygons;
    TrackedVector<int32_t> polygonPoints;
    // Selected points, or the matched point groups (each group separately).
    TrackedVector<int32_t> selection;
    // Per point (exclusions) or per point group (each group separately).
    TrackedVector<uint8_t> flags;
    TrackedVector<int32_t> valueRanks;
    std::optional<ElementGroup> selectionGroup;
    polygons::UnusedPointBuffers unused;
};

// Appends the points; a weight other than 1 (below 0.001 counting as 0.001)
// or an existing "Pw" writes every added weight into "Pw", created with 1
// for the points already there.
void addPoints(Detail& detail, std::span<const AddedPoint> points);

// One pending polygon per pattern that is not blank, until the first
// malformed token. False with "Too many points." or "Too many vertices."
// in error.
bool polygonsByPattern(const Detail& detail, std::span<const PolygonPattern> patterns, AddScratch& scratch,
                       TrackedString& error);

// The polygons of a group selection. False with "Too many points.", "Too
// many vertices." or the selection's message in error.
bool polygonsByGroup(const Detail& detail, const PolygonsByGroup& request, AddScratch& scratch,
                     PatternScratch& patterns, TrackedString& error);

// Appends the pending polygons as primitives after the existing ones.
void appendPolygons(Detail& detail, const AddScratch& scratch);

}  // namespace zv::geo::generators
