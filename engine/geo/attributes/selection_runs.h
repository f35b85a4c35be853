#pragma once

// Maximal runs of consecutive members of a bit set, found 64 bits at a time.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/bit_array.h"

namespace zv::geo::attributes {

// fn(begin, end) for every maximal run of set bits below min(n, bits.size()),
// in increasing order. Empty and full words are passed over whole.
template <class Fn>
void forEachSelectedRun(const BitArray& bits, int64_t n, Fn&& fn) {
    const int64_t limit = std::min(n, bits.size());
    int64_t start = -1;
    for (int64_t w = 0; w * 64 < limit; ++w) {
        const int64_t base = w * 64;
        const int64_t valid = std::min<int64_t>(64, limit - base);
        const uint64_t mask = valid == 64 ? ~uint64_t{0} : (uint64_t{1} << valid) - 1;
        uint64_t word = bits.word(w) & mask;
        if (word == mask && valid == 64) {
            start = start < 0 ? base : start;
            continue;
        }
        int64_t bit = 0;
        while (bit < valid) {
            if (start < 0) {
                if (word == 0) {
                    break;
                }
                bit = std::countr_zero(word);
                start = base + bit;
            }
            const uint64_t rest = ~word & mask & (~uint64_t{0} << bit);
            if (rest == 0) {
                bit = valid;
                break;
            }
            const int64_t end = std::countr_zero(rest);
            fn(start, base + end);
            start = -1;
            word &= end >= 63 ? 0 : ~uint64_t{0} << (end + 1);
            bit = end + 1;
        }
        if (start >= 0 && valid < 64) {
            fn(start, limit);
            start = -1;
        }
    }
    if (start >= 0) {
        fn(start, limit);
    }
}

}  // namespace zv::geo::attributes
