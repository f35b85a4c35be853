/*
 * Charges racing on the shared count cannot together pass the limit, because the compare-exchange
 * retries with the fresh value.
 */
#include "wrangle/runtime/memory_budget.h"

#include "core/cook_error.h"

namespace zv::wrangle {

void MemoryBudget::charge(uint64_t bytes) {
    uint64_t current = live_.load(std::memory_order_relaxed);
    do {
        // Subtracting after the first test cannot wrap, while current + bytes could.
        if (bytes > limit_ || current > limit_ - bytes) {
            throw CookError{
                "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits"};
        }
    } while (!live_.compare_exchange_weak(current, current + bytes, std::memory_order_relaxed));
}

}  // namespace zv::wrangle
