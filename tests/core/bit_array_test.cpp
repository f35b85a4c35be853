/*
 * Exercises a bit array that stores its bits in pages of 1024, or 16 words. A page is either a
 * data page, which copies share until one of them writes, or a constant page, which repeats one
 * 64-bit word. The tests drive it through single-bit, range, word and whole-page writes, then read
 * it back through counts, bit visits and page slots, often beside a plain vector of bools that
 * received the same writes. Two pieces of state are followed throughout: the data id, which must
 * change with the contents, and the cached count, which is -1 while unknown until count() fills it
 * in.
 */
#include "core/bit_array.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/memory_tracker.h"
#include "memory_live_bytes.h"

namespace zv::geo {
namespace {

using Op = BitArray::Op;
// A constant page with this word counts as fully set even when it is the last, partial page; bits
// past the size are left out when counting and visiting.
constexpr uint64_t kAllSet = BitArray::kAllSet;

class BitArrayTest : public LiveBytesTest {};

// Reads through test() one bit at a time, so the result does not depend on whether a page is
// constant, shared or private.
std::vector<bool> bitsOf(const BitArray& a) {
    std::vector<bool> bits(static_cast<std::size_t>(a.size()));
    for (int64_t i = 0; i < a.size(); ++i) {
        bits[static_cast<std::size_t>(i)] = a.test(i);
    }
    return bits;
}

int64_t countOf(const std::vector<bool>& bits) {
    int64_t n = 0;
    for (bool b : bits) {
        n += b ? 1 : 0;
    }
    return n;
}

// The slot's second member is compared only after isConstant() holds, because only then is it
// taken as the repeated word. A data page whose words all happen to equal the value therefore
// gives false.
bool pageIsConstant(const BitArray& a, int64_t page, uint64_t value) {
    const BitArray::Slot s = a.pageSlot(page);
    return BitArray::isConstant(s) && s.second == value;
}

// Draws one random number per bit and writes array and model in step, so a fixed seed gives the
// same pattern on each run. The range must lie inside both. Going through set() turns a constant
// page into a data page as soon as one bit differs from it.
void setRandomBits(BitArray& a, std::vector<bool>& model, int64_t first, int64_t last, std::mt19937_64& rng) {
    for (int64_t i = first; i < last; ++i) {
        const bool v = (rng() & 1) != 0;
        a.set(i, v);
        model[static_cast<std::size_t>(i)] = v;
    }
}

TEST_F(BitArrayTest, ConstructionIsEmptyWithAFreshDataId) {
    BitArray a;
    BitArray b;
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.cachedCount(), 0);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_GT(a.dataId(), 0);
    // Even two empty arrays get different ids, and later ones are larger. Equal ids can then be
    // read as shared history, as the copy tests below do.
    EXPECT_GT(b.dataId(), a.dataId());
}

// One row of the capacity table: a size in bits and the capacity in words expected after a first
// resize to it.
struct CapacityCase {
    int64_t bits;
    int64_t capacity;
};

class BitArrayCapacityTest : public BitArrayTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(BitArrayCapacityTest, FollowsThePolicy) {
    BitArray a;
    EXPECT_TRUE(a.resize(GetParam().bits));
    EXPECT_EQ(a.size(), GetParam().bits);
    EXPECT_EQ(a.capacity(), GetParam().capacity);
    // words() rounds up to whole words: 129 bits give (129 + 63) >> 6 = 3 words, while the
    // capacity for them is 4.
    EXPECT_EQ(a.words(), (GetParam().bits + 63) >> 6);
    EXPECT_EQ(a.count(), 0);
}

// The rows show two regimes. Up to 16 words the capacity is the next power of two, so 300 bits
// need 5 words and get 8. Beyond that it grows by whole pages of 16 words, so 1025 bits need 17
// words and get 32, and 5000 bits need 79 and get 80. The sizes sit on both sides of the steps.
INSTANTIATE_TEST_SUITE_P(Policy, BitArrayCapacityTest,
                         ::testing::Values(CapacityCase{1, 1}, CapacityCase{64, 1}, CapacityCase{100, 2},
                                           CapacityCase{128, 2}, CapacityCase{129, 4}, CapacityCase{300, 8},
                                           CapacityCase{512, 8}, CapacityCase{513, 16}, CapacityCase{600, 16},
                                           CapacityCase{1024, 16}, CapacityCase{1025, 32},
                                           CapacityCase{1100, 32}, CapacityCase{5000, 80}));

// The return value tells whether the capacity grew, not whether the size changed. 2048 bits are
// exactly 32 words and fit the capacity left by the resize to 1100, while 2049 bits need a 33rd
// word and so a third page.
TEST_F(BitArrayTest, ResizeReportsGrowthAndNeverShrinksCapacity) {
    BitArray a;
    EXPECT_TRUE(a.resize(600));
    EXPECT_TRUE(a.resize(1100));
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_FALSE(a.resize(700));
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_FALSE(a.resize(2048));
    EXPECT_TRUE(a.resize(2049));
    EXPECT_EQ(a.capacity(), 48);
}

TEST_F(BitArrayTest, ResizeToTheSameSizeChangesNothing) {
    BitArray a;
    a.resize(300);
    a.set(7, true);
    const int64_t id = a.dataId();
    EXPECT_FALSE(a.resize(300));
    EXPECT_EQ(a.dataId(), id);
    EXPECT_EQ(a.cachedCount(), 1);

    // A negative size is taken as zero. Unlike the resize to the same size above, this one drops a
    // set bit, so the id has to change.
    EXPECT_FALSE(a.resize(-4));
    EXPECT_EQ(a.size(), 0);
    EXPECT_NE(a.dataId(), id);
    EXPECT_EQ(a.count(), 0);
}

// Shrinking to 70 leaves bits 70 to 127 behind in storage. They must be cleared before they come
// back into range, or growing to 2000 would revive 58 stale bits.
TEST_F(BitArrayTest, GrowingClearsBitsLeftAboveAnEarlierShrink) {
    BitArray a;
    a.resize(128);
    a.setRange(0, 128, true);
    EXPECT_EQ(a.count(), 128);
    a.resize(70);
    // Shrinking may cut off set bits, so the old count of 128 is dropped rather than adjusted. The
    // count() call that follows stores 70, and growing can keep that value because it adds only
    // clear bits.
    EXPECT_EQ(a.cachedCount(), -1);
    EXPECT_EQ(a.count(), 70);
    const int64_t id = a.dataId();
    a.resize(2000);
    EXPECT_NE(a.dataId(), id);
    EXPECT_EQ(a.cachedCount(), 70);
    for (int64_t i = 0; i < 2000; ++i) {
        ASSERT_EQ(a.test(i), i < 70) << i;
    }
    EXPECT_EQ(a.countRange(0, 2000), 70);
}

// A table below one page holds a shortened data page, which is reallocated as it grows: 2 words
// for 100 bits, then 4, then 8, then full pages for 3000. Bits set at each stage must be carried
// over, including bit 99 in the last word of the first stage.
TEST_F(BitArrayTest, GrowingASmallDataPageKeepsItsBits) {
    BitArray a;
    a.resize(100);
    a.set(3, true);
    a.set(99, true);
    a.resize(250);
    a.set(200, true);
    a.resize(500);
    a.resize(3000);
    EXPECT_EQ(a.capacity(), 48);
    std::vector<int64_t> seen;
    a.forEachSetBit(0, a.size(), [&](int64_t i) { seen.push_back(i); });
    EXPECT_EQ(seen, (std::vector<int64_t>{3, 99, 200}));
    EXPECT_EQ(a.count(), 3);
}

TEST_F(BitArrayTest, SetTracksCountAndDataIdOnlyOnChange) {
    BitArray a;
    a.resize(2000);
    EXPECT_EQ(a.cachedCount(), 0);
    a.set(1500, true);
    EXPECT_EQ(a.cachedCount(), 1);
    int64_t id = a.dataId();
    a.set(1500, true);
    // Clearing a bit that is already clear must return before the page is made writable; otherwise
    // page 0 would turn into a data page and the constant check below would fail.
    a.set(3, false);
    EXPECT_EQ(a.dataId(), id);
    EXPECT_EQ(a.cachedCount(), 1);
    EXPECT_TRUE(pageIsConstant(a, 0, 0));
    a.set(1500, false);
    EXPECT_NE(a.dataId(), id);
    EXPECT_EQ(a.cachedCount(), 0);

    // An unknown count stays unknown until counted.
    a.setRange(0, 10, true);
    // Ten bits come from the range and one from here, but set() has no known base to add to, so
    // the count stays -1. After count() stores 11, the next set() can step it to 12.
    a.set(20, true);
    EXPECT_EQ(a.cachedCount(), -1);
    EXPECT_EQ(a.count(), 11);
    a.set(21, true);
    EXPECT_EQ(a.cachedCount(), 12);
}

TEST_F(BitArrayTest, EmptyOrOutsideRangesChangeNothing) {
    BitArray a;
    a.resize(3000);
    a.set(5, true);
    const int64_t id = a.dataId();
    // The pairs are an empty range, one wholly below zero, one starting at the size, and a
    // reversed one. Both values are written, since either alone could match the bits already there
    // and hide a stray write.
    for (auto [b, e] : std::vector<std::pair<int64_t, int64_t>>{{5, 5}, {-10, 0}, {3000, 4000}, {9, 2}}) {
        a.setRange(b, e, true);
        a.setRange(b, e, false);
        EXPECT_EQ(a.dataId(), id) << b << ".." << e;
        EXPECT_EQ(a.cachedCount(), 1) << b << ".." << e;
    }
}

// Pages that a range covers whole are replaced by constants instead of being written word by word.
// The last page counts as covered although it has only 952 of its 1024 bits, because the range
// reaches the size.
TEST_F(BitArrayTest, SetRangeOverEverythingMakesConstantSetPages) {
    BitArray a;
    a.resize(3000);
    a.set(10, true);
    BitArray copy = a;
    const int64_t id = a.dataId();
    a.setRange(0, a.size(), true);
    EXPECT_EQ(a.cachedCount(), -1);
    EXPECT_NE(a.dataId(), id);
    // Page 0 was shared with the copy; pages 1 and 2 were constant.
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(pageIsConstant(a, p, kAllSet)) << p;
    }
    EXPECT_EQ(a.count(), 3000);
    EXPECT_EQ(a.cachedCount(), 3000);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_TRUE(copy.test(10));
}

TEST_F(BitArrayTest, SetRangeMatchesAReferenceModel) {
    std::mt19937_64 rng(7);
    BitArray a;
    a.resize(5000);
    std::vector<bool> model(5000);
    setRandomBits(a, model, 900, 1300, rng);
    for (int round = 0; round < 300; ++round) {
        // The start runs from -100 to 5099 and the length up to 2499, so the ranges cross both
        // ends of the array and some lie outside it. The model loop clamps to 0 and 5000 as
        // setRange must.
        const int64_t b = static_cast<int64_t>(rng() % 5200) - 100;
        const int64_t e = b + static_cast<int64_t>(rng() % 2500);
        const bool v = (rng() % 3) != 0;
        a.setRange(b, e, v);
        for (int64_t i = std::max<int64_t>(b, 0); i < std::min<int64_t>(e, 5000); ++i) {
            model[static_cast<std::size_t>(i)] = v;
        }
        // Comparing every 30th round keeps the bit-by-bit comparison affordable and still narrows
        // down where a mismatch began.
        if (round % 30 == 0) {
            ASSERT_EQ(bitsOf(a), model) << "round " << round;
            ASSERT_EQ(a.count(), countOf(model));
        }
    }
    EXPECT_EQ(bitsOf(a), model);
    EXPECT_EQ(a.count(), countOf(model));
}

// Before the reset, page 0 is a data page because the range starts at bit 100, and pages 1 and 2
// are constant because the range covers them whole. Reset drops the size to 3000 but keeps the 80
// words of capacity, and the count is known to be 0 without counting.
TEST_F(BitArrayTest, ResetClearsEverythingAndKeepsCapacity) {
    BitArray a;
    a.resize(5000);
    a.setRange(100, 4000, true);
    a.set(4500, true);
    const int64_t id = a.dataId();
    a.reset(3000);
    EXPECT_EQ(a.size(), 3000);
    EXPECT_EQ(a.capacity(), 80);
    EXPECT_EQ(a.cachedCount(), 0);
    EXPECT_NE(a.dataId(), id);
    EXPECT_EQ(a.countRange(0, 3000), 0);
    // Pages that were constant become constant clear pages; the private data
    // page 0 is cleared in place.
    EXPECT_TRUE(pageIsConstant(a, 1, 0));
    EXPECT_TRUE(pageIsConstant(a, 2, 0));
    EXPECT_EQ(a.word(0), 0u);
    a.reset(-1);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.count(), 0);
}

TEST_F(BitArrayTest, CountRangeClampsAndMatchesTheModel) {
    std::mt19937_64 rng(11);
    BitArray a;
    a.resize(4500);
    std::vector<bool> model(4500);
    // The layout gives counting three kinds of page: page 0 constant clear, page 1 constant set,
    // and from page 2 on data pages, the last of them partial.
    a.setRange(1024, 2048, true);
    std::fill(model.begin() + 1024, model.begin() + 2048, true);
    setRandomBits(a, model, 2500, 4500, rng);
    EXPECT_EQ(a.countRange(-5, a.size() + 5), a.count());
    EXPECT_EQ(a.countRange(1500, 1500), 0);
    EXPECT_EQ(a.countRange(4000, 100), 0);
    for (int round = 0; round < 200; ++round) {
        const int64_t b = static_cast<int64_t>(rng() % 4600) - 50;
        const int64_t e = b + static_cast<int64_t>(rng() % 3000);
        int64_t expected = 0;
        for (int64_t i = std::max<int64_t>(b, 0); i < std::min<int64_t>(e, 4500); ++i) {
            expected += model[static_cast<std::size_t>(i)] ? 1 : 0;
        }
        ASSERT_EQ(a.countRange(b, e), expected) << b << ".." << e;
    }
}

TEST_F(BitArrayTest, ForEachSetBitVisitsAConstantSetPageUpToTheSize) {
    BitArray a;
    a.resize(2500);
    a.setRange(1024, 2500, true);
    a.set(5, true);
    std::vector<int64_t> seen;
    a.forEachSetBit(-3, 9000, [&](int64_t i) { seen.push_back(i); });
    // Bit 5 comes first, then 2500 - 1024 = 1476 bits from the two constant set pages. The stored
    // word of the last page also covers positions from 2500 on, which the visit must not report.
    ASSERT_EQ(seen.size(), 1u + 1476u);
    EXPECT_EQ(seen[0], 5);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        // Entry 0 is bit 5, so entry k holds 1023 + k, starting with 1024 at k = 1. This also
        // proves ascending order with no gaps.
        ASSERT_EQ(seen[k], 1023 + static_cast<int64_t>(k));
    }
    // Only the part of the range is visited, including inside a data page.
    seen.clear();
    a.forEachSetBit(3, 1030, [&](int64_t i) { seen.push_back(i); });
    EXPECT_EQ(seen, (std::vector<int64_t>{5, 1024, 1025, 1026, 1027, 1028, 1029}));
    seen.clear();
    // The range begins just past bit 5 and ends just before bit 1024, so an error of one at either
    // end would report a bit.
    a.forEachSetBit(6, 1024, [&](int64_t i) { seen.push_back(i); });
    EXPECT_TRUE(seen.empty());
}

TEST_F(BitArrayTest, ForEachSetBitMatchesTheModel) {
    std::mt19937_64 rng(5);
    BitArray a;
    a.resize(3333);
    std::vector<bool> model(3333);
    setRandomBits(a, model, 0, 3333, rng);
    for (int round = 0; round < 100; ++round) {
        const int64_t b = static_cast<int64_t>(rng() % 3400) - 30;
        const int64_t e = b + static_cast<int64_t>(rng() % 2000);
        std::vector<int64_t> expected;
        for (int64_t i = std::max<int64_t>(b, 0); i < std::min<int64_t>(e, 3333); ++i) {
            if (model[static_cast<std::size_t>(i)]) {
                expected.push_back(i);
            }
        }
        std::vector<int64_t> seen;
        a.forEachSetBit(b, e, [&](int64_t i) { seen.push_back(i); });
        ASSERT_EQ(seen, expected) << b << ".." << e;
    }
}

TEST_F(BitArrayTest, CopiesShareUntilOneWrites) {
    BitArray source;
    source.resize(3000);
    source.set(10, true);
    source.set(1100, true);
    source.set(2100, true);
    const int64_t sourceId = source.dataId();

    BitArray copy;
    // Gives the copy a table of its own first, so the assignment has to replace existing contents
    // and not only fill an empty array.
    copy.resize(20);
    copy = source;
    EXPECT_EQ(copy.size(), 3000);
    EXPECT_EQ(copy.dataId(), sourceId);
    EXPECT_EQ(copy.cachedCount(), 3);
    for (int64_t p = 0; p < 3; ++p) {
        // Equal page pointers show that the assignment took over the pages themselves and did not
        // duplicate their words.
        EXPECT_EQ(copy.pageSlot(p).page, source.pageSlot(p).page) << p;
    }

    const uint64_t liveBefore = MemoryTracker::liveBytes();
    copy.set(1101, true);
    // The first write to a shared data page allocates a private one. Bit 1101 is on page 1, so
    // only that slot may part from the source; pages 0 and 2 remain shared.
    EXPECT_GT(MemoryTracker::liveBytes(), liveBefore);
    EXPECT_NE(copy.pageSlot(1).page, source.pageSlot(1).page);
    EXPECT_EQ(copy.pageSlot(0).page, source.pageSlot(0).page);
    EXPECT_EQ(copy.pageSlot(2).page, source.pageSlot(2).page);
    EXPECT_NE(copy.dataId(), sourceId);
    EXPECT_FALSE(source.test(1101));
    EXPECT_EQ(source.count(), 3);
    EXPECT_EQ(source.dataId(), sourceId);
    EXPECT_EQ(copy.count(), 4);

    // The source writing a shared page leaves the copy alone as well.
    source.set(11, true);
    EXPECT_FALSE(copy.test(11));

    BitArray constructed(source);
    EXPECT_EQ(bitsOf(constructed), bitsOf(source));
    EXPECT_EQ(constructed.dataId(), source.dataId());
}

// Assignment must cope with both sides being the same object: releasing the old pages first would
// destroy the very pages about to be taken over.
TEST_F(BitArrayTest, SelfAssignmentChangesNothing) {
    BitArray a;
    a.resize(2000);
    a.set(1999, true);
    const BitArray::Slot before = a.pageSlot(1);
    const int64_t id = a.dataId();
    BitArray& alias = a;
    a = alias;
    EXPECT_EQ(a.pageSlot(1).page, before.page);
    EXPECT_EQ(a.dataId(), id);
    EXPECT_TRUE(a.test(1999));
}

// A shared page shorter than 16 words has to be left alone when one owner grows. The copy moves to
// 8 words for 400 bits and then clears bit 1, while the source keeps its 2 words and both bits.
TEST_F(BitArrayTest, CopiesOfSmallTablesGrowApart) {
    BitArray source;
    source.resize(100);
    source.set(1, true);
    source.set(65, true);
    BitArray copy = source;
    copy.resize(400);
    copy.set(300, true);
    copy.set(1, false);
    EXPECT_EQ(copy.capacity(), 8);
    EXPECT_EQ(source.capacity(), 2);
    EXPECT_EQ(bitsOf(source), [] {
        std::vector<bool> v(100);
        v[1] = v[65] = true;
        return v;
    }());
    EXPECT_EQ(copy.countRange(0, 400), 2);
    EXPECT_TRUE(copy.test(65));
    EXPECT_TRUE(copy.test(300));
}

TEST_F(BitArrayTest, ReleaseTableLeavesNoTable) {
    BitArray a;
    a.resize(5000);
    a.set(4000, true);
    BitArray b = a;
    a.releaseTable();
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_TRUE(b.test(4000));
    // A second release, with no table left, must be harmless.
    a.releaseTable();
}

TEST_F(BitArrayTest, FillWordsCollapsesAPageThatBecomesUniform) {
    BitArray a;
    a.resize(2048);
    a.set(64 * 3 + 1, true);
    a.set(64 * 15 + 2, true);
    ASSERT_FALSE(BitArray::isConstant(a.pageSlot(0)));
    // The fill takes a half-open range of words. Words 0 to 2 were clear already, so zeroing words
    // 3 to 15 makes the whole page uniform, and the page must be turned into a constant even
    // though the fill did not cover it.
    a.fillWords(3, 16, 0);
    EXPECT_TRUE(pageIsConstant(a, 0, 0));
    EXPECT_EQ(a.countRange(0, 2048), 0);

    // A partial fill that leaves mixed words keeps a data page.
    a.set(5, true);
    a.fillWords(3, 16, 0);
    EXPECT_FALSE(BitArray::isConstant(a.pageSlot(0)));
    EXPECT_TRUE(a.test(5));
    // A fill covering the page whole makes it constant at once.
    a.fillWords(0, 16, 0xF0F0F0F0F0F0F0F0ull);
    EXPECT_TRUE(pageIsConstant(a, 0, 0xF0F0F0F0F0F0F0F0ull));
    // Each word of the pattern has 32 bits set, so 16 words give 512. A constant page is thus not
    // limited to all clear or all set.
    EXPECT_EQ(a.countRange(0, 1024), 512);
    EXPECT_TRUE(a.test(4));
    EXPECT_FALSE(a.test(3));
}

// The size of 1154 bits makes 19 words, so page 1 uses words 16 to 18. Clearing word 18 leaves
// those three equal, and that is enough to collapse the page; the unused words do not take part in
// the comparison.
TEST_F(BitArrayTest, FillWordsJudgesTheLastPageByItsUsedWords) {
    BitArray a;
    a.resize(1024 + 130);  // three used words on page 1
    a.set(1024 + 129, true);
    ASSERT_FALSE(BitArray::isConstant(a.pageSlot(1)));
    a.fillWords(18, 19, 0);
    EXPECT_TRUE(pageIsConstant(a, 1, 0));
}

// applyWordMask sets or clears the bits named by the mask, while maskWord keeps only those in its
// mask. Word 1 goes from 0xFF to 0x0F and then, with the low two bits cleared, to 0x0C.
TEST_F(BitArrayTest, MaskAndApplyWordMaskWriteOneWord) {
    BitArray a;
    a.resize(200);
    a.applyWordMask(1, 0xFFull, true);
    EXPECT_EQ(a.word(1), 0xFFull);
    a.maskWord(1, 0x0Full);
    EXPECT_EQ(a.word(1), 0x0Full);
    a.applyWordMask(1, 0x3ull, false);
    EXPECT_EQ(a.word(1), 0x0Cull);
    EXPECT_EQ(a.word(0), 0u);
    EXPECT_EQ(a.countRange(0, 200), 2);
}

TEST_F(BitArrayTest, SetPageStoresUniformPagesAsConstants) {
    BitArray a;
    a.resize(2500);
    uint64_t ones[16];
    std::fill(std::begin(ones), std::end(ones), kAllSet);
    a.setPage(0, ones, 1024);
    EXPECT_TRUE(pageIsConstant(a, 0, kAllSet));
    // The last page has 452 valid bits: garbage above them does not count.
    uint64_t tail[16] = {};
    for (int k = 0; k < 8; ++k) {
        tail[k] = kAllSet;
    }
    // The third argument is the number of valid bits, here 452, which is seven full words and four
    // bits of the eighth. Words 8 to 15 are zero in the buffer and must not stop the page from
    // counting as uniform.
    a.setPage(2, tail, 2500 - 2048);
    EXPECT_TRUE(pageIsConstant(a, 2, kAllSet));
    tail[7] = 0xF;  // bits 448..451 set, the rest of the valid bits too
    a.setPage(2, tail, 2500 - 2048);
    EXPECT_TRUE(pageIsConstant(a, 2, kAllSet));
    // Bit 451 is the last valid one. With it clear the page is no longer uniform, so it must
    // become a data page.
    tail[7] = 0x7;
    a.setPage(2, tail, 2500 - 2048);
    EXPECT_FALSE(BitArray::isConstant(a.pageSlot(2)));
    EXPECT_FALSE(a.test(2048 + 451));
    EXPECT_TRUE(a.test(2048 + 450));

    uint64_t mixed[16] = {};
    mixed[3] = 0x10;
    a.setPage(1, mixed, 1024);
    EXPECT_FALSE(BitArray::isConstant(a.pageSlot(1)));
    EXPECT_EQ(a.countRange(1024, 2048), 1);
    EXPECT_TRUE(a.test(1024 + 3 * 64 + 4));
}

TEST_F(BitArrayTest, SetPageOnASharedPageLeavesTheOtherCopy) {
    BitArray a;
    a.resize(2048);
    a.set(1030, true);
    BitArray b = a;
    uint64_t mixed[16] = {};
    mixed[0] = 0x2;
    // The buffer sets bit 1025 and drops bit 1030. Since the page is shared with a, b needs a page
    // of its own before the words are stored.
    b.setPage(1, mixed, 1024);
    EXPECT_TRUE(a.test(1030));
    EXPECT_FALSE(a.test(1025));
    EXPECT_TRUE(b.test(1025));
    EXPECT_FALSE(b.test(1030));
    // b's page is private now: a uniform page is written in place.
    uint64_t zeros[16] = {};
    b.setPage(1, zeros, 1024);
    EXPECT_EQ(b.countRange(1024, 2048), 0);
    EXPECT_TRUE(a.test(1030));
    // Shared again, a uniform page turns into a constant page.
    BitArray c = a;
    c.setPage(1, zeros, 1024);
    EXPECT_TRUE(pageIsConstant(c, 1, 0));
    EXPECT_TRUE(a.test(1030));
}

// Each task writes a different page, so the tasks share only the change marking and the table. No
// task can know the total, which is why the count has to end up unknown.
TEST_F(BitArrayTest, ParallelPageWritersLeaveAnUnknownCount) {
    BitArray a;
    a.resize(40 * 1024 + 17);
    const int64_t id = a.dataId();
    const int64_t pages = 41;
    tbb::parallel_for(int64_t{0}, pages, [&](int64_t p) {
        // Each task marks the change itself, so the marking must stand up to many threads calling
        // it at once.
        a.markChanged();
        uint64_t buf[16] = {};
        buf[p % 16] = uint64_t{1} << (p % 64);
        if (p % 3 == 0) {
            std::fill(std::begin(buf), std::end(buf), kAllSet);
        }
        a.setPage(p, buf, std::min<int64_t>(a.size() - p * 1024, 1024));
    });
    EXPECT_EQ(a.cachedCount(), -1);
    EXPECT_NE(a.dataId(), id);
    int64_t expected = 0;
    for (int64_t p = 0; p < pages; ++p) {
        const int64_t len = std::min<int64_t>(a.size() - p * 1024, 1024);
        if (p % 3 == 0) {
            expected += len;
            EXPECT_TRUE(pageIsConstant(a, p, kAllSet)) << p;
        } else {
            // Page 40 has 17 valid bits, but its bit falls at offset 8 * 64 + 40 = 552, past the
            // size. It must read as clear and not be counted, so the total is 14 full pages plus
            // 26 single bits, or 14362.
            const int64_t bit = p * 1024 + (p % 16) * 64 + p % 64;
            expected += bit < a.size() ? 1 : 0;
            EXPECT_EQ(a.test(bit), bit < a.size()) << p;
        }
    }
    EXPECT_EQ(a.count(), expected);
}

// Sizes that differ by even one bit make combine a no-op. Two empty arrays do match in size, yet
// there is nothing to invert, so the id stays as well.
TEST_F(BitArrayTest, CombineOfDifferentOrEmptySizesDoesNothing) {
    BitArray a;
    BitArray b;
    a.resize(100);
    b.resize(101);
    a.set(3, true);
    b.set(3, true);
    const int64_t id = a.dataId();
    a.combine(b, Op::Xor);
    EXPECT_TRUE(a.test(3));
    EXPECT_EQ(a.dataId(), id);
    EXPECT_EQ(a.cachedCount(), 1);

    BitArray e1;
    BitArray e2;
    const int64_t emptyId = e1.dataId();
    e1.combine(e2, Op::Not);
    EXPECT_EQ(e1.dataId(), emptyId);
    EXPECT_EQ(e1.count(), 0);
}

TEST_F(BitArrayTest, NotOfAClearPageGivesAConstantSetPage) {
    BitArray a;
    a.resize(3000);
    a.set(5, true);
    a.combine(a, Op::Not);
    EXPECT_TRUE(pageIsConstant(a, 1, kAllSet));
    EXPECT_TRUE(pageIsConstant(a, 2, kAllSet));
    EXPECT_FALSE(a.test(5));
    EXPECT_EQ(a.cachedCount(), -1);
    EXPECT_EQ(a.count(), 2999);
}

TEST_F(BitArrayTest, XorWithItselfClears) {
    std::mt19937_64 rng(3);
    BitArray a;
    a.resize(5000);
    std::vector<bool> model(5000);
    setRandomBits(a, model, 0, 5000, rng);
    // Adds a constant set page among the data pages. The model is not updated, because the
    // expected result after the xor is all clear whatever the bits were.
    a.fillWords(32, 48, kAllSet);
    ASSERT_TRUE(pageIsConstant(a, 2, kAllSet));
    a.combine(a, Op::Xor);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(bitsOf(a), std::vector<bool>(5000));
    EXPECT_TRUE(pageIsConstant(a, 2, 0));
}

// Pages of every kind for self (clear, set, data, constant pattern) against
// every kind for other (clear, set, a different data page, the very same
// page), plus a partial last page.
class BitArrayCombineTest : public BitArrayTest, public ::testing::WithParamInterface<Op> {
protected:
    static constexpr int64_t kSize = 17 * 1024 + 300;
    // An alternating pattern that is neither all clear nor all set, so a combine that handles only
    // those two constants would give wrong bits.
    static constexpr uint64_t kPattern = 0xAAAA5555AAAA5555ull;

    void build(BitArray& self, BitArray& other, std::vector<bool>& selfModel, std::vector<bool>& otherModel) {
        std::mt19937_64 rng(1234);
        self.resize(kSize);
        selfModel.assign(kSize, false);
        for (int64_t p = 0; p < 17; ++p) {
            const int64_t first = p * 1024;
            const int64_t last = std::min<int64_t>(first + 1024, kSize);
            // Self changes kind every four pages and other, below, changes with each page. Pages 0
            // to 15 thereby meet in all 16 pairings: page 6, for instance, is set in self and
            // random in other.
            switch ((p / 4) % 4) {
                case 0:
                    break;
                case 1:
                    self.setRange(first, last, true);
                    std::fill(selfModel.begin() + first, selfModel.begin() + last, true);
                    break;
                case 2:
                    setRandomBits(self, selfModel, first, last, rng);
                    break;
                case 3:
                    self.fillWords(p * 16, std::min(p * 16 + 16, self.words()), kPattern);
                    for (int64_t i = first; i < last; ++i) {
                        // The pattern repeats in each word, so the low six bits of the index pick
                        // the pattern bit.
                        selfModel[static_cast<std::size_t>(i)] = (kPattern >> (i & 63)) & 1;
                    }
                    break;
            }
        }
        // The copy has to be made after self is complete and before other is changed, so that the
        // pages skipped in the second loop are still the same pages in both.
        other = self;
        otherModel = selfModel;
        for (int64_t p = 0; p < 17; ++p) {
            const int64_t first = p * 1024;
            const int64_t last = std::min<int64_t>(first + 1024, kSize);
            switch (p % 4) {
                case 0:
                    other.setRange(first, last, false);
                    std::fill(otherModel.begin() + first, otherModel.begin() + last, false);
                    break;
                case 1:
                    other.setRange(first, last, true);
                    std::fill(otherModel.begin() + first, otherModel.begin() + last, true);
                    break;
                case 2:
                    setRandomBits(other, otherModel, first, last, rng);
                    break;
                case 3:
                    break;  // the same page as self
            }
        }
    }
};

// The reference for one bit, kept apart from the word operations under test. Not ignores the
// second operand.
bool apply(bool a, bool b, Op op) {
    switch (op) {
        case Op::Or:
            return a || b;
        case Op::And:
            return a && b;
        case Op::AndNot:
            return a && !b;
        case Op::Xor:
            return a != b;
        case Op::Not:
            return !a;
    }
    return a;
}

TEST_P(BitArrayCombineTest, MatchesTheModelOnEveryPageKind) {
    BitArray self;
    BitArray other;
    std::vector<bool> selfModel;
    std::vector<bool> otherModel;
    build(self, other, selfModel, otherModel);
    ASSERT_EQ(bitsOf(self), selfModel);
    ASSERT_EQ(bitsOf(other), otherModel);
    // Guards the setup: page 11 is random in self and skipped for other, so combine must write a
    // shared page here without changing other.
    ASSERT_EQ(self.pageSlot(11).page, other.pageSlot(11).page);  // a shared data page

    const int64_t id = self.dataId();
    const int64_t otherId = other.dataId();
    self.combine(other, GetParam());
    std::vector<bool> expected(kSize);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = apply(selfModel[i], otherModel[i], GetParam());
    }
    EXPECT_EQ(bitsOf(self), expected);
    // Combining drops the cached count for each operation, even where the result could equal the
    // old contents.
    EXPECT_EQ(self.cachedCount(), -1);
    EXPECT_NE(self.dataId(), id);
    EXPECT_EQ(self.count(), countOf(expected));
    EXPECT_EQ(bitsOf(other), otherModel);
    EXPECT_EQ(other.dataId(), otherId);
    // Uniform results become constant pages: against clear and set other pages,
    // every op on a constant self page gives a constant page.
    for (int64_t p : {0, 1, 4, 5}) {
        EXPECT_TRUE(BitArray::isConstant(self.pageSlot(p))) << p;
    }
}

TEST_P(BitArrayCombineTest, CombiningWithItselfMatchesTheModel) {
    BitArray self;
    BitArray other;
    std::vector<bool> selfModel;
    std::vector<bool> otherModel;
    build(self, other, selfModel, otherModel);
    // Source and destination are the same array, so a page must not be changed before its old
    // words are read. Pages still shared with other must also survive, which the last check
    // confirms.
    self.combine(self, GetParam());
    std::vector<bool> expected(kSize);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = apply(selfModel[i], selfModel[i], GetParam());
    }
    EXPECT_EQ(bitsOf(self), expected);
    EXPECT_EQ(self.count(), countOf(expected));
    EXPECT_EQ(bitsOf(other), otherModel);
}

INSTANTIATE_TEST_SUITE_P(Ops, BitArrayCombineTest,
                         ::testing::Values(Op::Or, Op::And, Op::AndNot, Op::Xor, Op::Not));

}  // namespace
}  // namespace zv::geo
