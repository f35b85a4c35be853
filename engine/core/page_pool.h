#pragma once

// Whole data pages of 4 KiB to 64 KiB, carved in address order from runs of
// 2 MiB. Pages that one thread allocates one after another lie back to
// back, so a loop over consecutive pages streams through memory as over one
// array (a page from the general heap sits alone behind its own header and
// gap, and every page then starts a new prefetch stream). Each allocating
// thread of the pool carves from runs of its own. A page's reference count
// lives in its run; the run is kept for reuse when its last page is given
// back, until trimPool (MemoryTracker::trim) returns it to the heap. The tracker
// counts the pages' bytes. Address-sanitizer builds take every page from the
// heap, so that the checker sees each page's bounds.

#include <cstdint>

#include "core/page_slot.h"

namespace zv::geo {

// Whether pages of this many bytes come from the pool.
bool poolServes(uint64_t bytes) noexcept;

struct PoolPage {
    void* values = nullptr;
    PageCount* count = nullptr;
};

// A page of bytes (poolServes) with its count set to 1; both null when
// memory is exhausted.
PoolPage allocatePoolPage(uint64_t bytes) noexcept;

// Gives back the page of a count that has dropped to zero.
void freePoolPage(PageCount* count) noexcept;

// How many empty runs are kept for reuse.
uint32_t keptPoolRuns() noexcept;

// Returns the empty runs kept for reuse to the heap.
void trimPool() noexcept;

}  // namespace zv::geo
