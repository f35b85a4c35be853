#pragma once

// Page-at-a-time readers of the topology tables, for loops that visit every
// primitive and vertex in order.

#include <algorithm>
#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"

namespace zv::geo::groups {

// Reads a one-component table of 64-bit values, resolving each page once;
// one reader per thread.
class PageReader {
public:
    explicit PageReader(const PageAttribute<long long>& table) : table_(table) {}

    long long operator()(int64_t i) {
        const int64_t page = i >> kPageShift;
        if (page != page_) {
            page_ = page;
            const PageSlot& s = table_.slot(page);
            data_ = isConstantSlot(s) ? nullptr : PageAttribute<long long>::pageValues(s);
            constant_ = data_ ? 0 : PageAttribute<long long>::constantComponent(s, 0, 1);
        }
        return data_ ? data_[i & kPageMask] : constant_;
    }

private:
    const PageAttribute<long long>& table_;
    int64_t page_ = -1;
    const long long* data_ = nullptr;
    long long constant_ = 0;
};

// Detail::primitiveInfo and the vertex points through page readers.
class TopologyReader {
public:
    explicit TopologyReader(const Detail& d)
        : start_(d.primStart), count_(d.primVertexCount), closed_(d.primClosed), point_(d.vertexPoint) {}

    PrimitiveInfo primitive(int64_t p) {
        return {start_(p), static_cast<int32_t>(count_(p)), closed_(p) != 0};
    }
    int32_t point(int64_t v) { return static_cast<int32_t>(point_(v)); }

private:
    PageReader start_;
    PageReader count_;
    PageReader closed_;
    PageReader point_;
};

// One page at a time of a one-component table of 64-bit values: a data page
// as it is, a constant page spread over a buffer; one reader per thread.
class PageValues {
public:
    explicit PageValues(const PageAttribute<long long>& table) : table_(table) {}

    // The values of page `page`, element i at [i & kPageMask]; valid until
    // the next call.
    const long long* page(int64_t page) {
        if (page != page_) {
            page_ = page;
            const PageSlot& s = table_.slot(page);
            if (isConstantSlot(s)) {
                std::fill_n(spread_, kPageSize, PageAttribute<long long>::constantComponent(s, 0, 1));
                values_ = spread_;
            } else {
                values_ = PageAttribute<long long>::pageValues(s);
            }
        }
        return values_;
    }

private:
    const PageAttribute<long long>& table_;
    int64_t page_ = -1;
    const long long* values_ = nullptr;
    long long spread_[kPageSize];
};

// The primitives of one page at a time and the points of their vertices,
// for loops that visit primitives in order; one per thread.
class PrimitivePages {
public:
    explicit PrimitivePages(const Detail& d)
        : starts_(d.primStart), counts_(d.primVertexCount), closed_(d.primClosed), points_(d.vertexPoint) {}

    // Makes primitive page `page` current.
    void seek(int64_t page) {
        start_ = starts_.page(page);
        count_ = counts_.page(page);
        close_ = closed_.page(page);
    }
    // Primitive j of the current page.
    PrimitiveInfo primitive(int64_t j) const {
        const int64_t k = j & kPageMask;
        return {start_[k], static_cast<int32_t>(count_[k]), close_[k] != 0};
    }
    // points[k] is the point of vertex k of info, valid until the next call.
    const long long* points(const PrimitiveInfo& info) {
        const int64_t v = info.start;
        const int64_t page = v >> kPageShift;
        if (info.vertexCount > 0 && (v + info.vertexCount - 1) >> kPageShift == page) {
            return points_.page(page) + (v & kPageMask);
        }
        straddling_.resize(static_cast<std::size_t>(info.vertexCount));
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            straddling_[i] = points_.page((v + i) >> kPageShift)[(v + i) & kPageMask];
        }
        return straddling_.data();
    }

private:
    PageValues starts_;
    PageValues counts_;
    PageValues closed_;
    PageValues points_;
    const long long* start_ = nullptr;
    const long long* count_ = nullptr;
    const long long* close_ = nullptr;
    TrackedVector<long long> straddling_;
};

// body(j, info, points) for primitives [first, last) of d in order, points
// as PrimitivePages::points gives them.
template <class Body>
void walkPrimitives(const Detail& d, int64_t first, int64_t last, Body&& body) {
    PrimitivePages pages(d);
    for (int64_t j = first; j < last; ++j) {
        if (j == first || (j & kPageMask) == 0) {
            pages.seek(j >> kPageShift);
        }
        const PrimitiveInfo info = pages.primitive(j);
        body(j, info, pages.points(info));
    }
}

}  // namespace zv::geo::groups
