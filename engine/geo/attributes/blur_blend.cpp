/*
 * Pairs output points with the points that hold their blurred values, then mixes both sets of
 * values in place. pairPoints fills originalPoint with one source point number per output point,
 * or -1, by matching 64-bit keys made from the ids. blendValues takes such a list as its partner
 * argument and leaves points with a negative partner as they are, so the pairing has to be
 * complete before the blend runs in parallel over pages.
 */
#include "geo/attributes/blur_blend.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <type_traits>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/page_values.h"

namespace zv::geo::attributes {

namespace {

// Points with this key stay out of idIndex and are paired through a separate variable in
// pairPoints.
constexpr int64_t kNoKey = -1;

// Component 0 of the point's "id" as a 64-bit key: integers as they are,
// string ids unsigned, floating values by the bits of their double.
int64_t idKey(const Attribute& id, int64_t point) {
    return std::visit(
        [&](const auto& store) -> int64_t {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const T v = store.get(point, 0);
            if constexpr (std::is_floating_point_v<T>) {
                return std::bit_cast<int64_t>(static_cast<double>(v));
            } else if constexpr (sizeof(T) == 4) {
                // The unsigned step keeps a string id of -1 apart from kNoKey: it becomes
                // 4294967295.
                return id.storage == Storage::String ? int64_t{static_cast<uint32_t>(v)} : int64_t{v};
            } else {
                return v;
            }
        },
        id.values);
}

// Component c of element q as a 64-bit integer.
long long integerAt(const Attribute& a, int64_t q, int64_t c) {
    return std::visit(
        [&](const auto& store) -> long long {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            if constexpr (std::is_floating_point_v<T>) {
                return fromDouble<long long>(store.get(q, c));
            } else {
                return store.get(q, c);
            }
        },
        a.values);
}

}  // namespace

void pairPoints(const Detail& out, const Detail& source, int64_t n, BlurScratch& s, const CookStop& stop) {
    s.originalPoint.resize(static_cast<size_t>(n));
    const Attribute* outId = out.findAttribute(AttributeOwner::Point, "id");
    const Attribute* sourceId = source.findAttribute(AttributeOwner::Point, "id");
    if (!outId || !sourceId) {
        for (int64_t i = 0; i < n; ++i) {
            s.originalPoint[i] = static_cast<int32_t>(i);
        }
        return;
    }
    // The index is kept in the scratch between calls, so keys of an earlier source must go first.
    s.idIndex.clear();
    int64_t unkeyed = -1;
    for (int64_t q = 0; q < source.pointCount(); ++q) {
        checkStretch(stop, q);
        const int64_t key = idKey(*sourceId, q);
        if (key == kNoKey) {
            // Only the first source point with key -1 is remembered, the same first-wins rule as
            // for the other ids.
            if (unkeyed < 0) {
                unkeyed = q;
            }
        } else {
            s.idIndex.insert(key, q, stop);
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        checkStretch(stop, i);
        const int64_t key = idKey(*outId, i);
        if (key == kNoKey) {
            // Still -1 when no source point had this key, which blendValues reads as no partner.
            s.originalPoint[i] = static_cast<int32_t>(unkeyed);
        } else {
            const auto found = s.idIndex.find(key);
            s.originalPoint[i] = found ? static_cast<int32_t>(*found) : -1;
        }
    }
}

void blendValues(Attribute& x, const Attribute& y, const ElementGroup& selection,
                 const TrackedVector<int32_t>& partner, int64_t n, double originalAmount,
                 double blurredAmount) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            // Components that only one of the two attributes has are left out; those of x keep
            // their value.
            const int64_t t = std::min<int64_t>(store.tupleSize(), y.tupleSize);
            const int64_t stride = store.tupleSize();
            // The smallest of the three sizes keeps i inside the values, the selection and the
            // partner list, which must hold at least n entries.
            const int64_t limit = std::min({n, store.size(), selection.bits.size()});
            std::atomic<bool> wrote{false};
            parallelForPages(limit, [&](int64_t first, int64_t last) {
                if (selection.bits.countRange(first, last) == 0) {
                    return;
                }
                wrote.store(true, std::memory_order_relaxed);
                for (int64_t b = first; b < last; b += kPageSize) {
                    const int64_t e = std::min(b + kPageSize, last);
                    PageSlot& slot = store.slot(b >> kPageShift);
                    store.prepareRangeWrite(slot, false);
                    T* values = PageAttribute<T>::pageValues(slot);
                    for (int64_t i = b; i < e; ++i) {
                        const int64_t q = partner[i];
                        if (q < 0 || !selection.contains(i)) {
                            continue;
                        }
                        T* v = values + (i & kPageMask) * stride;
                        for (int64_t c = 0; c < t; ++c) {
                            if constexpr (std::is_floating_point_v<T>) {
                                v[c] = static_cast<T>(originalAmount * static_cast<double>(v[c]) +
                                                      y.getAsDouble(q, c) * blurredAmount);
                            } else {
                                using U = std::make_unsigned_t<T>;
                                // For integers, amounts 1.0 and 2.7 act as 1 and 2, so x = 10 and
                                // y = 20 give 50. Two amounts of 0.5 both truncate to 0 and give
                                // 0. The arithmetic is done in U because signed overflow would be
                                // undefined.
                                const U wo = static_cast<U>(fromDouble<T>(originalAmount));
                                const U wb = static_cast<U>(fromDouble<T>(blurredAmount));
                                const U yv = static_cast<U>(static_cast<T>(integerAt(y, q, c)));
                                v[c] = static_cast<T>(wo * static_cast<U>(v[c]) + wb * yv);
                            }
                        }
                    }
                }
            });
            // Renewed once after all tasks have finished, and not at all when no selected point
            // was met.
            if (wrote.load()) {
                store.renewDataId();
            }
        },
        x.values);
}

}  // namespace zv::geo::attributes
