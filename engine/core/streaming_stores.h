#pragma once

// Stores that go past the caches, for outputs far larger than the caches and
// not read again soon: fetching their lines before writing them would only
// cost memory bandwidth. Plain stores where the processor has none.

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

inline void streamStore(long long* at, int64_t value) noexcept {
#if defined(__x86_64__)
    _mm_stream_si64(at, static_cast<long long>(value));
#else
    *at = value;
#endif
}

inline void streamStore(double* at, double value) noexcept {
    streamStore(reinterpret_cast<long long*>(at), std::bit_cast<int64_t>(value));
}

// Orders this thread's streamed stores before its later stores.
inline void endStreaming() noexcept {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

}  // namespace zv
