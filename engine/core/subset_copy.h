#pragma once

// Page-parallel copies through element maps, used to reshape a container
// into a subset. A destination page takes the source page itself wherever
// the map allows; other pages are rewritten whole. A store in which no page
// changed, and whose count did not change, keeps its data id.
//
// A map gives, for output element i, the source element (negative: none).
// Maps and value functions are called from several threads at once.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "core/page_attribute.h"

namespace zv::geo {

// The destination holds n elements; element i takes the source tuple of
// map(i), or the destination's defaults when map(i) is negative. Both stores
// have the same tuple size.
template <PageValue T, class Map>
void copyElementsFrom(PageAttribute<T>& to, const PageAttribute<T>& from, int64_t n, Map&& map);

// Component 0 of every element i below the destination's size takes
// value(i). A page whose new values equal the source's at the same indices
// takes the source page.
template <class Values>
void writeChanged(PageAttribute<long long>& to, const PageAttribute<long long>& from, Values&& value);

// copyElementsFrom on the value stores of two attributes; false, writing
// nothing, when their stores differ in type or tuple size. String ids are
// copied as integers: their references are the caller's.
template <class Map>
bool copyAttributeValues(Attribute& to, const Attribute& from, int64_t n, Map&& map);

namespace subset_detail {

// Both tables exist, have one tuple size and pages of 1024 elements.
template <PageValue T>
bool pagesShareable(const PageAttribute<T>& to, const PageAttribute<T>& from) noexcept;

// Destination page k takes a reference on the source slot and drops its
// own; false when it held that slot already.
template <PageValue T>
bool takeSourcePage(PageAttribute<T>& to, int64_t k, const PageSlot& from) noexcept;

// Whether [p, e) maps onto consecutive source elements from a page start.
template <class Map>
bool mapsOntoSourcePage(Map& map, int64_t p, int64_t e, int64_t sourceSize) {
    const int64_t f = map(p);
    if (f < 0 || (f & kPageMask) != 0 || f + (e - p) > sourceSize) {
        return false;
    }
    for (int64_t j = 1; j < e - p; ++j) {
        if (map(p + j) != f + j) {
            return false;
        }
    }
    return true;
}

// Whether component 0 of the source equals value(i) for every i in [p, e).
template <class Values>
bool sameAsSource(const PageAttribute<long long>& from, Values& value, int64_t p, int64_t e) {
    for (int64_t i = p; i < e; ++i) {
        if (from.get(i, 0) != value(i)) {
            return false;
        }
    }
    return true;
}

}  // namespace subset_detail

template <PageValue T, class Map>
void copyElementsFrom(PageAttribute<T>& to, const PageAttribute<T>& from, int64_t n, Map&& map) {
    n = n < 0 ? 0 : n;
    const int64_t oldCount = to.size();
    to.resize(n);
    const bool share = subset_detail::pagesShareable(to, from);
    const int64_t sourceSize = from.size();
    const int64_t t = to.tupleSize();
    std::atomic<bool> changed{n != oldCount};

    parallelForPages(n, [&](int64_t first, int64_t last) {
        bool wrote = false;
        for (int64_t p = first; p < last; p += kPageSize) {
            const int64_t e = std::min(p + kPageSize, last);
            const int64_t k = p >> kPageShift;
            if (share && subset_detail::mapsOntoSourcePage(map, p, e, sourceSize)) {
                wrote = subset_detail::takeSourcePage(to, k, from.slot(map(p) >> kPageShift)) || wrote;
                continue;
            }
            wrote = true;
            PageSlot& s = to.slot(k);
            to.prepareRangeWrite(s, true);
            T* values = PageAttribute<T>::pageValues(s);
            const T* defaults = to.defaults().data();
            for (int64_t i = p; i < e; ++i) {
                T* out = values + (i - p) * t;
                const int64_t v = map(i);
                for (int64_t c = 0; c < t; ++c) {
                    out[c] = v < 0 ? defaults[c] : from.get(v, c);
                }
            }
        }
        if (wrote) {
            changed.store(true, std::memory_order_relaxed);
        }
    });
    if (changed.load(std::memory_order_relaxed)) {
        to.renewDataId();
    }
}

template <class Values>
void writeChanged(PageAttribute<long long>& to, const PageAttribute<long long>& from, Values&& value) {
    const int64_t n = to.size();
    const bool share = subset_detail::pagesShareable(to, from);
    const int64_t sourceSize = from.size();
    const int64_t t = to.tupleSize();
    std::atomic<bool> changed{false};

    parallelForPages(n, [&](int64_t first, int64_t last) {
        bool wrote = false;
        for (int64_t p = first; p < last; p += kPageSize) {
            const int64_t e = std::min(p + kPageSize, last);
            const int64_t k = p >> kPageShift;
            if (share && sourceSize >= e && subset_detail::sameAsSource(from, value, p, e)) {
                wrote = subset_detail::takeSourcePage(to, k, from.slot(k)) || wrote;
                continue;
            }
            wrote = true;
            PageSlot& s = to.slot(k);
            // Only component 0 is written: a wider table keeps its other values.
            to.prepareRangeWrite(s, t == 1);
            long long* values = PageAttribute<long long>::pageValues(s);
            for (int64_t i = p; i < e; ++i) {
                values[(i - p) * t] = value(i);
            }
        }
        if (wrote) {
            changed.store(true, std::memory_order_relaxed);
        }
    });
    if (changed.load(std::memory_order_relaxed)) {
        to.renewDataId();
    }
}

template <class Map>
bool copyAttributeValues(Attribute& to, const Attribute& from, int64_t n, Map&& map) {
    if (to.values.index() != from.values.index()) {
        return false;
    }
    return std::visit(
        [&](auto& store) {
            using Store = std::decay_t<decltype(store)>;
            const Store& source = std::get<Store>(from.values);
            if (store.tupleSize() != source.tupleSize()) {
                return false;
            }
            copyElementsFrom(store, source, n, map);
            return true;
        },
        to.values);
}

}  // namespace zv::geo
