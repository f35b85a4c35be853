#pragma once

// Merging the values of points that end up together: numeric merges per
// component and string merges, by method code.

#include <cstdint>

#include "core/attribute.h"
#include "core/memory_tracker.h"

namespace zv::geo::cleanup {

enum MergeMethod : int32_t {
    kMergeMax = 0,
    kMergeMin = 1,
    kMergeMean = 2,
    kMergeMode = 3,
    kMergeMedian = 4,
    kMergeSum = 5,
    kMergeSumSquare = 6,
    kMergeRms = 7,
    kMergeFirst = 8,
    kMergeLast = 9,
    kMergeConcat = 10,
    kMergeWeightedMean = 11,
    kMergeWeightedSum = 12,
    kMergeMinWeight = 13,
    kMergeMaxWeight = 14,
    kMergeConcatOrdered = 15,
};

// One merged tuple: per component either the point whose stored value is
// the result (pick >= 0) or the computed value (pick -1).
struct MergedTuple {
    TrackedVector<double> values;
    TrackedVector<int32_t> picks;
};

// Position in members of the member with the least (greatest) weight; ties
// go to the earlier member; 0 without weights or with fewer than two members.
int32_t findWeightExtreme(const int32_t* members, int32_t count, const Attribute* weight, bool greatest);

// Merges every component of source over members (count >= 1). work holds
// one component's values while it is reduced.
void mergeNumericValues(const Attribute& source, const int32_t* members, int32_t count, int32_t method,
                        const Attribute* weight, TrackedVector<double>& work, MergedTuple& result);

// Writes components [0, components) of a merged tuple into element of
// destination; picked values are copied as stored when both attributes
// hold 64-bit integers.
void writeMerged(Attribute& destination, int64_t element, const Attribute& source, const MergedTuple& merged,
                 int64_t components);

struct StringMergeWork {
    TrackedVector<TrackedString>& texts;
    TrackedVector<int32_t>& positions;
    TrackedString& text;
};

// Writes the merged strings of members into element of destination, per
// component below both tuple sizes; arithmetic methods leave it as it is.
void mergeStringValues(const Attribute& source, Attribute& destination, int32_t method,
                       const Attribute* weight, StringMergeWork work, int64_t element, const int32_t* members,
                       int32_t count);

}  // namespace zv::geo::cleanup
