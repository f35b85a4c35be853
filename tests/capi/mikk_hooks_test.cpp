/*
 * Checks that blocks handed out by zv_mikk_malloc enter the library's live-byte count and that
 * zv_mikk_free takes them out again.
 */
#include <gtest/gtest.h>

#include "zorvan.h"

namespace {

uint64_t liveBytes() {
    uint64_t allocated = 0, live = 0;
    EXPECT_EQ(zvGetMemoryStats(&allocated, &live), ZV_RESULT_SUCCESS);
    return live;
}

TEST(MikkHooks, BlocksAreCountedUntilGivenBack) {
    const uint64_t before = liveBytes();
    void* small = zv_mikk_malloc(1000);
    void* big = zv_mikk_malloc(3 << 20);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(liveBytes(), before + 1000 + (3 << 20));
    zv_mikk_free(small);
    zv_mikk_free(big);
    // Freeing null is accepted and must leave the count as it was.
    zv_mikk_free(nullptr);
    EXPECT_EQ(liveBytes(), before);
}

}  // namespace
