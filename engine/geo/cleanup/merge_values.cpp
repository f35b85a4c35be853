/*
 * Reduces the values of several points to one, component by component, with the method chosen by
 * code. Numbers take two steps: mergeNumericValues records for each component either a picked
 * point or a computed value, and writeMerged stores that in the destination. Strings are picked
 * and written in one step, since no arithmetic applies to them. Internally a pick is a position in
 * members; it becomes a point number only when it is looked up there, and MergedTuple holds point
 * numbers.
 */
#include "geo/cleanup/merge_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <variant>

#include "core/strings_table.h"

namespace zv::geo::cleanup {

namespace {

double weightOf(const Attribute* weight, int32_t point) {
    return weight ? weight->getAsDouble(point, 0) : 1.0;
}

bool isInteger(const Attribute& a) {
    return a.storage == Storage::Int || a.storage == Storage::Int64;
}

// Halves away from zero.
double roundHalfAway(double v) {
    // The constant is the largest double below 0.5. Adding 0.5 itself to 0.49999999999999994 would
    // round up to 1, whereas this sum stays below 1 and truncates to 0. Real halves still reach
    // the next integer in the addition: 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(v + std::copysign(0.49999999999999994, v));
}

// NaN after every number; NaNs equal to each other in order only.
bool valueLess(double a, double b) {
    // A plain a < b is not a valid sort order once NaN occurs, and std::stable_sort requires one.
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

// Position (into members) of the value at the middle or of the longest run
// of equal values; positions sorted by value, stably.
int32_t pickOrdered(const TrackedVector<double>& values, TrackedVector<int32_t>& order, bool mode) {
    const auto n = static_cast<int32_t>(values.size());
    order.resize(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return valueLess(values[static_cast<size_t>(a)], values[static_cast<size_t>(b)]);
    });
    if (!mode) {
        // For an even count this is the upper of the two middle values, not their average: 4, 1,
        // 3, 2 sorts to 1, 2, 3, 4 and index 2 picks the 3. The result is thus a stored value. The
        // list must not be empty.
        return order[static_cast<size_t>(n / 2)];
    }
    int32_t best = order[0];
    int32_t bestRun = 0;
    for (int32_t i = 0; i < n;) {
        int32_t j = i + 1;
        const double v = values[static_cast<size_t>(order[static_cast<size_t>(i)])];
        // NaN never equals itself, so each NaN forms a run of one.
        while (j < n && values[static_cast<size_t>(order[static_cast<size_t>(j)])] == v) {
            ++j;
        }
        // The strict comparison lets the smaller value win between runs of equal length, and the
        // stable sort makes the pick its earliest member. For 5, 2, 5, 2 the order is 1, 3, 0, 2
        // and position 1 is returned.
        if (j - i > bestRun) {
            bestRun = j - i;
            best = order[static_cast<size_t>(i)];
        }
        i = j;
    }
    return best;
}

// Reduces one component; the result is a member position when the method
// picks a member, else the value.
struct Reduced {
    int32_t pick = -1;
    double value = 0.0;
};

// v holds one component's values in member order; members serves only to look up weights, and
// order is work space for mode and median. The list must hold at least one value.
Reduced reduce(const TrackedVector<double>& v, const int32_t* members, int32_t method,
               const Attribute* weight, double totalWeight, TrackedVector<int32_t>& order) {
    const auto n = static_cast<int32_t>(v.size());
    Reduced r;
    switch (method) {
        case kMergeMax:
        case kMergeMin: {
            r.pick = 0;
            for (int32_t i = 1; i < n; ++i) {
                const double best = v[static_cast<size_t>(r.pick)];
                const double x = v[static_cast<size_t>(i)];
                // Strict comparisons keep the earliest of equal values. They are false for NaN, so
                // a later NaN is passed over, but one in the first position stays the pick.
                if (method == kMergeMax ? x > best : x < best) {
                    r.pick = i;
                }
            }
            return r;
        }
        case kMergeMode:
        case kMergeMedian:
            r.pick = pickOrdered(v, order, method == kMergeMode);
            return r;
        case kMergeMean:
        case kMergeSum:
        case kMergeSumSquare:
        case kMergeRms:
        case kMergeWeightedMean:
        case kMergeWeightedSum: {
            double sum = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                const double x = v[static_cast<size_t>(i)];
                if (method == kMergeSumSquare || method == kMergeRms) {
                    sum += x * x;
                } else if (method == kMergeWeightedMean || method == kMergeWeightedSum) {
                    sum += weightOf(weight, members[i]) * x;
                } else {
                    sum += x;
                }
            }
            if (method == kMergeMean) {
                sum /= n;
            } else if (method == kMergeRms) {
                // For 3 and 4 the sum of squares is 25, and the result is the root of 12.5, about
                // 3.54.
                sum = std::sqrt(sum / n);
            } else if (method == kMergeWeightedMean) {
                // Weights can cancel out, as 1 and -1 do; the result is then 0 instead of a
                // division by zero.
                sum = totalWeight == 0.0 ? 0.0 : sum / totalWeight;
            }
            r.value = sum;
            return r;
        }
        // Codes without a numeric reduction, such as the two concat methods, take the first
        // member.
        default:
            r.pick = 0;
            return r;
    }
}

}  // namespace

int32_t findWeightExtreme(const int32_t* members, int32_t count, const Attribute* weight, bool greatest) {
    if (!weight || count < 2) {
        return 0;
    }
    int32_t best = 0;
    double bestWeight = weight->getAsDouble(members[0], 0);
    for (int32_t i = 1; i < count; ++i) {
        const double w = weight->getAsDouble(members[i], 0);
        // A NaN weight loses every comparison, so it can win only from the first position.
        if (greatest ? w > bestWeight : w < bestWeight) {
            best = i;
            bestWeight = w;
        }
    }
    return best;
}

void mergeNumericValues(const Attribute& source, const int32_t* members, int32_t count, int32_t method,
                        const Attribute* weight, TrackedVector<double>& work, MergedTuple& result) {
    const auto size = static_cast<size_t>(source.tupleSize);
    result.values.assign(size, 0.0);
    result.picks.assign(size, -1);
    // These methods choose one member for the whole tuple, so its components stay together. The
    // others work per component and can mix members: the maximum of (1,5) and (3,2) is (3,5).
    int32_t fixedPick = -1;
    if (method == kMergeFirst) {
        fixedPick = 0;
    } else if (method == kMergeLast) {
        fixedPick = count - 1;
    } else if (method == kMergeMinWeight || method == kMergeMaxWeight) {
        fixedPick = findWeightExtreme(members, count, weight, method == kMergeMaxWeight);
    }
    if (fixedPick >= 0) {
        std::fill(result.picks.begin(), result.picks.end(), members[fixedPick]);
        return;
    }
    // Without a weight attribute each member counts as 1, which makes the weighted mean equal to
    // the plain mean.
    double totalWeight = count;
    if (weight) {
        totalWeight = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            totalWeight += weight->getAsDouble(members[i], 0);
        }
    }
    TrackedVector<int32_t> order;
    for (size_t k = 0; k < size; ++k) {
        work.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            work[static_cast<size_t>(i)] = source.getAsDouble(members[i], static_cast<int64_t>(k));
        }
        const Reduced r = reduce(work, members, method, weight, totalWeight, order);
        if (r.pick >= 0) {
            result.picks[k] = members[r.pick];
        } else {
            // Only computed values need rounding, as picks are stored values already: the mean of
            // integers 1 and 2 is 1.5 and becomes 2.
            result.values[k] = isInteger(source) ? roundHalfAway(r.value) : r.value;
        }
    }
}

void writeMerged(Attribute& destination, int64_t element, const Attribute& source, const MergedTuple& merged,
                 int64_t components) {
    // A double represents all integers only up to 2^53, so 2^53 + 1 would come back changed; picks
    // between 64-bit attributes therefore skip the conversion.
    const bool raw64 = destination.storage == Storage::Int64 && source.storage == Storage::Int64;
    for (int64_t k = 0; k < components; ++k) {
        // A pick is read from source now, not when it was chosen, so source must still hold the
        // values that were merged. components must not exceed either tuple size or the size of
        // merged.
        const int32_t pick = merged.picks[static_cast<size_t>(k)];
        if (pick < 0) {
            destination.setFromDouble(element, k, merged.values[static_cast<size_t>(k)]);
        } else if (raw64) {
            const long long v = std::get<PageAttribute<long long>>(source.values).get(pick, k);
            std::get<PageAttribute<long long>>(destination.values).set(element, k, v);
        } else {
            destination.setFromDouble(element, k, source.getAsDouble(pick, k));
        }
    }
}

namespace {

// The text of component k of point (empty without a valid id).
void readText(const Attribute& source, int64_t point, int64_t k, TrackedString& out) {
    // out is reused between calls, so old text must go even when no string table exists.
    out.clear();
    const auto id = static_cast<int32_t>(std::get<PageAttribute<int>>(source.values).get(point, k));
    if (source.strings) {
        source.strings->get(id, out);
    }
}

}  // namespace

void mergeStringValues(const Attribute& source, Attribute& destination, int32_t method,
                       const Attribute* weight, StringMergeWork work, int64_t element, const int32_t* members,
                       int32_t count) {
    if (source.storage != Storage::String || destination.storage != Storage::String) {
        return;
    }
    const int64_t components = std::min(source.tupleSize, destination.tupleSize);
    for (int64_t k = 0; k < components; ++k) {
        // Stays -1 for methods that cannot pick a string, and the component is then left
        // unwritten.
        int32_t g = -1;
        switch (method) {
            case kMergeFirst:
                g = 0;
                break;
            case kMergeLast:
                g = count - 1;
                break;
            case kMergeMinWeight:
            case kMergeMaxWeight:
                g = findWeightExtreme(members, count, weight, method == kMergeMaxWeight);
                break;
            case kMergeMax:
            case kMergeMin:
            case kMergeMode:
            case kMergeMedian: {
                work.texts.resize(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i) {
                    readText(source, members[i], k, work.texts[static_cast<size_t>(i)]);
                }
                TrackedVector<int32_t>& order = work.positions;
                order.resize(static_cast<size_t>(count));
                std::iota(order.begin(), order.end(), 0);
                auto text = [&](int32_t i) -> const TrackedString& {
                    return work.texts[static_cast<size_t>(i)];
                };
                std::stable_sort(order.begin(), order.end(),
                                 [&](int32_t a, int32_t b) { return text(a) < text(b); });
                if (method == kMergeMin) {
                    g = order[0];
                } else if (method == kMergeMedian) {
                    g = order[static_cast<size_t>(count / 2)];
                } else if (method == kMergeMax) {
                    // The last entry holds the greatest text, but the latest member among equals;
                    // walking back finds the earliest. For b, a, b the order is 1, 0, 2, and i
                    // moves from 2 to 1, picking member 0.
                    int32_t i = count - 1;
                    while (i > 0 && text(order[static_cast<size_t>(i - 1)]) ==
                                        text(order[static_cast<size_t>(count - 1)])) {
                        --i;
                    }
                    g = order[static_cast<size_t>(i)];
                } else {
                    int32_t bestRun = 0;
                    for (int32_t i = 0; i < count;) {
                        int32_t j = i + 1;
                        while (j < count &&
                               text(order[static_cast<size_t>(j)]) == text(order[static_cast<size_t>(i)])) {
                            ++j;
                        }
                        // As with numbers, a tie between runs goes to the text that sorts first,
                        // and within the run to its earliest member.
                        if (j - i > bestRun) {
                            bestRun = j - i;
                            g = order[static_cast<size_t>(i)];
                        }
                        i = j;
                    }
                }
                break;
            }
            default:
                break;
        }
        if (g < 0) {
            continue;
        }
        readText(source, members[g], k, work.text);
        destination.setFromDouble(element, k, destination.addString(work.text));
    }
}

}  // namespace zv::geo::cleanup
