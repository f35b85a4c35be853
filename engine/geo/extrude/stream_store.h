#pragma once

// Stores past the caches where the processor can: outputs far larger than
// the caches and read again only after the cook would only cost memory
// bandwidth if their lines were fetched before being written.

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv::geo::extrude {

[[gnu::always_inline]] inline void streamStore(long long* at, int64_t value) {
#if defined(__x86_64__)
    _mm_stream_si64(at, value);
#else
    *at = value;
#endif
}

[[gnu::always_inline]] inline void streamStore(float* at, float value) {
#if defined(__x86_64__)
    _mm_stream_si32(reinterpret_cast<int*>(at), std::bit_cast<int>(value));
#else
    *at = value;
#endif
}

// Orders this thread's streamed stores before its later stores.
inline void endStreaming() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

}  // namespace zv::geo::extrude
