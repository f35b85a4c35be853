/*
 * Trims a block to the whole 2 MiB pages inside it and advises huge pages for them.
 */
#include "core/heap.h"

#include <sys/mman.h>

namespace zv::heap {

void adviseHugePages(void* block, std::uint64_t size) noexcept {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds the start up and the end down: a block from 1 to 5 MiB leaves 2 to 4 MiB.
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace zv::heap
