#pragma once
// The attribute values, group memberships and edge groups of the added
// copies of a copy-transform cook, matched to the input's by position.
#include <algorithm>

#include "core/bit_array.h"
#include "core/detail.h"
#include "geo/copy/copy_layout.h"

namespace zv::geo::copy {

// Writes the bits of [b, e) (within one page task's range) from fn(i),
// called for i ascending; whole pages are assembled and stored at once.
template <class Fn>
void writeBits(BitArray& bits, int64_t b, int64_t e, Fn&& fn) {
    const int64_t size = bits.size();
    uint64_t words[BitArray::kPageWords];
    for (int64_t page = b >> 10; page <= (e - 1) >> 10; ++page) {
        const int64_t pageStart = page * BitArray::kPageBits;
        const int64_t pageBits = std::min(BitArray::kPageBits, size - pageStart);
        const int64_t from = std::max(b, pageStart);
        const int64_t to = std::min(e, pageStart + pageBits);
        const int64_t pageWords = (pageBits + 63) >> 6;
        for (int64_t w = 0; w < pageWords; ++w) {
            words[w] = from == pageStart && to == pageStart + pageBits ? 0 : bits.word(page * 16 + w);
        }
        for (int64_t i = from; i < to; ++i) {
            const uint64_t mask = uint64_t{1} << (i & 63);
            uint64_t& word = words[(i - pageStart) >> 6];
            word = fn(i) ? (word | mask) : (word & ~mask);
        }
        bits.setPage(page, words, pageBits);
    }
}

// Every attribute of every class: values copied, transformed by kind with
// the transform of their copy (normals and quaternions with its zero scales
// replaced by 0.000001).
void copyAttributes(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s);
// Every group of every class, then every edge group with one copy of each
// edge per added copy after it.
void copyGroups(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s);
// One primitive group per copy, named prefix + copy number; invalid names
// are skipped.
void writeOutputGroups(Detail& out, std::string_view prefix, const CopyXformLayout& l,
                       const CopyXformScratch& s);
// The copy number of every primitive into the 32-bit integer attribute name
// (-1 on input primitives outside the source group). False for an invalid
// name; an empty name writes nothing.
bool writeCopyNumbers(Detail& out, std::string_view name, const CopyXformLayout& l,
                      const CopyXformScratch& s);

}  // namespace zv::geo::copy
