/*
 * Tests the bulk operations of PageAttribute: page-range writes, constant fills, and copies of
 * three-component data in and out. Besides the values, they check the form a page ends up in, who
 * shares its memory, and whether the data id changes. Many start from a constant or shared page,
 * write part or all of it, and then confirm that a copy of the store still holds the old values.
 * Ranges are given in elements, are half open, and are clamped to the store.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "core/page_attribute.h"
#include "memory_live_bytes.h"
#include "page_test_support.h"

namespace {

using namespace pagetest;
using zv::geo::kPageSize;
using zv::geo::PageSlot;

using RangeFill = LiveBytesTest;

// Writes value v + element into component 0 of [first, last) through a
// page-range write.
void writeRamp(PageAttribute<float>& a, int64_t first, int64_t last, float v) {
    a.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
        for (int64_t i = b; i < e; ++i) {
            // All components of element i get v + i, so with v = 100 element 1023 reads 1123 in
            // component 1 as well.
            for (int c = 0; c < a.tupleSize(); ++c) {
                page[(i & zv::geo::kPageMask) * a.tupleSize() + c] = v + static_cast<float>(i);
            }
        }
    });
}

TEST_F(RangeFill, PageRangeWriteDrawsAnIdOnlyWhenItWrites) {
    struct Case {
        int64_t first;
        int64_t last;
        bool writes;
    };
    // With 3000 elements, the first four ranges hold nothing: empty, reversed, starting at the
    // size, and ending before element 0. The last is cut to 2047..2999 and so touches pages 1 and
    // 2.
    const Case cases[] = {{5, 5, false}, {7, 3, false},  {3000, 4000, false}, {-10, 0, false},
                          {4, 5, true},  {-10, 1, true}, {2047, 9999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        PageAttribute<float> a(1);
        a.resize(3000);
        const int64_t id = a.dataId();
        int calls = 0;
        a.writePageRange(c.first, c.last, [&](int64_t b, int64_t e, float* page) {
            ++calls;
            EXPECT_GE(b, 0);
            EXPECT_LE(e, 3000);
            for (int64_t i = b; i < e; ++i) {
                page[i & zv::geo::kPageMask] = 1.0f;
            }
        });
        EXPECT_EQ(calls > 0, c.writes);
        // A call that reaches no element must leave the id alone, or users of the data would see a
        // change where there is none.
        EXPECT_EQ(a.dataId() != id, c.writes);
        EXPECT_FALSE(a.modified());
    }
}

TEST_F(RangeFill, WholePageWriteReplacesAConstantAndPartialKeepsIt) {
    const float constant[] = {4.0f, 5.0f};
    PageAttribute<float> a(2);
    a.reset(2048, constant);

    writeRamp(a, 0, 1024, 100.0f);  // page 0 whole
    EXPECT_EQ(formOf(a, 0), Form::Data);
    EXPECT_EQ(a.get(0, 0), 100.0f);
    EXPECT_EQ(a.get(1023, 1), 1123.0f);

    // A partial write has to spread the old constant over the new data page first; otherwise
    // elements 1536 to 2047 would lose their 4 and 5.
    writeRamp(a, 1024, 1536, 0.0f);  // half of page 1
    EXPECT_EQ(formOf(a, 1), Form::Data);
    EXPECT_EQ(a.get(1535, 0), 1535.0f);
    EXPECT_EQ(a.get(1536, 0), 4.0f);
    EXPECT_EQ(a.get(2047, 1), 5.0f);
}

TEST_F(RangeFill, WholePageWriteReplacesATupleBlock) {
    const float tuple[] = {1, 2, 3, 4, 5};
    PageAttribute<float> a(5);
    a.reset(1024, tuple);
    PageAttribute<float> copy(a);
    ASSERT_EQ(formOf(a, 0), Form::Block);
    // Both stores refer to one tuple block. After `a` replaces its page the count must fall to 1,
    // showing that `a` let go of the block without altering it for the copy.
    ASSERT_EQ(refsOf(a, 0), 2);
    writeRamp(a, 0, 1024, 0.0f);
    EXPECT_EQ(formOf(a, 0), Form::Data);
    EXPECT_EQ(refsOf(copy, 0), 1);
    EXPECT_EQ(copy.get(500, 4), 5.0f);
    EXPECT_EQ(a.get(500, 4), 500.0f);
}

TEST_F(RangeFill, LastPartialPageCountsAsWholeUpToTheSize) {
    PageAttribute<float> a(1);
    a.resize(1500);
    // A single differing value turns page 1 into a data page, so there is memory whose address can
    // be compared.
    a.set(1400, 0, 9.0f);
    PageAttribute<float> copy(a);
    const void* shared = memoryOf(a, 1);
    writeRamp(a, 1024, 1500, 0.0f);  // page 1 whole: a new page, nothing copied
    EXPECT_NE(memoryOf(a, 1), shared);
    EXPECT_EQ(memoryOf(copy, 1), shared);
    EXPECT_EQ(a.get(1400, 0), 1400.0f);
    EXPECT_EQ(copy.get(1400, 0), 9.0f);
}

TEST_F(RangeFill, PartialWriteIntoSharedPagesCopiesThem) {
    PageAttribute<float> a(1);
    a.resize(3000);
    for (int64_t i = 0; i < 3000; ++i) {
        a.set(i, 0, -1.0f);
    }
    PageAttribute<float> copy(a);
    // The range crosses from page 0 into page 1 and covers neither fully, so both must be copied
    // with their old values before the write. Page 2 is not touched and stays shared.
    writeRamp(a, 1000, 1100, 0.0f);
    for (int64_t p = 0; p < 2; ++p) {
        EXPECT_NE(memoryOf(a, p), memoryOf(copy, p));
        EXPECT_EQ(refsOf(a, p), 1);
    }
    EXPECT_EQ(memoryOf(a, 2), memoryOf(copy, 2));
    EXPECT_EQ(a.get(999, 0), -1.0f);
    EXPECT_EQ(a.get(1000, 0), 1000.0f);
    EXPECT_EQ(a.get(1100, 0), -1.0f);
    for (int64_t i = 0; i < 3000; i += 50) {
        ASSERT_EQ(copy.get(i, 0), -1.0f);
    }
}

// prepareRangeWrite() must leave a data page with a single owner, whatever form the page had. The
// `whole` flag says that the caller will overwrite the full page, so old values need not be
// carried over; they do remain when the page was already private, because its memory is used as it
// is.
TEST_F(RangeFill, PrepareRangeWriteByPageForm) {
    enum class Start { Inline, Zero, Block, Shared, Private };
    struct Case {
        const char* name;
        Start start;
        bool whole;
        bool keepsValues;  // the old values are still readable afterwards
    };
    const Case cases[] = {
        {"inline, part", Start::Inline, false, true},   {"inline, whole", Start::Inline, true, false},
        {"zero, part", Start::Zero, false, true},       {"zero, whole", Start::Zero, true, false},
        {"block, part", Start::Block, false, true},     {"block, whole", Start::Block, true, false},
        {"shared, part", Start::Shared, false, true},   {"shared, whole", Start::Shared, true, false},
        {"private, part", Start::Private, false, true}, {"private, whole", Start::Private, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four ints are too wide for the inline form, so a constant page of them becomes a tuple
        // block, while a single int is stored inline.
        const bool wide = c.start == Start::Block;
        PageAttribute<int> a(wide ? 4 : 1);
        a.resize(1024);
        const int tuple[] = {6, 6, 6, 6};
        if (c.start != Start::Zero) {
            a.setRange(0, 1024, tuple);
        }
        // One value that differs from the 6s forces a data page, the starting point for both the
        // shared and the private case.
        if (c.start == Start::Shared || c.start == Start::Private) {
            a.set(0, 0, 1);
        }
        // In the shared case this copy holds the second reference. In the other cases it is an
        // unrelated empty store and has no effect on `a`.
        PageAttribute<int> other(c.start == Start::Shared ? a : PageAttribute<int>(1));
        // A constant page has no data memory to reuse, so null stands in for it, and the address
        // comparison below is then false as expected.
        const void* before = formOf(a, 0) == Form::Data ? memoryOf(a, 0) : nullptr;
        const int expected = c.start == Start::Zero ? 0 : 6;

        a.prepareRangeWrite(a.slot(0), c.whole);
        ASSERT_EQ(formOf(a, 0), Form::Data);
        EXPECT_EQ(refsOf(a, 0), 1);
        EXPECT_EQ(memoryOf(a, 0) == before, c.start == Start::Private);
        if (c.keepsValues) {
            // Elements 500 and 1023 were not changed by the single write to element 0, so they
            // show whether the old contents were kept.
            EXPECT_EQ(a.get(500, 0), expected);
            EXPECT_EQ(a.get(1023, a.tupleSize() - 1), expected);
        }
        if (c.start == Start::Shared) {
            EXPECT_EQ(refsOf(other, 0), 1);
            EXPECT_EQ(other.get(0, 0), 1);
        }
    }
}

TEST_F(RangeFill, StoreVec3PagesInParallel) {
    const int64_t n = 5000;
    std::vector<float> triples(static_cast<std::size_t>(n) * 3);
    for (std::size_t i = 0; i < triples.size(); ++i) {
        triples[i] = static_cast<float>(i) * 0.5f;
    }
    PageAttribute<float> a(3);
    a.resize(n);
    // The copy shares the pages of `a` as they were before the store, so its last element must
    // still read 0 afterwards.
    PageAttribute<float> before(a);
    const int64_t id = a.dataId();
    zv::geo::parallelForPages(n, [&](int64_t first, int64_t last) {
        // Element bounds become page numbers, with the end rounded up so that a short last page is
        // included: (5000 + 1023) / 1024 = 5 pages. Workers write separate pages, so they do not
        // meet in the same memory.
        a.storeVec3Pages(triples.data(), n, first / kPageSize, (last + kPageSize - 1) / kPageSize);
    });
    for (int64_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(a.get(i, c), triples[static_cast<std::size_t>(i * 3 + c)]);
        }
    }
    EXPECT_NE(a.dataId(), id);
    EXPECT_EQ(before.get(4999, 2), 0.0f);
}

TEST_F(RangeFill, StoreVec3PagesClampsToCountAndSize) {
    std::vector<float> triples(3000 * 3, 2.0f);
    PageAttribute<float> a(3);
    a.resize(2500);
    // Pages 1 to 4 are requested, but the source count of 2000 ends the write inside page 1.
    // Elements 2000 to 2499 exist in the store and must keep their zeros.
    a.storeVec3Pages(triples.data(), 2000, 1, 5);  // elements 1024..1999
    EXPECT_EQ(a.get(1023, 0), 0.0f);
    EXPECT_EQ(a.get(1024, 0), 2.0f);
    EXPECT_EQ(a.get(1999, 2), 2.0f);
    EXPECT_EQ(a.get(2000, 0), 0.0f);

    PageAttribute<float> two(2);
    two.resize(10);
    const int64_t id = two.dataId();
    // A store without three components is refused outright: no value is written and the id stays.
    two.storeVec3Pages(triples.data(), 10, 0, 1);
    EXPECT_EQ(two.get(9, 1), 0.0f);
    EXPECT_EQ(two.dataId(), id);
}

TEST_F(RangeFill, FillRangeMakesConstantPages) {
    PageAttribute<int> a(1);
    a.resize(3000);
    a.set(5, 0, 1);
    a.set(2999, 0, 1);
    // The last page is short, 2048 to 2999, yet it is filled up to the size and so becomes
    // constant like the full ones.
    a.fillRange(0, 3000, 7);
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_EQ(formOf(a, p), Form::Inline);
    }
    EXPECT_EQ(a.get(2951, 0), 7);
    EXPECT_EQ(a.get(2999, 0), 7);
}

TEST_F(RangeFill, FillRangeOnPartOfAPageCompactsOnlyWhenUniform) {
    struct Case {
        int head;  // value of elements 0 to 9
        Form form;
    };
    // After the fill, elements 10 to 1023 are 7. With a head of 3 the page holds two values and
    // stays a data page; with a head of 7 it is uniform and shrinks to the inline form.
    for (const Case c : {Case{3, Form::Data}, Case{7, Form::Inline}}) {
        SCOPED_TRACE(c.head);
        PageAttribute<int> a(1);
        a.resize(3000);
        for (int64_t i = 0; i < 10; ++i) {
            a.set(i, 0, c.head);
        }
        a.set(500, 0, 1);  // a data page even when the head is already 7
        const int64_t id = a.dataId();
        a.fillRange(10, 1024, 7);
        EXPECT_EQ(formOf(a, 0), c.form);
        EXPECT_EQ(a.get(9, 0), c.head);
        EXPECT_EQ(a.get(10, 0), 7);
        EXPECT_EQ(a.get(500, 0), 7);
        // The range ends exactly where page 1 begins, so that page must keep its zero form.
        EXPECT_EQ(formOf(a, 1), Form::Zero);
        EXPECT_EQ(a.dataId(), id);  // callers renew the id themselves
    }
}

TEST_F(RangeFill, FillRangeOfWideTuples) {
    struct Case {
        int value;
        Form form;
    };
    // Filling with 0 must give the shared zero form rather than a block of zeros; another value
    // needs a tuple block, as four ints do not fit inline.
    for (const Case c : {Case{0, Form::Zero}, Case{5, Form::Block}}) {
        SCOPED_TRACE(c.value);
        PageAttribute<int> a(4);
        a.resize(2048);
        a.set(3, 2, 9);
        a.fillRange(0, 2048, c.value);
        EXPECT_EQ(formOf(a, 0), c.form);
        EXPECT_EQ(formOf(a, 1), c.form);
        EXPECT_EQ(a.get(3, 2), c.value);
    }

    PageAttribute<long long> positions(1);
    positions.resize(1500);
    positions.set(3, 4);
    positions.fillRange(0, 1500, -1);
    EXPECT_EQ(formOf(positions, 0), Form::Inline);
    EXPECT_EQ(positions.get(3, 0), -1);
    EXPECT_EQ(positions.get(1499, 0), -1);

    // Ranges past the store are clamped to it.
    PageAttribute<int> small(1);
    small.resize(5);
    small.fillRange(-3, 1 << 20, 2);
    EXPECT_EQ(small.get(0, 0), 2);
    EXPECT_EQ(small.get(4, 0), 2);
    // A reversed range holds no elements, so the 2 from the fill before must remain.
    small.fillRange(4, 2, 9);
    EXPECT_EQ(small.get(4, 0), 2);

    PageAttribute<long long> pairs(2);
    pairs.resize(10);
    // 2^40 does not fit in 32 bits, so a fill that narrowed the value on its way would show up in
    // the last component.
    pairs.fillRange(0, 10, 1LL << 40);
    EXPECT_EQ(formOf(pairs, 0), Form::Block);
    EXPECT_EQ(pairs.get(9, 1), 1LL << 40);
}

TEST_F(RangeFill, CopyVec3Range) {
    PageAttribute<float> a(3);
    a.resize(2100);
    const float constant[] = {7, 8, 9};
    // This leaves three page forms side by side: page 0 with data, page 1 constant, and page 2
    // still zero. The first case below, 1000 to 2099, reads from all three.
    a.setRange(1024, 2048, constant);  // page 1 constant
    for (int64_t i = 0; i < 1024; ++i) {
        for (int c = 0; c < 3; ++c) {
            a.set(i, c, static_cast<float>(i * 10 + c));
        }
    }

    struct Case {
        const char* name;
        int64_t first;
        int64_t last;
        int stride;
    };
    const Case cases[] = {
        {"stride 3 over data and constant pages", 1000, 2100, 3},
        {"stride 4", 1020, 1030, 4},
        {"stride 5 from before the start", -5, 20, 5},
        {"last past the size", 2090, 5000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same clamping as the copy is done here to size the buffer. For a first of -5, output
        // starts with element 0 at the front of the buffer, with no gap for the five missing
        // elements.
        const int64_t begin = std::max<int64_t>(c.first, 0);
        const int64_t end = std::min<int64_t>(c.last, 2100);
        std::vector<float> out(static_cast<std::size_t>((end - begin) * c.stride), -1.0f);
        a.copyVec3Range(c.first, c.last, out.data(), c.stride);
        for (int64_t i = begin; i < end; ++i) {
            const float* e = out.data() + (i - begin) * c.stride;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(e[k], a.get(i, k)) << i;
            }
            // With a stride above 3, the floats between tuples belong to the caller and must still
            // hold the -1 they were filled with.
            for (int k = 3; k < c.stride; ++k) {
                ASSERT_EQ(e[k], -1.0f);
            }
        }
    }
}

TEST_F(RangeFill, CopyVec3RangeWritesNothingWhenItCannot) {
    PageAttribute<float> a(3);
    a.resize(100);
    PageAttribute<float> two(2);
    two.resize(100);
    PageAttribute<int> ints(3);
    ints.resize(50);
    ints.set(3, 1, 42);

    std::array<float, 32> out;
    // The value -1 occurs nowhere in these stores, so an output float that still holds it was not
    // written.
    out.fill(-1.0f);
    a.copyVec3Range(200, 300, out.data(), 3);  // first beyond the size
    a.copyVec3Range(10, 5, out.data(), 3);     // empty
    a.copyVec3Range(0, 5, out.data(), 2);      // stride below 3
    two.copyVec3Range(0, 5, out.data(), 3);    // two components
    a.copyVec3Range(0, 5, nullptr, 3);
    for (const float v : out) {
        EXPECT_EQ(v, -1.0f);
    }

    // The same buffer is used for a valid copy: 10 elements of 3 floats fill the first 30 of its
    // 32 places with zeros, replacing the -1s.
    a.copyVec3Range(0, 10, out.data(), 3);  // zero pages give zeros
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(out[static_cast<std::size_t>(k)], 0.0f);
    }

    std::array<int, 12> iout{};
    ints.copyVec3Range(2, 6, iout.data(), 3);
    // Output starts at element 2, so component 1 of element 3 lands at (3 - 2) * 3 + 1 = 4.
    EXPECT_EQ(iout[4], 42);
}

}  // namespace
