/*
 * Carries the membership of one source's element groups and edge groups into the target's groups
 * of the same name, shifted by the source's offsets. It runs after the counts are raised, because
 * new groups are created at the target's current size and bits are written into the tail.
 * Unordered groups are copied as bits, ordered ones element by element to keep their sequence.
 */
#include <cstdint>

#include "core/bit_array.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/valid_name.h"
#include "geo/merge/merge_details_internal.h"

namespace zv::merge_detail {

namespace {

using geo::BitArray;

// The 64 bits of bits starting at bit start.
uint64_t wordAt(const BitArray& bits, int64_t start) {
    // For start 70, k is 1 and shift is 6: the upper 58 bits of word 1 move down and the low 6
    // bits of word 2 fill the top. With shift 0 the second part must be skipped, as shifting a
    // 64-bit value by 64 is undefined. Past the last word the missing bits are 0.
    const int64_t k = start >> 6;
    const int shift = static_cast<int>(start & 63);
    uint64_t w = bits.word(k) >> shift;
    if (shift != 0 && k + 1 < bits.words()) {
        w |= bits.word(k + 1) << (64 - shift);
    }
    return w;
}

// Target bits [offset, offset + count) become source bits [0, count): whole
// pages written at once, the partial ones word by word.
void copyBits(BitArray& target, const BitArray& source, int64_t offset, int64_t count, int64_t total) {
    if (count <= 0) {
        return;
    }
    target.markChanged();
    forRange(offset, count, total, [&](int64_t lo, int64_t hi) {
        for (int64_t b = lo; b < hi;) {
            const int64_t page = b / BitArray::kPageBits;
            const int64_t pageStart = page * BitArray::kPageBits;
            const int64_t pageEnd = std::min(pageStart + BitArray::kPageBits, target.size());
            const int64_t e = std::min(hi, pageEnd);
            // pageEnd is clipped to the target's size, so a short last page also counts as whole.
            if (b == pageStart && e == pageEnd) {
                uint64_t words[BitArray::kPageWords] = {};
                for (int64_t w = 0; w * 64 < e - b; ++w) {
                    words[w] = wordAt(source, b - offset + w * 64);
                }
                target.setPage(page, words, e - b);
            } else {
                for (int64_t i = b; i < e;) {
                    const int64_t w = i >> 6;
                    const int64_t wordEnd = std::min(e, (w + 1) * 64);
                    uint64_t mask = 0;
                    for (int64_t j = i; j < wordEnd; ++j) {
                        // With offset 70, source bit 0 goes to target bit 70, which is bit 6 of
                        // word 1.
                        if (source.test(j - offset)) {
                            mask |= uint64_t{1} << (j & 63);
                        }
                    }
                    // Only set bits are applied, so this path relies on the appended range being
                    // clear beforehand.
                    if (mask != 0) {
                        target.applyWordMask(w, mask, true);
                    }
                    i = wordEnd;
                }
            }
            b = e;
        }
    });
}

}  // namespace

void uniteGroups(geo::Detail& target, const Append& append) {
    const geo::Detail& source = *append.source;
    TrackedString name;
    for (int o = 0; o < 3; ++o) {
        const auto owner = static_cast<geo::AttributeOwner>(o);
        geo::GroupTable& groups = target.groupTables[o];
        const int64_t offset = append.offsets[o];
        for (const TrackedPtr<geo::ElementGroup>& g : source.groupTables[o].live) {
            if (!nameOf(target, g->nameId, name)) {
                continue;
            }
            geo::ElementGroup* t = groups.find(name);
            if (!t) {
                if (!isValidName(name)) {
                    continue;
                }
                t = groups.create(name, owner, target.attributes(owner).elementCount, g->ordered,
                                  g->internal);
            }
            // The target's kind decides: an unordered group takes just the membership of an
            // ordered source, while an ordered one appends the source's elements after its own, in
            // the source's order if it has one.
            if (!t->ordered) {
                copyBits(t->bits, g->bits, offset, append.counts[o], append.totals[o]);
            } else if (g->ordered) {
                for (const int64_t e : g->order) {
                    if (e >= 0) {
                        t->add(e + offset);
                    }
                }
            } else {
                g->bits.forEachSetBit(0, g->bits.size(), [&](int64_t e) { t->add(e + offset); });
            }
        }
    }
}

void uniteEdgeGroups(geo::Detail& target, const Append& append) {
    const geo::Detail& source = *append.source;
    const int64_t offset = append.offsets[0];
    TrackedString name;
    for (const TrackedPtr<geo::EdgeGroup>& e : source.edgeGroups.live) {
        if (!nameOf(target, e->nameId(), name)) {
            continue;
        }
        geo::EdgeGroup* t = target.edgeGroups.find(name);
        if (!t) {
            if (!isValidName(name)) {
                continue;
            }
            t = target.edgeGroups.create(name, e->internal());
        }
        // Edges are pairs of points, so the point offset alone is enough: with offset 100, edge
        // 3-7 becomes 103-107.
        e->forEachEdge([&](int64_t a, int64_t b) { t->add(a + offset, b + offset); });
    }
}

}  // namespace zv::merge_detail
