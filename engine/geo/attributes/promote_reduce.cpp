/*
 * Reduces a list of source elements to one tuple and stores that tuple in a target element.
 * reduceValues picks a floating, integer or string path by the source's storage and leaves its
 * answer in the context's scratch, where storeResult reads it, so the two calls must alternate on
 * the same context. Strings are reduced through integer ranks in text order, which
 * prepareStringRanks has to build beforehand. Every component is reduced on its own, so a result
 * tuple may mix values of different elements.
 */
#include "geo/attributes/promote_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/stop_sort.h"
#include "geo/attributes/promote_stream.h"

namespace zv::geo::attributes {

namespace {

// Ascending with NaN last, so that sorting stays well defined.
bool lessNanLast(double a, double b) {
    // A number sorts before NaN and two NaNs count as equivalent, which gives the strict weak
    // ordering the standard algorithms require.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

bool isFloating(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// Rounded to nearest, halves away from zero, saturated into 64 bits.
int64_t roundAway(double x) {
    // The largest double below one half. Adding a full 0.5 would carry 0.49999999999999994 up to
    // 1; with this constant it still truncates to 0, while 2.5 reaches 3.
    constexpr double kBelowHalf = 0.49999999999999994;
    const double r = std::trunc(x >= 0 ? x + kBelowHalf : x - kBelowHalf);
    if (std::isnan(r)) {
        return 0;
    }
    // Casting a double outside the 64-bit range is undefined, so both ends are caught first. 2^63
    // is one more than INT64_MAX, whereas -2^63 itself fits.
    if (r >= 0x1p63) {
        return INT64_MAX;
    }
    return r < -0x1p63 ? INT64_MIN : static_cast<int64_t>(r);
}

int64_t readInteger(const Attribute& a, int64_t e, int64_t c) {
    return std::visit([&](const auto& store) { return static_cast<int64_t>(store.get(e, c)); }, a.values);
}

// The value of the first longest run of equal values in a sorted list.
template <typename T>
T longestRunValue(const T* sorted, int32_t n) {
    // Needs n of at least 1, as the first value is read unconditionally.
    T best = sorted[0];
    int32_t bestRun = 0;
    for (int32_t i = 0; i < n;) {
        // Starting one past i guarantees progress even for NaN, which equals nothing and so forms
        // runs of length one.
        int32_t j = i + 1;
        while (j < n && sorted[j] == sorted[i]) {
            ++j;
        }
        // The strict comparison keeps the earlier run on a tie: 1, 2, 2, 3, 3 gives 2, the smaller
        // of the two modes.
        if (j - i > bestRun) {
            bestRun = j - i;
            best = sorted[i];
        }
        i = j;
    }
    return best;
}

// Mode or median of floating values: a sorted copy for the mode, a partial
// selection for the median.
double selectDouble(const double* v, int32_t n, int32_t method, TrackedVector<double>& sorted,
                    const CookStop& stop) {
    sorted.assign(v, v + n);
    if (method == kPromoteMedian) {
        // For an even count this takes the upper of the two middle values without averaging: 4, 1,
        // 3, 2 gives 3.
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end(), lessNanLast);
        return sorted[n / 2];
    }
    sortWithStop(sorted.begin(), sorted.end(), lessNanLast, stop);
    return longestRunValue(sorted.data(), n);
}

void reduceFloating(PromoteContext& ctx, const int32_t* elements, int32_t n) {
    PromoteScratch& s = *ctx.scratch;
    const int64_t t = ctx.source->tupleSize;
    if (s.results.size() != static_cast<size_t>(t)) {
        s.results.resize(static_cast<size_t>(t));
    }
    std::visit(
        [&](const auto& store) {
            // Streaming methods accumulate over the elements without a value list; mode and median
            // need all values of a component together and go on below.
            if (streams(ctx.method)) {
                streamDoubles(
                    store, [elements](int32_t i) { return int64_t{elements[i]}; }, n, t, ctx.method,
                    s.results.data());
                return;
            }
            s.values.resize(static_cast<size_t>(n));
            for (int64_t c = 0; c < t; ++c) {
                for (int32_t i = 0; i < n; ++i) {
                    s.values[i] = static_cast<double>(store.get(elements[i], c));
                }
                s.results[c] = selectDouble(s.values.data(), n, ctx.method, s.sortedValues, ctx.stop);
            }
        },
        ctx.source->values);
}

// All integer storages are widened to 64 bits for the reduction; storeResult narrows the result
// again for 32-bit targets.
void reduceInteger(PromoteContext& ctx, const int32_t* elements, int32_t n) {
    PromoteScratch& s = *ctx.scratch;
    const int64_t t = ctx.source->tupleSize;
    s.intValues.resize(static_cast<size_t>(n));
    s.intResults.resize(static_cast<size_t>(t));
    for (int64_t c = 0; c < t; ++c) {
        for (int32_t i = 0; i < n; ++i) {
            s.intValues[i] = readInteger(*ctx.source, elements[i], c);
        }
        s.intResults[c] = reduceIntegers(s.intValues.data(), n, ctx.method, s.sortedIntValues, ctx.stop);
    }
}

void reduceStrings(PromoteContext& ctx, const int32_t* elements, int32_t n) {
    PromoteScratch& s = *ctx.scratch;
    const int64_t t = ctx.source->tupleSize;
    // A result of -1 tells storeResult to take the text of that component instead of a rank.
    // Concatenation leaves it so; the other methods overwrite it with a rank.
    s.intResults.assign(static_cast<size_t>(t), -1);
    s.texts.resize(static_cast<size_t>(t));
    int32_t method = ctx.method;
    // Texts have no mean or squares, so the mean becomes the median in text order and the square
    // methods become a plain pick of the first or last string.
    if (method == kPromoteMean) {
        method = kPromoteMedian;
    } else if (method == kPromoteSumSquare || method == kPromoteRms) {
        method = ctx.reverse ? kPromoteLast : kPromoteFirst;
    }
    const StringsTable* strings = ctx.source->strings;
    for (int64_t c = 0; c < t; ++c) {
        if (method == kPromoteSum) {
            TrackedString& text = s.texts[c];
            text.clear();
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = ctx.reverse ? n - 1 - k : k;
                const auto id = static_cast<int32_t>(readInteger(*ctx.source, elements[i], c));
                // An id without a text in the table adds nothing to the concatenation.
                if (strings && strings->get(id, s.textBuffer)) {
                    text += s.textBuffer;
                }
            }
            continue;
        }
        s.intValues.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const std::optional<int64_t> rank = s.rankOfId.find(readInteger(*ctx.source, elements[i], c));
            s.intValues[i] = rank ? *rank : -1;
        }
        s.intResults[c] = reduceIntegers(s.intValues.data(), n, method, s.sortedIntValues, ctx.stop);
    }
}

template <class T>
void setComponent(Attribute& a, int64_t e, int64_t c, T v) {
    std::visit(
        [&](auto& store) {
            store.set(e, c, static_cast<typename std::decay_t<decltype(store)>::ValueType>(v));
        },
        a.values);
}

}  // namespace

// Needs n of at least 1. The input stays untouched: mode and median reorder the copy in sorted,
// whose memory is reused between calls.
int64_t reduceIntegers(const int64_t* v, int32_t n, int32_t method, TrackedVector<int64_t>& sorted,
                       const CookStop& stop) {
    switch (method) {
        case kPromoteMax:
            return *std::max_element(v, v + n);
        case kPromoteMin:
            return *std::min_element(v, v + n);
        case kPromoteMean:
        case kPromoteRms: {
            double sum = 0;
            for (int32_t i = 0; i < n; ++i) {
                const double x = static_cast<double>(v[i]);
                sum += method == kPromoteMean ? x : x * x;
            }
            // The mean of 1 and 2 is 1.5 and becomes 2, that of -1 and -2 becomes -2; the root
            // mean square of 3 and 4 is about 3.54 and becomes 4.
            return roundAway(method == kPromoteMean ? sum / n : std::sqrt(sum / n));
        }
        case kPromoteSum:
        case kPromoteSumSquare: {
            // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined.
            // Negative values still come out right: -3 squared gives 9 modulo 2^64.
            uint64_t sum = 0;
            for (int32_t i = 0; i < n; ++i) {
                const auto x = static_cast<uint64_t>(v[i]);
                sum += method == kPromoteSum ? x : x * x;
            }
            return static_cast<int64_t>(sum);
        }
        case kPromoteMode: {
            sorted.assign(v, v + n);
            sortWithStop(sorted.begin(), sorted.end(), std::less<int64_t>(), stop);
            return longestRunValue(sorted.data(), n);
        }
        case kPromoteMedian:
            sorted.assign(v, v + n);
            std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
            return sorted[n / 2];
        case kPromoteLast:
            return v[n - 1];
        // Covers the first-value method and every method number without a case of its own.
        default:
            return v[0];
    }
}

// Gives each distinct string id of the source its position in text order, so that minimum, maximum
// and median of ranks match those of the texts. If id 7 is "pear" and id 3 is "apple", id 3 gets
// rank 0 and id 7 rank 1; idsByRank maps back.
void prepareStringRanks(PromoteContext& ctx) {
    PromoteScratch& s = *ctx.scratch;
    const Attribute& source = *ctx.source;
    s.rankOfId.clear();
    s.idsByRank.clear();
    const auto& store = std::get<PageAttribute<int>>(source.values);
    const int64_t n = store.size();
    for (int64_t e = 0; e < n; ++e) {
        checkStretch(ctx.stop, e);
        for (int64_t c = 0; c < source.tupleSize; ++c) {
            const int32_t id = store.get(e, c);
            // In this first pass the map serves only as a set: the insertion succeeds for a new
            // id, and the number stored is provisional.
            if (s.rankOfId.insert(id, static_cast<int64_t>(s.idsByRank.size()))) {
                s.idsByRank.push_back(id);
            }
        }
    }
    s.textRecords.clear();
    for (const int32_t id : s.idsByRank) {
        TrackedString text;
        // An id that the table cannot resolve is ranked as an empty text.
        if (!source.strings || !source.strings->get(id, text)) {
            text.clear();
        }
        s.textRecords.emplace_back(std::move(text), id);
    }
    sortWithStop(
        s.textRecords.begin(), s.textRecords.end(),
        [](const auto& a, const auto& b) { return std::string_view(a.first) < std::string_view(b.first); },
        ctx.stop);
    // The provisional numbers must go before the final ranks are inserted, because an insertion
    // reports failure for an id already present.
    s.rankOfId.clear();
    for (size_t r = 0; r < s.textRecords.size(); ++r) {
        s.idsByRank[r] = s.textRecords[r].second;
        s.rankOfId.insert(s.textRecords[r].second, static_cast<int64_t>(r));
    }
}

void reduceValues(PromoteContext& ctx, const int32_t* elements, int32_t count) {
    const Storage storage = ctx.source->storage;
    if (isFloating(storage)) {
        reduceFloating(ctx, elements, count);
    } else if (storage == Storage::String) {
        reduceStrings(ctx, elements, count);
    } else {
        reduceInteger(ctx, elements, count);
    }
}

// Copies the last reduction to element e without consuming it, so one result can be stored in many
// targets. The target must have the source's storage, which decided the scratch list that was
// filled.
void storeResult(PromoteContext& ctx, int64_t e) {
    PromoteScratch& s = *ctx.scratch;
    Attribute& target = *ctx.target;
    const int64_t t = target.tupleSize;
    if (isFloating(target.storage)) {
        for (int64_t c = 0; c < t; ++c) {
            setComponent(target, e, c, s.results[c]);
        }
        return;
    }
    if (target.storage != Storage::String) {
        for (int64_t c = 0; c < t; ++c) {
            if (target.storage == Storage::Int) {
                // Only the low 32 bits are kept, so a sum of 2147483648 is stored as -2147483648.
                setComponent(target, e, c, static_cast<int32_t>(static_cast<uint32_t>(s.intResults[c])));
            } else {
                setComponent(target, e, c, s.intResults[c]);
            }
        }
        return;
    }
    auto& store = std::get<PageAttribute<int>>(target.values);
    for (int64_t c = 0; c < t; ++c) {
        const int64_t rank = s.intResults[c];
        // A rank leads back to an id of the source's table, so the target must share that table; a
        // concatenated text is new and has to be added first.
        const int32_t id = rank >= 0 ? s.idsByRank[static_cast<size_t>(rank)] : target.addString(s.texts[c]);
        store.set(e, c, id);
    }
}

}  // namespace zv::geo::attributes
