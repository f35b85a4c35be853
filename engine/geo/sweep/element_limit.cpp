/*
 * Tests each operand against the limit less or divided by the other, so nothing overflows before
 * the check; a zero a skips the division.
 */
#include "geo/sweep/element_limit.h"

#include "core/cook_error.h"

namespace zv::geo::sweep {

void failTooManyElements() {
    throw CookError{"Too many elements."};
}

int64_t checkedSum(int64_t a, int64_t b) {
    if (a > kElementLimit - b) {
        failTooManyElements();
    }
    return a + b;
}

int64_t checkedProduct(int64_t a, int64_t b) {
    if (a != 0 && b > kElementLimit / a) {
        failTooManyElements();
    }
    return a * b;
}

}  // namespace zv::geo::sweep
