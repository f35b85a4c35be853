#pragma once
// The raw heap under the memory tracker: the scalable allocator, or the C heap in
// sanitizer builds, whose checkers cannot see inside the scalable allocator.

#include <cstddef>
#include <cstdint>

#if defined(ZV_SYSTEM_HEAP)
#include <malloc.h>
#include <cstdlib>
#else
#include <tbb/scalable_allocator.h>
#endif

namespace zv::heap {

#if defined(ZV_SYSTEM_HEAP)
inline void* malloc(std::size_t n) noexcept {
    return std::malloc(n);
}
inline void free(void* p) noexcept {
    std::free(p);
}
inline void* realloc(void* p, std::size_t n) noexcept {
    return std::realloc(p, n);
}
inline std::size_t msize(void* p) noexcept {
    return malloc_usable_size(p);
}
inline void cleanBuffers() noexcept {}
// Blocks of at least this size bypass the allocator's caches.
inline void setHugeThreshold(std::size_t) noexcept {}
#else
inline void* malloc(std::size_t n) noexcept {
    return scalable_malloc(n);
}
inline void free(void* p) noexcept {
    scalable_free(p);
}
inline void* realloc(void* p, std::size_t n) noexcept {
    return scalable_realloc(p, n);
}
inline std::size_t msize(void* p) noexcept {
    return scalable_msize(p);
}
inline void cleanBuffers() noexcept {
    scalable_allocation_command(TBBMALLOC_CLEAN_ALL_BUFFERS, nullptr);
}
// Blocks of at least this size bypass the allocator's caches.
inline void setHugeThreshold(std::size_t bytes) noexcept {
    scalable_allocation_mode(TBBMALLOC_SET_HUGE_SIZE_THRESHOLD, static_cast<intptr_t>(bytes));
}
#endif

}  // namespace zv::heap
