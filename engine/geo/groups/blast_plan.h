#pragma once

// The steps of element deletion: the subset plan of the kept elements with
// the hole edges they leave, and the polygons that close those holes.

#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"
#include "geo/groups/blast_scratch.h"

namespace zv::geo::groups {

// Fills s.plan from s.keepPoint (point deletion, deletedPrims null) or from
// the deleted primitives (their member bits); records hole edges when
// fillHoles is on.
void planKept(const Detail& input, BlastScratch& s, const BitArray* deletedPrims, bool negate,
              bool fillHoles);

// Appends a closed polygon to s.plan for every hole loop the hole edges close.
void planHoles(BlastScratch& s);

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

// The union-find root of point p with path halving.
int32_t holeRoot(TrackedVector<int32_t>& parent, int32_t p);

}  // namespace zv::geo::groups
