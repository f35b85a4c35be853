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
// alignment: a power of two; n: a multiple of it.
inline void* alignedMalloc(std::size_t alignment, std::size_t n) noexcept {
    return std::aligned_alloc(alignment, n);
}
inline void alignedFree(void* p) noexcept {
    std::free(p);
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
inline void* alignedMalloc(std::size_t alignment, std::size_t n) noexcept {
    return scalable_aligned_malloc(n, alignment);
}
inline void alignedFree(void* p) noexcept {
    scalable_aligned_free(p);
}
inline void cleanBuffers() noexcept {
    scalable_allocation_command(TBBMALLOC_CLEAN_ALL_BUFFERS, nullptr);
}
// Blocks of at least this size bypass the allocator's caches.
inline void setHugeThreshold(std::size_t bytes) noexcept {
    scalable_allocation_mode(TBBMALLOC_SET_HUGE_SIZE_THRESHOLD, static_cast<intptr_t>(bytes));
}
#endif

// Asks the kernel to back the whole 2 MiB pages inside [block, block + size)
// with huge pages. Only advice; failure changes nothing.
void adviseHugePages(void* block, std::uint64_t size) noexcept;

}  // namespace zv::heap
