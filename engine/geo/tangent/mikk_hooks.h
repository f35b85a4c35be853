#pragma once

// The exported allocation hooks of the tangent-space generator: its working
// memory comes from the engine's memory tracker.

#include <cstddef>

extern "C" {
// A block of tracked memory, or null when it cannot be had; never throws.
__attribute__((visibility("default"))) void* zv_mikk_malloc(size_t bytes);
// Returns a block from zv_mikk_malloc; null is ignored.
__attribute__((visibility("default"))) void zv_mikk_free(void* block);
}
