#pragma once

// The reusable buffers and the per-attribute context of attribute promotion:
// relation tables between the element classes, piece entries, the values of
// one reduction and the ranks of string values.

#include <cstdint>
#include <utility>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

enum PromoteMethod : int32_t {
    kPromoteMax = 0,
    kPromoteMin = 1,
    kPromoteMean = 2,
    kPromoteMode = 3,
    kPromoteMedian = 4,
    kPromoteSum = 5,
    kPromoteSumSquare = 6,
    kPromoteRms = 7,
    kPromoteFirst = 8,
    kPromoteLast = 9,
    kPromoteArray = 10,
};

struct PromoteScratch {
    // Relations, filled once per cook.
    TrackedVector<int32_t> pointVertexStart;  // one per point plus one
    TrackedVector<int32_t> pointVertices;     // vertices grouped by point, ascending
    TrackedVector<int32_t> vertexPrimitive;   // -1: no primitive
    // Source elements of one target element or piece.
    TrackedVector<int32_t> elements;
    TrackedVector<int32_t> related;
    TrackedVector<int32_t> pieceSeen;
    TrackedVector<std::pair<int64_t, int32_t>> pieceEntries;
    // One reduction.
    TrackedVector<double> values;
    TrackedVector<double> sortedValues;
    TrackedVector<int64_t> intValues;
    TrackedVector<int64_t> sortedIntValues;
    TrackedVector<double> results;
    TrackedVector<int64_t> intResults;  // string methods: a rank, -1 for texts
    TrackedVector<TrackedString> texts;
    // String ranks.
    IndexHashMap rankOfId;
    TrackedVector<int32_t> idsByRank;
    TrackedVector<std::pair<TrackedString, int32_t>> textRecords;
    TrackedString textBuffer;
};

struct PromoteContext {
    const Detail* detail = nullptr;
    const Attribute* source = nullptr;
    Attribute* target = nullptr;  // free-standing, the source's storage and tuple size
    int32_t method = kPromoteMean;
    bool reverse = false;
    PromoteScratch* scratch = nullptr;
    // The relation tables; the scratch itself unless a task has its own.
    const PromoteScratch* relations = nullptr;
    // Looked at along the sorts of the values and the loops on one thread.
    CookStop stop;
};

}  // namespace zv::geo::attributes
