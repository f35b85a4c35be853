// Triples split into registers and joined back on every target: the same
// words as one triple at a time, for every count around the vector widths,
// with the triples ending at the last readable word of a page.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "wrangle/kernels/kernel_test_support.h"

namespace zv::wrangle {
namespace {

// Words that a float copy could change: NaNs with payloads, signalling
// NaNs, subnormals and negative zero among ordinary ones.
uint32_t wordAt(size_t i) {
    const uint32_t special[] = {0x7FA00001u, 0xFFC00123u, 0x00000001u, 0x80000000u, 0x7F800000u};
    return i % 7 == 3 ? special[i / 7 % 5] : static_cast<uint32_t>(i * 2654435761u);
}

TEST(LaneTriples, SplitAndJoinMoveEveryWordOnEveryTarget) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    constexpr size_t kMost = 1024;
    const size_t bytes = (3 * kMost * 4 + page - 1) / page * page;
    void* block = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    char* guard = static_cast<char*>(block) + bytes;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        for (const size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 1023u, 1024u}) {
            SCOPED_TRACE(n);
            auto* words = reinterpret_cast<uint32_t*>(guard) - 3 * n;
            for (size_t i = 0; i < 3 * n; ++i) {
                words[i] = wordAt(i);
            }
            std::vector<uint32_t> x(n + 1, 0xDEADu), y(n + 1, 0xDEADu), z(n + 1, 0xDEADu);
            testing::onTarget(table.target, [&] {
                splitTriples(reinterpret_cast<const float*>(words), x.data(), y.data(), z.data(), n);
            });
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(x[i], wordAt(3 * i)) << i;
                ASSERT_EQ(y[i], wordAt(3 * i + 1)) << i;
                ASSERT_EQ(z[i], wordAt(3 * i + 2)) << i;
            }
            EXPECT_EQ(x[n], 0xDEADu);
            EXPECT_EQ(y[n], 0xDEADu);
            EXPECT_EQ(z[n], 0xDEADu);

            std::memset(words, 0, 3 * n * 4);
            testing::onTarget(table.target, [&] {
                joinTriples(x.data(), y.data(), z.data(), reinterpret_cast<float*>(words), n);
            });
            for (size_t i = 0; i < 3 * n; ++i) {
                ASSERT_EQ(words[i], wordAt(i)) << i;
            }
        }
    }
    munmap(block, bytes + page);
}

}  // namespace
}  // namespace zv::wrangle
