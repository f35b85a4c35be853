/*
 * Exercises an attribute store that keeps its tuples in pages of 1024 elements, each page being
 * the zero page, a constant inside its slot, a constant in a separate block, or full data. Values
 * are read back with get, while formOf, memoryOf and refsOf show how a page is held, so the tests
 * pin down storage as well as results. Copies share page memory until one side writes, and much of
 * the code checks that the other side then stays as it was. A data id, drawn when asked for after
 * a change, tells whether the contents may differ.
 */
#include "core/page_attribute.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "memory_live_bytes.h"
#include "page_test_support.h"

namespace {

using namespace pagetest;
using zv::geo::capacityFor;
using zv::geo::kPageSize;
using zv::geo::PageSlot;

using PageStore = LiveBytesTest;

// Up to one page the capacity is the next power of two, so 5 gives 8 and 513 gives 1024. Beyond
// that it is the next multiple of 1024, so 3000 gives 3072 rather than 4096. Negative counts give
// 0, and the largest int64 is returned unchanged since rounding it up would overflow.
TEST(PageCapacity, Policy) {
    const std::pair<int64_t, int64_t> cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {100, 128},
        {512, 512},
        {513, 1024},
        {1024, 1024},
        {1025, 2048},
        {3000, 3072},
        {-4, 0},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
    };
    for (const auto& [n, capacity] : cases) {
        EXPECT_EQ(capacityFor(n), capacity) << n;
    }
}

TEST_F(PageStore, ImpossibleSizeFailsWithoutChangingTheStore) {
    PageAttribute<float> a(3);
    a.resize(10);
    EXPECT_THROW(a.resize(std::numeric_limits<int64_t>::max()), std::bad_alloc);
    EXPECT_EQ(a.size(), 10);
}

TEST_F(PageStore, DefaultsConvertedFromDouble) {
    // 1e20 lies outside the range of both int and long long, so it must clamp to the limits. A
    // plain cast of it, or of NaN, to an integer would be undefined behaviour. Fractions are cut
    // towards zero, so -2.7 gives -2.
    const double in[] = {2.7, -2.7, std::nan(""), 1e20, -1e20, 0.1};
    const PageAttribute<int> i(6, in);
    EXPECT_EQ(
        std::vector<int>(i.defaults().begin(), i.defaults().end()),
        (std::vector<int>{2, -2, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}));

    const PageAttribute<long long> ll(6, in);
    EXPECT_EQ(ll.defaults()[3], std::numeric_limits<long long>::max());
    EXPECT_EQ(ll.defaults()[4], std::numeric_limits<long long>::min());
    EXPECT_EQ(ll.defaults()[1], -2);

    const PageAttribute<float> f(6, in);
    EXPECT_EQ(f.defaults()[5], 0.1f);
    EXPECT_TRUE(std::isnan(f.defaults()[2]));

    // A negative tuple size gives an empty tuple, never a negative one.
    PageAttribute<float> none(-2, in);
    EXPECT_EQ(none.tupleSize(), 0);
    EXPECT_EQ(none.stride(), 0);
    EXPECT_TRUE(none.defaults().empty());
    none.resize(10);
    EXPECT_EQ(none.size(), 10);

    // A null pointer for the defaults means zeros, not an empty tuple.
    const PageAttribute<double> zeros(3, nullptr);
    EXPECT_EQ(std::vector<double>(zeros.defaults().begin(), zeros.defaults().end()),
              (std::vector<double>(3, 0.0)));
    EXPECT_EQ(zeros.tupleSize(), 3);
    EXPECT_EQ(zeros.stride(), 3);
}

TEST_F(PageStore, NeverSizedHasNoTableAndSizeZeroKeepsIt) {
    PageAttribute<float> a(3);
    EXPECT_EQ(a.table(), nullptr);
    EXPECT_EQ(a.size(), 0);
    a.resize(0);
    EXPECT_EQ(a.table(), nullptr);

    // 2000 elements take two pages, which gives the capacity of 2048 seen below. Shrinking to 0
    // lowers only the size, so the table and the data page written here remain for later growth.
    a.resize(2000);
    a.set(5, 1, 2.0f);
    zv::geo::PageTable* table = a.table();
    a.resize(0);
    EXPECT_EQ(a.table(), table);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.capacity(), 2048);
    EXPECT_EQ(formOf(a, 0), Form::Data);
}

TEST_F(PageStore, NewElementsTakeTheDefaults) {
    const double d[] = {1.5, -2.0, 3.0};
    PageAttribute<double> a(3, d);
    a.resize(2500);
    // The indices sit on both sides of the first page boundary and at the last element, so a page
    // left unfilled would show.
    for (const int64_t i : {0, 1023, 1024, 2499}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(a.get(i, c), d[c]);
        }
    }
    // Three doubles need 24 bytes, more than the 12 a slot can hold inline, so the constant goes
    // into a block.
    EXPECT_EQ(formOf(a, 0), Form::Block);
}

TEST_F(PageStore, InlineConstantLayout) {
    PageAttribute<float> f3(3);
    const float t3[] = {1.0f, 2.0f, 3.0f};
    f3.reset(10, t3);
    const PageSlot& s = f3.slot(0);
    // The slot is read as four 32-bit lanes: the first is the tag 1 that marks an inline constant,
    // and the other three hold the components. memcpy is used because reading the slot through a
    // float pointer would break the aliasing rules.
    uint32_t lanes[4];
    std::memcpy(lanes, &s, sizeof lanes);
    EXPECT_EQ(lanes[0], 1u);
    float comps[3];
    std::memcpy(comps, &lanes[1], sizeof comps);
    EXPECT_EQ(comps[0], 1.0f);
    EXPECT_EQ(comps[1], 2.0f);
    EXPECT_EQ(comps[2], 3.0f);

    PageAttribute<int> i2(2);
    const int t2[] = {7, -8};
    i2.reset(5, t2);
    EXPECT_EQ(i2.slot(0).word, 1u);
    // In an inline slot the refCount field holds values, not a count, so counting references on it
    // would corrupt them. Component 0 is in the low half and -8 is 0xFFFFFFF8 in the high half.
    EXPECT_EQ(i2.slot(0).refCount, (uint64_t{0xFFFFFFF8u} << 32) | 7u);

    PageAttribute<double> d1(1);
    const double one = 0.5;
    d1.reset(5, &one);
    EXPECT_EQ(d1.slot(0).word, 1u);
    double stored;
    std::memcpy(&stored, &d1.slot(0).refCount, sizeof stored);
    EXPECT_EQ(stored, 0.5);
    EXPECT_EQ(d1.get(4, 0), 0.5);
}

TEST_F(PageStore, GrowingKeepsValuesAcrossSmallAndPagedTables) {
    struct Case {
        int64_t from;
        int64_t to;
        int64_t capacity;
    };
    // The cases grow a small table to a larger small one, to one full page, and to several pages.
    // For example, 300 to 2000 goes from a capacity of 512 to 2048.
    for (const Case c : {Case{3, 5, 8}, Case{300, 600, 1024}, Case{300, 2000, 2048}, Case{2, 3000, 3072}}) {
        SCOPED_TRACE(c.to);
        PageAttribute<int> a(2);
        a.resize(c.from);
        for (int64_t i = 0; i < c.from; ++i) {
            a.set(i, 0, static_cast<int>(i + 1));
            a.set(i, 1, static_cast<int>(-i));
        }
        // The result is true here, where every growth passes the old capacity. It is false in the
        // next test, where the table already has room.
        EXPECT_TRUE(a.resize(c.to));
        EXPECT_EQ(a.capacity(), c.capacity);
        for (int64_t i = 0; i < c.from; ++i) {
            ASSERT_EQ(a.get(i, 0), i + 1);
            ASSERT_EQ(a.get(i, 1), -i);
        }
        for (int64_t i = c.from; i < c.to; ++i) {
            ASSERT_EQ(a.get(i, 0), 0);
        }
        // Filling the whole first page of a grown table stays within it.
        a.set(std::min<int64_t>(c.to, kPageSize) - 1, 1, 9);
        EXPECT_EQ(a.get(std::min<int64_t>(c.to, kPageSize) - 1, 1), 9);
    }
}

TEST_F(PageStore, ShrinkThenGrowRestoresDefaults) {
    const double d[] = {4.0};
    PageAttribute<long long> a(1, d);
    a.resize(2000);
    for (int64_t i = 0; i < 2000; ++i) {
        a.set(i, i * 3);
    }
    EXPECT_FALSE(a.resize(10));
    EXPECT_FALSE(a.resize(2000));
    for (int64_t i = 0; i < 10; ++i) {
        ASSERT_EQ(a.get(i, 0), i * 3);
    }
    // These elements held i * 3 before the shrink. Growth must overwrite them, or element 12 would
    // show its old 36 instead of the default 4.
    for (int64_t i = 10; i < 2000; ++i) {
        ASSERT_EQ(a.get(i, 0), 4);
    }
}

// Growing after a shrink refills the tail with the defaults page by page:
// private pages in place, pages shared with a copy as constants, the copy
// untouched. Small fills run on the calling thread, large ones over pages in
// parallel; both follow the same rule.
TEST_F(PageStore, RegrowthRefillsEveryPageByItsForm) {
    struct Case {
        int32_t tupleSize;
        int64_t pages;
    };
    // One or three floats fit inline while five need a block, so both kinds of constant are
    // covered at each page count.
    for (const Case c : {Case{1, 6}, Case{3, 6}, Case{5, 6}, Case{1, 90}, Case{3, 90}, Case{5, 90}}) {
        SCOPED_TRACE(testing::Message() << "tuple size " << c.tupleSize << ", pages " << c.pages);
        const double d[] = {4, 5, 6, 7, 8};
        PageAttribute<float> a(c.tupleSize, d);
        const int64_t n = c.pages * kPageSize;
        a.resize(n);
        // A step of 7 touches every page, so all of them are data pages before the copy is made.
        for (int64_t i = 0; i < n; i += 7) {
            a.set(i, c.tupleSize - 1, static_cast<float>(i));
        }
        const PageAttribute<float> copy(a);
        for (int64_t page = 0; page < c.pages; page += 2) {
            a.set(page * kPageSize + 1, 0, -1.0f);  // even pages private again
        }
        // The cut at element 1124 falls inside page 1, so pages from 2 on are refilled whole. That
        // is why the form check starts there.
        const int64_t kept = kPageSize + 100;
        a.resize(kept);
        a.resize(n);
        for (int64_t page = 2; page < c.pages; ++page) {
            ASSERT_EQ(formOf(a, page) == Form::Data, page % 2 == 0) << "page " << page;
        }
        for (int64_t i = kept; i < n; ++i) {
            for (int32_t k = 0; k < c.tupleSize; ++k) {
                ASSERT_EQ(a.get(i, k), static_cast<float>(d[k])) << "element " << i;
            }
        }
        // Element 1123, the last one kept, is not a multiple of 7 and so was never written. It
        // still reads the first default.
        EXPECT_EQ(a.get(kPageSize + 99, 0), static_cast<float>(d[0]));
        EXPECT_EQ(a.get(7, c.tupleSize - 1), 7.0f);
        // The step is a multiple of 7, so each sampled element was written before the copy was
        // made and must still hold its own index.
        for (int64_t i = 0; i < n; i += 7 * 33) {
            EXPECT_EQ(copy.get(i, c.tupleSize - 1), static_cast<float>(i));
        }
    }
}

TEST_F(PageStore, DataIdFollowsChanges) {
    PageAttribute<float> a(1);
    a.resize(100);
    const int64_t id0 = a.dataId();
    EXPECT_EQ(a.dataId(), id0);
    (void)a.get(3, 0);
    EXPECT_EQ(a.dataId(), id0);

    // Resizing to the present size is not a change and must not use up an id.
    a.resize(100);
    EXPECT_EQ(a.dataId(), id0);
    a.resize(101);
    const int64_t id1 = a.dataId();
    EXPECT_GT(id1, id0);

    // An equal write on a constant page stores nothing yet counts as a change.
    a.set(5, 0, 0.0f);
    EXPECT_EQ(formOf(a, 0), Form::Zero);
    EXPECT_TRUE(a.modified());
    // Asking for the id gives the pending change its number and clears the modified flag.
    const int64_t id2 = a.dataId();
    EXPECT_GT(id2, id1);
    EXPECT_FALSE(a.modified());

    // Two writes with no query between them share one new id, so ids do not count writes.
    a.set(5, 0, 1.0f);
    a.set(6, 0, 2.0f);
    const int64_t id3 = a.dataId();
    EXPECT_GT(id3, id2);
    EXPECT_EQ(a.dataId(), id3);

    const float t = 3.0f;
    a.reset(101, &t);
    EXPECT_GT(a.dataId(), id3);
}

// A write to a constant or shared page is skipped if the value compares equal to the stored one.
// Since -0.0 == 0.0 it is dropped there, and since NaN equals nothing it forces a page of its own.
// A private page is written directly, so there the sign bit survives.
TEST_F(PageStore, SignedZeroAndNaNWrites) {
    struct Case {
        const char* name;
        bool sharedPage;
        bool privatePage;
        float value;
        bool expectCopy;    // a page was allocated for the write
        bool negativeZero;  // the element reads back -0.0
    };
    const Case cases[] = {
        {"-0 on constant 0", false, false, -0.0f, false, false},
        {"-0 on shared page holding 0", true, false, -0.0f, false, false},
        {"-0 on private page", false, true, -0.0f, false, true},
        {"NaN on constant", false, false, NAN, true, false},
        {"NaN on shared page", true, false, NAN, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageAttribute<float> a(1);
        a.resize(1500);
        if (c.sharedPage || c.privatePage) {
            a.set(1, 0, 5.0f);  // page 0 becomes a data page holding 0 at element 0
        }
        // Only the shared case copies from a. Otherwise an empty temporary is copied, which leaves
        // a's page private.
        PageAttribute<float> copy(c.sharedPage ? a : PageAttribute<float>(1));
        // A constant page has no earlier data page to compare with, so null makes any data page
        // found afterwards count as newly allocated.
        const void* before = formOf(a, 0) == Form::Data ? memoryOf(a, 0) : nullptr;

        a.set(0, 0, c.value);
        const bool copied = formOf(a, 0) == Form::Data && memoryOf(a, 0) != before;
        EXPECT_EQ(copied, c.expectCopy);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(a.get(0, 0)));
        } else {
            EXPECT_EQ(std::signbit(a.get(0, 0)), c.negativeZero);
        }
        if (c.sharedPage) {
            EXPECT_EQ(copy.get(0, 0), 0.0f);
        }
    }
}

TEST_F(PageStore, SetNeverCompactsAndRangeWriteOnThePageDoes) {
    PageAttribute<int> a(1);
    a.resize(1024);
    a.set(0, 0, 4);
    // The page now holds 4 throughout yet stays a data page, because single writes do not look at
    // the rest of it.
    for (int64_t i = 1; i < 1024; ++i) {
        a.set(i, 0, 4);
    }
    EXPECT_EQ(formOf(a, 0), Form::Data);
    const int four = 4;
    // Writing one element through setRange is enough to have the whole page compared and turned
    // into a constant.
    a.setRange(0, 1, &four);
    EXPECT_EQ(formOf(a, 0), Form::Inline);
    EXPECT_EQ(a.get(1000, 0), 4);
}

TEST_F(PageStore, CompactionOfSignedZeroTuples) {
    struct Case {
        int tupleSize;
        Form form;
        bool negative;
    };
    // Four components do not fit inline: -0.0 compacts to the zero page,
    // which reads +0. Three components are stored inline with their bits.
    for (const Case c : {Case{4, Form::Zero, false}, Case{3, Form::Inline, true}}) {
        SCOPED_TRACE(c.tupleSize);
        PageAttribute<float> a(c.tupleSize);
        a.resize(1024);
        a.set(0, 0, 1.0f);  // a private page, so that -0.0 is stored
        for (int64_t i = 0; i < 1024; ++i) {
            for (int k = 0; k < c.tupleSize; ++k) {
                a.set(i, k, -0.0f);
            }
        }
        ASSERT_EQ(formOf(a, 0), Form::Data);
        ASSERT_TRUE(std::signbit(a.get(7, 2)));
        const float negZero[] = {-0.0f, -0.0f, -0.0f, -0.0f};
        // Only elements 3 and 4 are written, so the change of form comes from comparing the page,
        // not from covering it.
        a.setRange(3, 5, negZero);
        EXPECT_EQ(formOf(a, 0), c.form);
        EXPECT_EQ(std::signbit(a.get(7, 2)), c.negative);
        EXPECT_EQ(a.get(7, 2), 0.0f);
    }
}

TEST_F(PageStore, NaNPagesNeverCompact) {
    PageAttribute<double> a(1);
    a.resize(100);
    a.setRange(0, 100, std::array<double, 1>{NAN}.data());
    // Covering every live element makes a constant; a partial write does not.
    EXPECT_EQ(formOf(a, 0), Form::Inline);
    // This turns the constant into a data page holding NaN everywhere but at element 0.
    a.set(0, 0, 1.0);
    // Now every element is NaN again, but NaN != NaN, so the comparison fails and the page stays
    // data.
    a.setRange(0, 1, std::array<double, 1>{NAN}.data());
    EXPECT_EQ(formOf(a, 0), Form::Data);
}

TEST_F(PageStore, SetRangeCoversWholeAndPartialPages) {
    PageAttribute<float> a(2);
    a.resize(3000);
    const float t[] = {1.0f, 2.0f};
    // The range end is exclusive. Page 0 gets 24 elements, page 1 is covered whole, and page 2 is
    // not touched.
    a.setRange(1000, 2048, t);
    EXPECT_EQ(formOf(a, 0), Form::Data);    // elements 1000..1023 only
    EXPECT_EQ(formOf(a, 1), Form::Inline);  // covered whole
    EXPECT_EQ(formOf(a, 2), Form::Zero);
    EXPECT_EQ(a.get(999, 1), 0.0f);
    EXPECT_EQ(a.get(1000, 1), 2.0f);
    EXPECT_EQ(a.get(2047, 0), 1.0f);
    EXPECT_EQ(a.get(2048, 0), 0.0f);

    // The last page counts only its live elements.
    a.setRange(2048, 3000, t);
    EXPECT_EQ(formOf(a, 2), Form::Inline);
}

TEST_F(PageStore, CopySharesPagesUntilWritten) {
    PageAttribute<int> a(1);
    a.resize(4096);
    for (int64_t i = 0; i < 4096; ++i) {
        a.set(i, 0, static_cast<int>(i));
    }
    const int64_t id = a.dataId();

    PageAttribute<int> b(a);
    // The copy has its own table of slots, and only the page memory behind them is shared.
    EXPECT_NE(b.table(), a.table());
    EXPECT_EQ(b.dataId(), id);
    EXPECT_EQ(b.size(), 4096);
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(memoryOf(a, p), memoryOf(b, p));
        EXPECT_EQ(refsOf(a, p), 2);
    }

    // Element 1500 lies in page 1, so only that page is duplicated. Each side then holds the sole
    // reference to its own version.
    b.set(1500, 0, -1);
    EXPECT_NE(memoryOf(a, 1), memoryOf(b, 1));
    EXPECT_EQ(refsOf(a, 1), 1);
    EXPECT_EQ(refsOf(b, 1), 1);
    for (const int64_t p : {0, 2, 3}) {
        EXPECT_EQ(memoryOf(a, p), memoryOf(b, p));
    }
    EXPECT_EQ(a.get(1500, 0), 1500);
    EXPECT_EQ(b.get(1500, 0), -1);
    EXPECT_EQ(b.get(1501, 0), 1501);
    EXPECT_NE(b.dataId(), id);
    EXPECT_EQ(a.dataId(), id);

    // Writing the stored value into a shared page copies nothing.
    b.set(10, 0, 10);
    EXPECT_EQ(memoryOf(a, 0), memoryOf(b, 0));
}

TEST_F(PageStore, CopyTakesAPendingDataIdOfTheSource) {
    PageAttribute<float> a(1);
    a.resize(10);
    a.set(1, 0, 3.0f);
    ASSERT_TRUE(a.modified());
    // Copying settles the source's pending id first. Otherwise two equal stores would later draw
    // different ids.
    const PageAttribute<float> b(a);
    EXPECT_FALSE(a.modified());
    EXPECT_FALSE(b.modified());
    EXPECT_EQ(a.dataId(), b.dataId());
}

TEST_F(PageStore, SourceDestroyedAfterCopy) {
    auto a = std::make_unique<PageAttribute<double>>(2);
    a->resize(3000);
    for (int64_t i = 0; i < 3000; i += 7) {
        a->set(i, 1, static_cast<double>(i));
    }
    PageAttribute<double> b(*a);
    // This is the reset of unique_ptr, which destroys the source store, not the reset of
    // PageAttribute. The copy must then be the sole owner of each page.
    a.reset();
    for (int64_t i = 0; i < 3000; i += 7) {
        ASSERT_EQ(b.get(i, 1), static_cast<double>(i));
    }
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_EQ(refsOf(b, p), 1);
    }
}

TEST_F(PageStore, AssignmentReleasesOwnTableAndIgnoresSelf) {
    PageAttribute<float> a(3);
    a.resize(2000);
    a.set(1999, 2, 8.0f);
    PageAttribute<float> b(5);
    b.resize(10);
    b.set(3, 4, 1.0f);
    // Assignment also replaces the tuple size, here 5 by 3, so nothing of b's old layout may be
    // kept.
    b = a;
    EXPECT_EQ(b.tupleSize(), 3);
    EXPECT_EQ(b.size(), 2000);
    EXPECT_EQ(b.get(1999, 2), 8.0f);
    EXPECT_EQ(b.dataId(), a.dataId());

    const int64_t id = b.dataId();
    zv::geo::PageTable* table = b.table();
    PageAttribute<float>& self = b;
    // Self-assignment must leave the table alone, since releasing it first would drop the pages
    // about to be copied.
    b = self;
    EXPECT_EQ(b.table(), table);
    EXPECT_EQ(b.dataId(), id);
    // The two references are those of a and b, so self-assignment neither added nor lost one.
    EXPECT_EQ(refsOf(b, 1), 2);
}

TEST_F(PageStore, GrowingACopyOfASmallStoreLeavesTheSource) {
    PageAttribute<int> a(1);
    a.resize(3);
    a.set(0, 0, 11);
    a.set(2, 0, 13);
    PageAttribute<int> b(a);
    // The small page is shared with a, so growing b from a capacity of 4 to 1024 must move its
    // values to new memory instead of resizing in place.
    b.resize(600);
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(b.capacity(), 1024);
    EXPECT_EQ(b.get(0, 0), 11);
    EXPECT_EQ(b.get(2, 0), 13);
    EXPECT_EQ(b.get(599, 0), 0);
    // Element 999 is past the size of 600 but within the capacity of 1024, so the write lands in
    // b's own page.
    b.set(1000 - 1, 0, 5);
    EXPECT_EQ(a.get(2, 0), 13);
    EXPECT_EQ(refsOf(a, 0), 1);
}

TEST_F(PageStore, TupleBlocksAreSharedAndRewritten) {
    // Five floats take 20 bytes, too many for a slot, so these constants live in blocks that are
    // counted and shared like data pages.
    const float five[] = {1, 2, 3, 4, 5};
    const float other[] = {5, 4, 3, 2, 1};
    PageAttribute<float> a(5);
    a.reset(2048, five);
    ASSERT_EQ(formOf(a, 0), Form::Block);
    const void* block0 = memoryOf(a, 0);

    // A private block is rewritten in place.
    a.setRange(0, 1024, other);
    EXPECT_EQ(memoryOf(a, 0), block0);
    EXPECT_EQ(a.get(10, 0), 5.0f);

    PageAttribute<float> b(a);
    EXPECT_EQ(refsOf(a, 0), 2);
    // A shared block equal to the tuple is kept; a different one is replaced.
    b.setRange(0, 1024, other);
    EXPECT_EQ(memoryOf(b, 0), block0);
    // Page 1 still holds the other tuple and is shared, so b gets a new block and a keeps reading
    // 1 at element 1500.
    b.setRange(1024, 2048, other);
    EXPECT_NE(memoryOf(b, 1), memoryOf(a, 1));
    EXPECT_EQ(a.get(1500, 0), 1.0f);
    EXPECT_EQ(b.get(1500, 0), 5.0f);

    // A zero tuple gives the zero page.
    const float zeros[5] = {};
    b.setRange(0, 1024, zeros);
    EXPECT_EQ(formOf(b, 0), Form::Zero);
    // Moving b to the zero page gave back its reference to the shared block.
    EXPECT_EQ(refsOf(a, 0), 1);

    // Writing into a block page expands it to data holding the constant.
    b.set(2000, 3, 9.0f);
    EXPECT_EQ(formOf(b, 1), Form::Data);
    EXPECT_EQ(b.get(1999, 0), 5.0f);
    EXPECT_EQ(b.get(2000, 3), 9.0f);
}

TEST_F(PageStore, ResetMakesSharedPagesConstantAndOverwritesPrivateOnes) {
    PageAttribute<int> a(1);
    a.resize(3072);
    a.set(5, 0, 1);     // page 0: private data
    a.set(1030, 0, 2);  // page 1: data, shared below
    PageAttribute<int> b(a);
    b.set(2100, 0, 3);  // b's page 2 private, a's page 2 still constant
    const int seven = 7;
    // The size does not change here. What matters is that shared pages are let go and replaced by
    // constants, so a's values at 5 and 1030 survive.
    b.reset(3072, &seven);
    EXPECT_EQ(formOf(b, 0), Form::Inline);  // was shared with a
    EXPECT_EQ(formOf(b, 1), Form::Inline);
    EXPECT_EQ(formOf(b, 2), Form::Data);  // private: overwritten in place
    for (const int64_t i : {0, 5, 1030, 2100, 3071}) {
        EXPECT_EQ(b.get(i, 0), 7);
    }
    EXPECT_EQ(b.defaults()[0], 7);
    EXPECT_EQ(a.get(5, 0), 1);
    EXPECT_EQ(a.get(1030, 0), 2);
    // The tuple given to reset has also become the default, so elements added later read 7 as
    // well.
    b.resize(3500);
    EXPECT_EQ(b.get(3400, 0), 7);
}

TEST_F(PageStore, WideSetWritesComponentZero) {
    PageAttribute<long long> a(1);
    a.resize(3);
    // The two-argument set writes component 0. The value needs more than 32 bits, so narrowing it
    // on the way would show.
    a.set(2, 1LL << 40);
    EXPECT_EQ(a.get(2, 0), 1LL << 40);
    EXPECT_EQ(a.get(1, 0), 0);
}

TEST_F(PageStore, StaticPageOperations) {
    using F = PageAttribute<float>;
    PageSlot s = zv::geo::kZeroPage;
    // Sixteen elements of two components make 32 values, so index 31 below is the last one.
    F::expandConstantPage(s, 16, 2);
    ASSERT_FALSE(zv::geo::isConstantSlot(s));
    EXPECT_EQ(F::pageValues(s)[31], 0.0f);
    F::pageValues(s)[31] = 2.0f;
    // Growing the page from 16 to 64 elements must carry over the old values, up to and including
    // the last.
    F::resizePage(s, 16, 64, 2);
    EXPECT_EQ(F::pageValues(s)[31], 2.0f);
    const float t[] = {6.0f, 7.0f};
    // Two floats fit inline, so the slot goes back to being a constant.
    F::setPageConstant(s, t, 2);
    EXPECT_EQ(F::constantComponent(s, 1, 2), 7.0f);
    EXPECT_TRUE(zv::geo::isConstantSlot(s));
}

TEST_F(PageStore, ParallelForPagesHandsOutWholeDisjointPages) {
    for (const int64_t count : {0LL, 1LL, 1024LL, 1025LL, 100000LL}) {
        SCOPED_TRACE(count);
        std::mutex m;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        // The callback may run on several threads at once, so the shared vector needs the lock.
        zv::geo::parallelForPages(count, [&](int64_t first, int64_t last) {
            std::lock_guard lock(m);
            ranges.emplace_back(first, last);
        });
        // Ranges arrive in no fixed order. Once sorted, each must begin where the one before
        // ended, which rules out gaps and overlaps. A count of 0 must give no range at all.
        std::sort(ranges.begin(), ranges.end());
        int64_t next = 0;
        for (const auto& [first, last] : ranges) {
            EXPECT_EQ(first, next);
            // Only the starts are checked against page boundaries, since the last range may end
            // inside a page, as at 1025.
            EXPECT_EQ(first % kPageSize, 0);
            EXPECT_LT(first, last);
            next = last;
        }
        EXPECT_EQ(next, count);
    }
}

TEST_F(PageStore, ParallelWritesThroughPagesOfACopy) {
    PageAttribute<float> a(1);
    a.resize(50000);
    a.setRange(0, 50000, std::array<float, 1>{1.0f}.data());
    PageAttribute<float> b(a);
    // Each range holds whole pages, so no two threads replace the same page of b, and set needs no
    // lock here.
    zv::geo::parallelForPages(b.size(), [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            b.set(i, 0, static_cast<float>(i));
        }
    });
    for (int64_t i = 0; i < 50000; i += 997) {
        ASSERT_EQ(b.get(i, 0), static_cast<float>(i));
        ASSERT_EQ(a.get(i, 0), 1.0f);
    }
}

TEST(DataIds, DrawsAreUniqueAcrossThreads) {
    // The vector has its full size before the threads start, and thread t writes only to t * 1000
    // through t * 1000 + 999. No lock is needed and no element moves.
    std::vector<int64_t> ids(8 * 1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < 1000; ++i) {
                ids[static_cast<std::size_t>(t * 1000 + i)] = zv::geo::drawDataId();
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    // The set drops duplicates, so equal sizes prove that no id was drawn twice. Its first element
    // is the smallest id, which makes the check below cover them all.
    const std::set<int64_t> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    EXPECT_GT(*unique.begin(), 0);
}

}  // namespace
