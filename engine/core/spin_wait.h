#pragma once

// Busy-waits briefly for a condition before a caller falls back to blocking,
// so hand-offs between two running threads skip the sleep and wake-up.

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zv {

inline void spinPause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// True as soon as ready() holds; false when the budget ran out first.
template <class Ready>
bool spinUntil(Ready&& ready, std::chrono::microseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (int round = 0;; ++round) {
        if (ready()) {
            return true;
        }
        if ((round & 63) == 63 && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        spinPause();
    }
}

}  // namespace zv
