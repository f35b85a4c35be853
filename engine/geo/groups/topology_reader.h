#pragma once

// Page-at-a-time readers of the topology tables, for loops that visit every
// primitive and vertex in order.

#include <cstdint>

#include "core/detail.h"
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

}  // namespace zv::geo::groups
