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

// The topology of one page of primitives, for loops over its primitives in
// order: their first vertices, vertex counts and closed flags, and the points
// of their vertices; one per thread.
class PrimitivePage {
public:
    PrimitivePage(const Detail& d, int64_t page);

    // Primitive j, on this page.
    PrimitiveInfo primitive(int64_t j) const {
        const int64_t k = j & kPageMask;
        return {start_[k], static_cast<int32_t>(count_[k]), close_[k] != 0};
    }
    // points[k] is the point of vertex k of info; valid until the next call.
    const long long* points(const PrimitiveInfo& info) {
        const int64_t v = info.start;
        const int64_t p = v >> kPageShift;
        if (info.vertexCount < 1 || (v + info.vertexCount - 1) >> kPageShift != p) {
            return spanningPoints(v, info.vertexCount);
        }
        if (p != vertexPage_) {
            vertexPage_ = p;
            vertexPoints_ = points_.page(p);
        }
        return vertexPoints_ + (v & kPageMask);
    }

private:
    // The points of the n vertices from v, which do not lie on one page.
    const long long* spanningPoints(int64_t v, int32_t n);

    PageValues starts_;
    PageValues counts_;
    PageValues closed_;
    PageValues points_;
    const long long* start_;
    const long long* count_;
    const long long* close_;
    int64_t vertexPage_ = -1;
    const long long* vertexPoints_ = nullptr;
    TrackedVector<long long> spanning_;
};

}  // namespace zv::geo::groups
