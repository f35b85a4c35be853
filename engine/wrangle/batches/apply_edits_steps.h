// The steps of applying batch results and what they share: the final
// numbers of added elements (the provisional number k past a start count is
// the lane's k-th addition of that kind, placed after every addition of
// earlier batches and lanes) and the string rule of attribute writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/attribute.h"
#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "wrangle/batches/apply_edits.h"
#include "wrangle/runtime/geo_edits.h"

namespace zv::wrangle {

// Additions of the lanes before each lane (earlier batches, then lower lanes).
struct LaneBases {
    TrackedVector<int64_t> point;
    TrackedVector<int64_t> prim;
    TrackedVector<int64_t> vertex;
};

// One batch's log with the numbering of its lanes.
struct BatchLog {
    const GeoEdits* edits = nullptr;
    LaneBases bases;

    int32_t lanes() const { return static_cast<int32_t>(bases.point.size()); }
    bool validLane(int32_t lane) const { return lane >= 0 && lane < lanes(); }
};

struct Numbering {
    StartCounts start;
    // Elements added over all batches.
    int64_t points = 0;
    int64_t prims = 0;
    int64_t vertices = 0;
    TrackedVector<BatchLog> logs;
    // Per added vertex (running number), its final number; -1 when not created.
    TrackedVector<int64_t> vertexMap;

    // The element a number of a lane names: an existing number as it is, an
    // addition of the lane by its final number, -1 for a number at or past
    // the start count that the lane never returned.
    int64_t point(const BatchLog& log, int32_t lane, int64_t p) const {
        return map(log, lane, p, start.points, 0, log.bases.point);
    }
    int64_t prim(const BatchLog& log, int32_t lane, int64_t q) const {
        return map(log, lane, q, start.primitives, 1, log.bases.prim);
    }
    // The running number of a vertex that the lane added, -1 for any other number.
    int64_t addedVertex(const BatchLog& log, int32_t lane, int64_t v) const {
        if (v < start.vertices || !log.validLane(lane) || v - start.vertices >= log.edits->added(2, lane)) {
            return -1;
        }
        return log.bases.vertex[lane] + (v - start.vertices);
    }

private:
    static int64_t map(const BatchLog& log, int32_t lane, int64_t n, int64_t first, int kind,
                       const TrackedVector<int64_t>& bases) {
        if (n < first) {
            return n;
        }
        if (!log.validLane(lane) || n - first >= log.edits->added(kind, lane)) {
            return -1;
        }
        return first + bases[lane] + (n - first);
    }
};

// Sets a component of a string attribute to the text; a text that the
// attribute already uses takes no new table reference.
inline void setText(geo::Attribute& attribute, int64_t element, int64_t component, std::string_view text) {
    const int32_t id = attribute.addString(text);
    std::get<0>(attribute.values).set(element, component, id);
}

// Records applied between two looks at the stop: a record costs up to a
// hundred nanoseconds (a lookup by name, a copy of a point).
inline StopCounter recordLooks(const CookStop& stop) {
    return StopCounter(stop, kRecordsPerLook);
}

// body(from, to) over the records [0, count) in stretches of kStopStretch,
// each stretch counted on looks after it.
template <class Body>
void recordStretches(size_t count, StopCounter& looks, Body&& body) {
    for (size_t from = 0; from < count; from += kStopStretch) {
        const size_t to = std::min(count, from + static_cast<size_t>(kStopStretch));
        body(from, to);
        looks.add(static_cast<int64_t>(to - from));
    }
}

// Indices of records ordered by lane, record order within a lane (a stable
// counting sort); records of lanes outside the batch are left out.
template <class Record>
void orderByLane(const TrackedVector<Record>& records, int32_t lanes, TrackedVector<int32_t>& order,
                 StopCounter& looks) {
    TrackedVector<int32_t> starts(static_cast<size_t>(lanes) + 1, 0);
    recordStretches(records.size(), looks, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const int32_t lane = records[i].lane;
            if (lane >= 0 && lane < lanes) {
                ++starts[lane + 1];
            }
        }
    });
    for (int32_t k = 0; k < lanes; ++k) {
        starts[k + 1] += starts[k];
    }
    order.assign(static_cast<size_t>(starts[lanes]), 0);
    recordStretches(records.size(), looks, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const int32_t lane = records[i].lane;
            if (lane >= 0 && lane < lanes) {
                order[starts[lane]++] = static_cast<int32_t>(i);
            }
        }
    });
}

// The attribute and group writes of every log, in lane order.
void applyWrites(geo::Detail& output, const Numbering& numbering, const CookStop& stop);

// Rebuilds the output without the removed points and primitives; nothing
// when no log removes anything.
void applyRemovals(geo::Detail& output, const Numbering& numbering, const CookStop& stop);

}  // namespace zv::wrangle
