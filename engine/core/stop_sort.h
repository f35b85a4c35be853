#pragma once

// A sort that looks at the stop while it runs: the introspective sort of
// the standard library step for step (median-of-three partitions down to
// runs of 16, a heap sort where the partitions go too deep, one insertion
// pass at the end), so that it leaves equal elements in the same order as
// std::sort. The partitions count the elements they pass in bulk.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <utility>

#include "core/cook_stop_work.h"

namespace zv {

namespace stop_sort_detail {

inline constexpr int64_t kRun = 16;

template <class It, class Less>
void medianToFirst(It result, It a, It b, It c, Less& less) {
    if (less(*a, *b)) {
        if (less(*b, *c)) {
            std::iter_swap(result, b);
        } else if (less(*a, *c)) {
            std::iter_swap(result, c);
        } else {
            std::iter_swap(result, a);
        }
    } else if (less(*a, *c)) {
        std::iter_swap(result, a);
    } else if (less(*b, *c)) {
        std::iter_swap(result, c);
    } else {
        std::iter_swap(result, b);
    }
}

template <class It, class Less>
It partition(It first, It last, It pivot, Less& less) {
    for (;;) {
        while (less(*first, *pivot)) {
            ++first;
        }
        --last;
        while (less(*pivot, *last)) {
            --last;
        }
        if (!(first < last)) {
            return first;
        }
        std::iter_swap(first, last);
        ++first;
    }
}

// Moves the element at last left past the greater ones before it; one of
// them is known not to be greater.
template <class It, class Less>
void insertUnguarded(It last, Less& less) {
    auto value = std::move(*last);
    It next = last;
    --next;
    while (less(value, *next)) {
        *last = std::move(*next);
        last = next;
        --next;
    }
    *last = std::move(value);
}

template <class It, class Less>
void insertionSort(It first, It last, Less& less) {
    if (first == last) {
        return;
    }
    for (It i = first + 1; i != last; ++i) {
        if (less(*i, *first)) {
            auto value = std::move(*i);
            std::move_backward(first, i, i + 1);
            *first = std::move(value);
        } else {
            insertUnguarded(i, less);
        }
    }
}

template <class It, class Less>
void heapSort(It first, It last, Less& less, StopCounter& steps) {
    std::make_heap(first, last, less);
    steps.add(last - first);
    const int64_t depth = std::bit_width(static_cast<uint64_t>(last - first));
    for (; last - first > 1; --last) {
        std::pop_heap(first, last, less);
        steps.add(depth);
    }
}

template <class It, class Less>
void introLoop(It first, It last, int64_t depth, Less& less, StopCounter& steps) {
    while (last - first > kRun) {
        if (depth == 0) {
            heapSort(first, last, less, steps);
            return;
        }
        --depth;
        const It mid = first + (last - first) / 2;
        medianToFirst(first, first + 1, mid, last - 1, less);
        const It cut = partition(first + 1, last, first, less);
        steps.add(last - first);
        introLoop(cut, last, depth, less, steps);
        last = cut;
    }
}

}  // namespace stop_sort_detail

// Sorts [first, last) by less as std::sort does, looking at the stop about
// every kStepsPerLook comparisons (kCookInterrupted).
template <class It, class Less>
void sortWithStop(It first, It last, Less less, const CookStop& stop) {
    namespace d = stop_sort_detail;
    const int64_t n = last - first;
    if (n == 0) {
        return;
    }
    StopCounter steps(stop, kStepsPerLook);
    d::introLoop(first, last, 2 * (std::bit_width(static_cast<uint64_t>(n)) - 1), less, steps);
    if (n <= d::kRun) {
        d::insertionSort(first, last, less);
        return;
    }
    d::insertionSort(first, first + d::kRun, less);
    // Each element moves past fewer than kRun others: the pass counts its
    // elements stretch by stretch.
    for (int64_t begin = d::kRun; begin < n; begin += kStopStretch) {
        const int64_t end = std::min(n, begin + kStopStretch);
        for (int64_t i = begin; i < end; ++i) {
            d::insertUnguarded(first + i, less);
        }
        steps.add(end - begin);
    }
}

}  // namespace zv
