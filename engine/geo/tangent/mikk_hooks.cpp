/*
 * Forwards the generator's C allocation hooks to MemoryTracker and keeps no state.
 */
#include "geo/tangent/mikk_hooks.h"

#include "core/memory_tracker.h"

extern "C" void* zv_mikk_malloc(size_t bytes) {
    return MemoryTracker::allocate(bytes);
}

extern "C" void zv_mikk_free(void* block) {
    MemoryTracker::deallocate(block);
}
