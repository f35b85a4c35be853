/*
 * Exercises copying a paged store through an index map, and rewriting it from a value function,
 * with the emphasis on which pages end up shared with the source. A page spans 1024 elements. Each
 * test builds a source, usually makes the output a copy of it so that both hold the same pages,
 * runs the call and then compares page memory, reference counts and the data id besides the
 * values. The last two tests go one level up, to whole attributes, where the stores must match in
 * shape and string ids are handled as plain integers.
 */
#include "core/subset_copy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/attribute.h"
#include "core/strings_table.h"
#include "memory_live_bytes.h"
#include "page_test_support.h"

namespace zv::geo {
namespace {

using namespace pagetest;

using SubsetCopy = LiveBytesTest;
using Map = std::function<int64_t(int64_t)>;

// 3000 elements fill pages 0 and 1 and leave 952 on page 2, so tests of this size include a partly
// filled last page.
constexpr int64_t kCount = 3000;

// Element i holds (i, -i, 0.5 i).
float valueOf(int64_t i, int64_t c) {
    // Indices below 3000 and their halves are exact in a float, so the tests can compare with
    // plain equality.
    const float base = static_cast<float>(i);
    return c == 0 ? base : (c == 1 ? -base : 0.5f * base);
}

// The returned store is the sole holder of its pages; the reference counts asserted later start
// from one per page.
PageAttribute<float> makeSource(int64_t n) {
    PageAttribute<float> store(3, nullptr);
    store.resize(n);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t c = 0; c < 3; ++c) {
            store.set(i, c, valueOf(i, c));
        }
    }
    return store;
}

// One map and the page layout it must give. The map takes an output index to a source index, and n
// is the output's element count, so pages has one entry per 1024 elements of n, rounded up.
struct MapCase {
    const char* label;
    int64_t n;
    Map map;
    // Per output page: the source page it must hold, or -1 for a gathered one.
    std::vector<int64_t> pages;
    // True if the output's data id must survive the call, which needs both the count and the page
    // slots to stay as they were.
    bool keepsDataId;
};

// A page can be shared if its elements map to consecutive source elements beginning at a page
// start. With the middle page dropped, output 1024 maps to 2048, the start of source page 2, so
// that page is shared. With element 5 dropped, output 1024 maps to 1025, in the middle of a page,
// and page 0 breaks its run at 5, so all three pages are gathered.
TEST_F(SubsetCopy, PagesAreSharedWhereTheMapRunsFromAPageStart) {
    const MapCase cases[] = {
        {"every element in place", kCount, [](int64_t i) { return i; }, {0, 1, 2}, true},
        {"the first page dropped", kCount - 1024, [](int64_t i) { return i + 1024; }, {1, 2}, false},
        {"the last 100 dropped", kCount - 100, [](int64_t i) { return i; }, {0, 1, 2}, false},
        {"element 5 dropped", kCount - 1, [](int64_t i) { return i < 5 ? i : i + 1; }, {-1, -1, -1}, false},
        {"the middle page dropped",
         kCount - 1024,
         [](int64_t i) { return i < 1024 ? i : i + 1024; },
         {0, 2},
         false},
        {"reversed", kCount, [](int64_t i) { return kCount - 1 - i; }, {-1, -1, -1}, false},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.label);
        const PageAttribute<float> source = makeSource(kCount);
        PageAttribute<float> out(source);
        const int64_t id = out.dataId();
        // Taken after the output was copied from the source, so the comparison below measures the
        // element copy alone.
        const uint64_t before = MemoryTracker::liveBytes();
        copyElementsFrom(out, source, c.n, c.map);

        ASSERT_EQ(out.size(), c.n);
        bool gathered = false;
        for (std::size_t k = 0; k < c.pages.size(); ++k) {
            const int64_t expected = c.pages[k];
            gathered = gathered || expected < 0;
            if (expected >= 0) {
                EXPECT_EQ(memoryOf(out, static_cast<int64_t>(k)), memoryOf(source, expected)) << "page " << k;
            } else {
                EXPECT_EQ(formOf(out, static_cast<int64_t>(k)), Form::Data);
                // A gathered page belongs to the output alone; a higher count would mean that it
                // is still tied to another store.
                EXPECT_EQ(refsOf(out, static_cast<int64_t>(k)), 1) << "page " << k;
            }
        }
        if (!gathered) {
            EXPECT_LE(MemoryTracker::liveBytes(), before) << "sharing allocates nothing";
        }
        // Dropping the last 100 elements still shares all three pages, yet the id must change
        // because the count did.
        EXPECT_EQ(out.dataId() == id, c.keepsDataId);
        for (int64_t i = 0; i < c.n; i += 13) {
            for (int64_t comp = 0; comp < 3; ++comp) {
                ASSERT_EQ(out.get(i, comp), valueOf(c.map(i), comp)) << "element " << i;
            }
        }
        // The output began on the source's own pages, so a gather that wrote in place would show
        // up here.
        for (int64_t i = 0; i < kCount; i += 101) {
            ASSERT_EQ(source.get(i, 1), valueOf(i, 1)) << "the source is unchanged";
        }
    }
}

// Follows the reference counts through a copy that shifts pages, a repeat of it and the output's
// destruction.
TEST_F(SubsetCopy, SharingMovesReferencesWithoutFreeingSharedPages) {
    const PageAttribute<float> source = makeSource(kCount);
    {
        PageAttribute<float> out(source);
        ASSERT_EQ(refsOf(source, 0), 2);
        // The output's slots change from source pages 0, 1, 2 to 1, 2, 2: slot 0 now holds page 1
        // and slot 1 holds page 2, while slot 2 keeps what it had. Counting the source's own
        // reference, that gives 1, 2 and 3.
        copyElementsFrom(out, source, kCount - 1024, [](int64_t i) { return i + 1024; });
        EXPECT_EQ(refsOf(source, 0), 1) << "the output let go of page 0";
        EXPECT_EQ(refsOf(source, 1), 2);
        // Output page 1, and the output's slot 2 past its new size.
        EXPECT_EQ(refsOf(source, 2), 3);
        // Once more with the same map: every page already holds its slot.
        const int64_t id = out.dataId();
        copyElementsFrom(out, source, kCount - 1024, [](int64_t i) { return i + 1024; });
        EXPECT_EQ(out.dataId(), id);
        EXPECT_EQ(refsOf(source, 1), 2);
    }
    // Destroying the output returns its references, including the one in the slot past its size.
    EXPECT_EQ(refsOf(source, 1), 1);
    EXPECT_EQ(refsOf(source, 2), 1);
}

// With 512 elements the table is smaller than one page. Even an identity map onto the same data
// then gets new memory and a new id, unlike the identity case with 3000 elements.
TEST_F(SubsetCopy, SmallTablesAreAlwaysGathered) {
    const PageAttribute<float> source = makeSource(512);
    PageAttribute<float> out(source);
    const int64_t id = out.dataId();
    copyElementsFrom(out, source, 512, [](int64_t i) { return i; });
    EXPECT_NE(out.dataId(), id);
    EXPECT_NE(memoryOf(out, 0), memoryOf(source, 0));
    EXPECT_EQ(out.get(511, 2), valueOf(511, 2));
}

// A negative source index stands for the output's own default tuple. The map mixes such gaps with
// elements taken from constant blocks, so a gathered page has to be filled out element by element.
TEST_F(SubsetCopy, NegativeMapGivesDefaultsAndConstantsAreExpanded) {
    const double defaults[4] = {1, 2, 3, 4};
    PageAttribute<int> source(4, nullptr);
    const int block[4] = {9, 8, 7, 6};
    source.reset(kCount, block);  // every page a tuple block
    // Element 2500 lies on page 2, so this write leaves page 0 a block, which the end of the test
    // relies on.
    source.set(2500, 3, 5);
    PageAttribute<int> out(4, defaults);
    out.resize(10);
    // The count grows from 10 to 1030, so the output spans two pages, with 6 elements on the
    // second.
    copyElementsFrom(out, source, 1030, [](int64_t i) -> int64_t {
        if (i % 3 == 0) {
            return -1;
        }
        return i == 1 ? 2500 : (i < 1024 ? i : i + 1024);
    });
    // Elements 0 and 3 are divisible by 3 and take the defaults, element 1 reads 2500 with its
    // changed last component, and element 2 reads the plain tuple.
    const std::vector<std::vector<int>> expected = {{1, 2, 3, 4}, {9, 8, 7, 5}, {9, 8, 7, 6}, {1, 2, 3, 4}};
    for (int64_t i = 0; i < 4; ++i) {
        for (int64_t c = 0; c < 4; ++c) {
            EXPECT_EQ(out.get(i, c), expected[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)])
                << "element " << i;
        }
    }
    // 1029 is divisible by 3 and gives the default; 1028 is not and reads source element 2052, on
    // page 2.
    EXPECT_EQ(out.get(1029, 0), 1);
    EXPECT_EQ(out.get(1028, 3), 6);

    PageAttribute<int> fromConstant(4, nullptr);
    // The map starts at source element 1, so the run does not begin at a page start.
    copyElementsFrom(fromConstant, source, 100, [](int64_t i) { return i + 1; });
    EXPECT_EQ(formOf(fromConstant, 0), Form::Data) << "a gathered page stays a data page";
    EXPECT_EQ(fromConstant.get(99, 0), 9);
    EXPECT_EQ(fromConstant.get(99, 3), 6);
    EXPECT_EQ(formOf(source, 0), Form::Block);
    EXPECT_EQ(refsOf(source, 0), 1);
}

// Pages stored as a single tuple follow the same sharing rules and reference counts as data pages.
TEST_F(SubsetCopy, ConstantTupleBlocksAreSharedByReference) {
    PageAttribute<long long> source(2, nullptr);
    const long long tuple[2] = {4, 5};
    source.reset(kCount, tuple);
    PageAttribute<long long> out(source);
    ASSERT_EQ(formOf(source, 1), Form::Block);
    ASSERT_EQ(refsOf(source, 1), 2);
    copyElementsFrom(out, source, kCount - 1024, [](int64_t i) { return i + 1024; });
    EXPECT_EQ(memoryOf(out, 0), memoryOf(source, 1));
    EXPECT_EQ(memoryOf(out, 1), memoryOf(source, 2));
    EXPECT_EQ(refsOf(source, 0), 1);
    EXPECT_EQ(refsOf(source, 1), 2);
    // Output page 1, and the output's slot 2 past its new size.
    EXPECT_EQ(refsOf(source, 2), 3);
    // The last output element, 1975, reads source element 2999.
    EXPECT_EQ(out.get(1975, 1), 5);
}

TEST_F(SubsetCopy, DuplicatesAndEmptyCounts) {
    const PageAttribute<float> source = makeSource(kCount);
    PageAttribute<float> out(source);
    // Several outputs may name the same source element; all three read element 7, whose component
    // 1 is -7.
    copyElementsFrom(out, source, 3, [](int64_t) { return 7; });
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.get(i, 1), valueOf(7, 1));
    }
    const int64_t id = out.dataId();
    copyElementsFrom(out, source, 0, [](int64_t i) { return i; });
    EXPECT_EQ(out.size(), 0);
    EXPECT_NE(out.dataId(), id) << "the count changed";
    const int64_t emptyId = out.dataId();
    // Going from zero elements to zero changes nothing, so the id stays.
    copyElementsFrom(out, source, 0, [](int64_t i) { return i; });
    EXPECT_EQ(out.dataId(), emptyId);
}

// One value function over element indices, with the page sharing expected when the source holds 2
// * i.
struct ValuesCase {
    const char* label;
    std::function<long long(int64_t)> value;
    // Per page: whether it must still hold the source's slot.
    std::vector<bool> shared;
    bool keepsDataId;
};

// Sharing is decided page by page from the values: changing element 1500 costs only page 1, which
// covers 1024 to 2047, its own copy.
TEST_F(SubsetCopy, WriteChangedSharesPagesWhoseValuesStayTheSame) {
    const ValuesCase cases[] = {
        {"unchanged values", [](int64_t i) { return 2 * i; }, {true, true, true}, true},
        {"one changed value on page 1",
         [](int64_t i) { return i == 1500 ? -1 : 2 * i; },
         {true, false, true},
         false},
        {"every value shifted", [](int64_t i) { return 2 * i + 1; }, {false, false, false}, false},
    };
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.label);
        PageAttribute<long long> source(1, nullptr);
        source.resize(kCount);
        for (int64_t i = 0; i < kCount; ++i) {
            source.set(i, 2 * i);
        }
        PageAttribute<long long> out(source);
        const int64_t id = out.dataId();
        writeChanged(out, source, c.value);
        for (std::size_t k = 0; k < c.shared.size(); ++k) {
            EXPECT_EQ(memoryOf(out, static_cast<int64_t>(k)) == memoryOf(source, static_cast<int64_t>(k)),
                      c.shared[k])
                << "page " << k;
        }
        EXPECT_EQ(out.dataId() == id, c.keepsDataId);
        for (int64_t i = 0; i < kCount; i += 7) {
            ASSERT_EQ(out.get(i, 0), c.value(i)) << i;
        }
        // The source must keep 2 * 1500 even where the output wrote another value for that
        // element.
        EXPECT_EQ(source.get(1500, 0), 3000);
    }
}

TEST_F(SubsetCopy, WriteChangedTakesBackSourcePagesAndWritesSmallTables) {
    PageAttribute<long long> source(1, nullptr);
    source.resize(kCount);
    for (int64_t i = 0; i < kCount; ++i) {
        source.set(i, i);
    }
    PageAttribute<long long> out(1, nullptr);
    // The output starts on pages of its own and is 10 elements shorter. Its last page has 942
    // values, and their equality is enough to take the source's page of 952.
    out.resize(kCount - 10);
    writeChanged(out, source, [](int64_t i) { return static_cast<long long>(i); });
    for (int64_t k = 0; k < 3; ++k) {
        EXPECT_EQ(memoryOf(out, k), memoryOf(source, k)) << "equal values share the source page";
    }

    PageAttribute<long long> small(1, nullptr);
    small.resize(100);
    PageAttribute<long long> smallOut(small);
    const int64_t id = smallOut.dataId();
    writeChanged(smallOut, small, [](int64_t) { return 0LL; });
    EXPECT_NE(smallOut.dataId(), id) << "a table under 1024 elements is written";
    EXPECT_EQ(smallOut.get(99, 0), 0);
}

// Storage type and tuple size must both match. A refused copy returns false and leaves the
// target's count and data id untouched; the element counts of matching stores may differ, as the
// last copy shows.
TEST_F(SubsetCopy, AttributeCopyRefusesStoresOfAnotherShape) {
    StringsTable strings;
    {
        Attribute floats(&strings, "a", Storage::Float, 3, 0, 4, nullptr);
        Attribute ints(&strings, "b", Storage::Int, 3, 0, 4, nullptr);
        Attribute pairs(&strings, "c", Storage::Float, 2, 0, 4, nullptr);
        const int64_t intsId = ints.dataId();
        const int64_t pairsId = pairs.dataId();
        EXPECT_FALSE(copyAttributeValues(ints, floats, 2, [](int64_t i) { return i; }));
        EXPECT_FALSE(copyAttributeValues(pairs, floats, 2, [](int64_t i) { return i; }));
        EXPECT_EQ(std::get<0>(ints.values).size(), 4);
        EXPECT_EQ(std::get<2>(pairs.values).size(), 4);
        EXPECT_EQ(ints.dataId(), intsId);
        EXPECT_EQ(pairs.dataId(), pairsId);
        Attribute more(&strings, "d", Storage::Float, 3, 0, 1, nullptr);
        EXPECT_TRUE(copyAttributeValues(more, floats, 2, [](int64_t i) { return i; }));
        EXPECT_EQ(std::get<2>(more.values).size(), 2);
    }
}

// The scopes set the order of destruction: the output goes first, then the source, and the table
// outlives both. The id must survive the first step and end with the second, which shows that the
// source's reference is the only one.
TEST_F(SubsetCopy, StringIdsAreCopiedAsIntegersWithoutReferences) {
    StringsTable strings;
    int32_t id = StringsTable::INVALID_HANDLE;
    {
        Attribute source(&strings, "s", Storage::String, 1, 0, 3, nullptr);
        id = source.addString("text");
        std::get<0>(source.values).set(2, 0, id);
        {
            Attribute out(&strings, "s", Storage::String, 1, 0, 0, nullptr);
            // The map reverses the order, so output element 0 receives the id stored in source
            // element 2.
            ASSERT_TRUE(copyAttributeValues(out, source, 2, [](int64_t i) { return 2 - i; }));
            EXPECT_EQ(std::get<0>(out.values).get(0, 0), id);
            EXPECT_FALSE(out.stringIds.contains(id));
        }
        EXPECT_TRUE(strings.isValid(id)) << "the copy dropped a reference it never took";
    }
    EXPECT_FALSE(strings.isValid(id)) << "the copy took a reference";
}

}  // namespace
}  // namespace zv::geo
