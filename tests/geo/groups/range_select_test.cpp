/*
 * Pins down which positions selectRanges picks from a piece. A table of settings with the expected
 * positions drives one parameterized test, which runs each row twice: once on bare positions and
 * once through an element list. A separate test covers several pieces at once, the choice of a
 * single piece by number, and a call with no pieces. The piece offsets hold one more entry than
 * there are pieces, so piece i spans offsets[i] up to but not including offsets[i + 1].
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "geo/groups/range_select.h"

namespace zv::geo::groups {
namespace {

struct RangeCase {
    const char* label;
    int32_t method;
    int64_t start;
    int64_t end;  // end, length or partition by method
    int32_t numPartitions;
    // The first amount positions of each run of total are picked: amount 1 of total 2 takes every
    // other one, 0 takes none, and an amount above total takes them all.
    int64_t amount;
    int64_t total;
    int64_t offset;
    // Picks from the positions outside the range, and the amount and total count along those
    // alone. For range 2 to 6 of 10 that leaves 0, 1, 7, 8, 9, and every other one gives 0, 7, 9.
    bool invert;
    int32_t n;
    std::vector<int32_t> positions;
};

// With method 1 the end counts back from the last position: start 2 and end 3 of 10 give 2 to 6.
// Partition bounds are n * i / count rounded down, so 10 positions in 3 parts split at 3 and 6,
// and 2 positions leave part 0 empty.
const RangeCase kCases[] = {
    {"relative whole", 1, 0, 0, 0, 1, 1, 0, false, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"absolute first", 0, 0, 0, 0, 1, 1, 0, false, 10, {0}},
    {"absolute clamped end", 0, 2, 99, 0, 1, 1, 0, false, 10, {2, 3, 4, 5, 6, 7, 8, 9}},
    {"relative every other", 1, 2, 3, 0, 1, 2, 0, false, 10, {2, 4, 6}},
    {"offset 1", 1, 2, 3, 0, 1, 2, 1, false, 10, {3, 5}},
    {"offset -1", 1, 2, 3, 0, 1, 2, -1, false, 10, {3, 5}},
    {"inverted", 1, 2, 3, 0, 1, 2, 0, true, 10, {0, 7, 9}},
    {"length from negative start", 2, -3, 5, 0, 1, 1, 0, false, 10, {0, 1}},
    {"relative negative end", 1, 8, -2, 0, 1, 1, 0, false, 10, {8, 9}},
    {"absolute end -1", 0, 0, -1, 0, 1, 1, 0, false, 10, {}},
    {"length 0", 2, 3, 0, 0, 1, 1, 0, false, 10, {}},
    {"start past end", 0, 8, 3, 0, 1, 1, 0, false, 10, {}},
    {"start past end inverted", 0, 8, 3, 0, 1, 3, 0, true, 10, {0, 3, 6, 9}},
    {"partition 0 of 3", 3, 0, 0, 3, 1, 1, 0, false, 10, {0, 1, 2}},
    {"partition 1 of 3", 3, 0, 1, 3, 1, 1, 0, false, 10, {3, 4, 5}},
    {"partition 2 of 3", 3, 0, 2, 3, 1, 1, 0, false, 10, {6, 7, 8, 9}},
    {"small partition 0", 3, 0, 0, 3, 1, 1, 0, false, 2, {}},
    {"small partition 1", 3, 0, 1, 3, 1, 1, 0, false, 2, {0}},
    {"small partition 2", 3, 0, 2, 3, 1, 1, 0, false, 2, {1}},
    {"partition out of range", 3, 0, 3, 3, 1, 1, 0, false, 4, {}},
    {"partition out of range inverted", 3, 0, 3, 3, 1, 1, 0, true, 4, {0, 1, 2, 3}},
    {"no partitions inverted", 3, 0, 0, 0, 1, 2, 0, true, 4, {0, 2}},
    {"amount above total", 1, 0, 0, 0, 5, 3, 0, false, 4, {0, 1, 2, 3}},
    {"amount 0", 1, 0, 0, 0, 0, 3, 0, false, 4, {}},
    {"amount 0 inverted", 0, 1, 2, 0, 0, 3, 0, true, 4, {}},
};

class RangeSelectTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeSelectTest, PicksThePositions) {
    const RangeCase& c = GetParam();
    RangeSettings s;
    s.method = c.method;
    s.start = c.start;
    s.end = c.end;
    // The row's one end value goes to all three fields; the method decides which of them counts.
    s.length = c.end;
    s.partition = static_cast<int32_t>(c.end);
    s.numPartitions = c.numPartitions;
    s.amount = c.amount;
    s.total = c.total;
    s.offset = c.offset;
    s.invert = c.invert;
    TrackedVector<int32_t> result;
    // Offsets {0, n} make one piece, and a null element list makes the result the positions
    // themselves.
    selectRanges(s, TrackedVector<int32_t>{0, c.n}, nullptr, result);
    EXPECT_EQ(std::vector<int32_t>(result.begin(), result.end()), c.positions);
    // Through an element list the positions map to its elements.
    TrackedVector<int32_t> elements;
    for (int32_t i = 0; i < c.n; ++i) {
        elements.push_back(100 + i);
    }
    // Reuses the filled result, so the call must replace the old contents and not append to them.
    selectRanges(s, TrackedVector<int32_t>{0, c.n}, elements.data(), result);
    std::vector<int32_t> mapped;
    for (const int32_t p : c.positions) {
        mapped.push_back(100 + p);
    }
    EXPECT_EQ(std::vector<int32_t>(result.begin(), result.end()), mapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeSelectTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique. "offset 1" becomes offset_1 and "offset -1" becomes
                             // offset__1, so a new label must still differ after this mapping.
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(RangeSelectPieces, PartNumberRuleAndEmptyPieces) {
    RangeSettings s;
    s.method = 0;  // position 0 of a piece
    s.amount = 1;
    // Two pieces: elements 7, 8 and elements 1, 2, 3. Position 0 of each gives 7 and 1.
    const TrackedVector<int32_t> offsets{0, 2, 5};
    const int32_t elements[] = {7, 8, 1, 2, 3};
    TrackedVector<int32_t> result;
    selectRanges(s, offsets, elements, result);
    EXPECT_EQ(result, (TrackedVector<int32_t>{7, 1}));
    s.usePartNumber = true;
    // Only piece 1 is thinned by the rule; piece 0 is kept whole until keepOthers is turned off.
    s.partNumber = 1;
    selectRanges(s, offsets, elements, result);
    EXPECT_EQ(result, (TrackedVector<int32_t>{7, 8, 1}));
    s.keepOthers = false;
    selectRanges(s, offsets, elements, result);
    EXPECT_EQ(result, (TrackedVector<int32_t>{1}));
    // There is no piece 5, so the rule applies to both pieces again, even with keepOthers off.
    s.partNumber = 5;
    selectRanges(s, offsets, elements, result);
    EXPECT_EQ(result, (TrackedVector<int32_t>{7, 1}));
    // A lone offset means no pieces, and the 7 and 1 from the call before must be cleared.
    selectRanges(s, TrackedVector<int32_t>{0}, nullptr, result);
    EXPECT_TRUE(result.empty());
}

}  // namespace
}  // namespace zv::geo::groups
