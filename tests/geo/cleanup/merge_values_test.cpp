/*
 * Checks how the values of several points are merged into one under a method code, for numbers and
 * for strings. Numbers take two steps: mergeNumericValues reduces the listed members to a
 * MergedTuple, then writeMerged stores that in an output attribute. Strings take one call to
 * mergeStringValues, which writes straight into the output. The fixture fills point attributes on
 * a shared detail, runs these steps and reads element 0 back; ties, NaN, zero weights and absent
 * weights are the edge cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/merge_values.h"

namespace zv::geo::cleanup {
namespace {

class MergeValuesTest : public testing::Test {
public:
    MergeValuesTest() : detail(&strings) {}

    // A point attribute holding one value per point.
    Attribute& values(const char* name, Storage storage, const std::vector<double>& v) {
        // The count is only ever raised, so adding a shorter attribute later does not cut off the
        // points of an earlier one.
        if (static_cast<int64_t>(v.size()) > detail.pointCount()) {
            detail.setPointCount(static_cast<int64_t>(v.size()));
        }
        Attribute* a = detail.addAttribute(AttributeOwner::Point, name, storage, 1, 0, nullptr);
        for (size_t i = 0; i < v.size(); ++i) {
            a->setFromDouble(static_cast<int64_t>(i), 0, v[i]);
        }
        return *a;
    }

    Attribute& texts(const char* name, const std::vector<const char*>& v) {
        if (static_cast<int64_t>(v.size()) > detail.pointCount()) {
            detail.setPointCount(static_cast<int64_t>(v.size()));
        }
        Attribute* a = detail.addAttribute(AttributeOwner::Point, name, Storage::String, 1, 0, nullptr);
        for (size_t i = 0; i < v.size(); ++i) {
            // A string element holds the index that addString returns, which is why text is stored
            // through the numeric setter.
            a->setFromDouble(static_cast<int64_t>(i), 0, a->addString(v[i]));
        }
        return *a;
    }

    // Merged into a fresh double attribute at element 0.
    double merge(const Attribute& source, const std::vector<int32_t>& members, int32_t method,
                 const Attribute* weight = nullptr) {
        MergedTuple merged;
        mergeNumericValues(source, members.data(), static_cast<int32_t>(members.size()), method, weight, work,
                           merged);
        // The output takes the storage of the source, so an Int source gives a result that has
        // gone through integer storage before it is read back as a double.
        Attribute out(&strings, "out", source.storage, 1, 0, 1, nullptr);
        writeMerged(out, 0, source, merged, 1);
        return out.getAsDouble(0, 0);
    }

    std::string mergeText(const Attribute& source, const std::vector<int32_t>& members, int32_t method) {
        Attribute out(&strings, "out", Storage::String, 1, 0, 1, nullptr);
        // The element starts as "kept", so a method that writes nothing can be told from one that
        // writes a string.
        out.setFromDouble(0, 0, out.addString("kept"));
        TrackedVector<TrackedString> textWork;
        TrackedVector<int32_t> positions;
        TrackedString text;
        mergeStringValues(source, out, method, nullptr, StringMergeWork{textWork, positions, text}, 0,
                          members.data(), static_cast<int32_t>(members.size()));
        std::string result;
        strings.get(static_cast<int32_t>(out.getAsDouble(0, 0)), result);
        return result;
    }

    // Declared before detail, which is given its address: members are built in this order and
    // destroyed in reverse, so the table outlives the detail.
    StringsTable strings;
    Detail detail;
    TrackedVector<double> work;
};

TEST_F(MergeValuesTest, NumericMethodsOverFloats) {
    const Attribute& v = values("v", Storage::Double, {1, 2, 3, 4, -3});
    const Attribute& w = values("w", Storage::Double, {1, 2, 3, 0, 0});
    struct Case {
        int32_t method;
        std::vector<int32_t> members;
        const Attribute* weight;
        double expected;
    };
    // Members are indices into v, and their order matters for first, last and ties. With w the
    // weighted mean of 1, 2, 3 is (1*1 + 2*2 + 3*3) / (1 + 2 + 3) = 14/6; a total weight of 0
    // gives 0. Without weights the mean and sum become the plain ones, and min or max weight takes
    // the first member listed, as it does when weights tie.
    const Case cases[] = {
        {kMergeMax, {0, 2, 1}, nullptr, 3},
        {kMergeMin, {0, 2, 1}, nullptr, 1},
        {kMergeMean, {0, 1, 2}, nullptr, 2},
        {kMergeSum, {0, 1, 2}, nullptr, 6},
        {kMergeSumSquare, {0, 1, 2}, nullptr, 14},
        {kMergeRms, {4}, nullptr, 3},
        {kMergeSumSquare, {4}, nullptr, 9},
        {kMergeFirst, {2, 0}, nullptr, 3},
        {kMergeLast, {2, 0}, nullptr, 1},
        {kMergeWeightedMean, {0, 1, 2}, &w, 14.0 / 6.0},
        {kMergeWeightedMean, {0, 1, 2}, nullptr, 2},
        {kMergeWeightedMean, {3, 4}, &w, 0},
        {kMergeWeightedSum, {0, 1, 2}, &w, 14},
        {kMergeWeightedSum, {0, 1, 2}, nullptr, 6},
        {kMergeMinWeight, {1, 0, 2}, &w, 1},
        {kMergeMaxWeight, {1, 2, 0}, &w, 3},
        {kMergeMinWeight, {1, 0}, nullptr, 2},
        {kMergeMaxWeight, {3, 4}, &w, 4},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(merge(v, c.members, c.method, c.weight), c.expected) << "method " << c.method;
    }
}

TEST_F(MergeValuesTest, ModeAndMedianTakeTheSmallestLongestRunAndTheUpperMiddle) {
    const Attribute& v = values("v", Storage::Double, {1, 1, 2, 2, 3, 4});
    // The values 1 and 2 both occur twice, and the smaller one wins.
    EXPECT_EQ(merge(v, {0, 1, 2, 3}, kMergeMode), 1);
    EXPECT_EQ(merge(v, {2, 0, 3}, kMergeMode), 2);
    // For the sorted values 1, 2, 3, 4 the median is the entry at index 4 / 2 = 2, without
    // averaging the middle pair.
    EXPECT_EQ(merge(v, {0, 2, 4, 5}, kMergeMedian), 3);
}

TEST_F(MergeValuesTest, NaNEndsModeAndMedianWithAMemberValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Attribute& v = values("v", Storage::Double, {nan, nan, 5, nan});
    // A single 5 beats three NaNs, so NaNs do not add up to a run; NaN comes out only when no
    // other value is there.
    EXPECT_EQ(merge(v, {0, 1, 2, 3}, kMergeMode), 5);
    EXPECT_TRUE(std::isnan(merge(v, {0, 1, 3}, kMergeMode)));
    EXPECT_TRUE(std::isnan(merge(v, {0, 2, 3}, kMergeMedian)));
}

TEST_F(MergeValuesTest, IntegersRoundHalvesAwayFromZero) {
    const Attribute& v = values("i", Storage::Int, {1, 2, -1, -2});
    // The means are 1.5 and -1.5, so the two checks tell rounding away from zero from truncation
    // and from rounding up.
    EXPECT_EQ(merge(v, {0, 1}, kMergeMean), 2);
    EXPECT_EQ(merge(v, {2, 3}, kMergeMean), -2);
}

TEST_F(MergeValuesTest, PickedSixtyFourBitIntegersKeepEveryBit) {
    detail.setPointCount(2);
    Attribute* a = detail.addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, nullptr);
    auto& store = std::get<PageAttribute<long long>>(a->values);
    // 2^60 + 1 needs 61 bits and a double holds 53, so one pass through a double would drop the
    // final 1. The values are therefore set and read through the typed store instead of the
    // fixture's helpers.
    const long long big = (1LL << 60) + 1;
    store.set(0, 0, big);
    store.set(1, 0, 3);
    const int32_t members[] = {0, 1};
    for (const int32_t method : {kMergeMax, kMergeFirst, kMergeMinWeight}) {
        MergedTuple merged;
        mergeNumericValues(*a, members, 2, method, nullptr, work, merged);
        Attribute out(&strings, "out", Storage::Int64, 1, 0, 1, nullptr);
        writeMerged(out, 0, *a, merged, 1);
        EXPECT_EQ(std::get<PageAttribute<long long>>(out.values).get(0, 0), big);
    }
}

TEST_F(MergeValuesTest, StringOrders) {
    const Attribute& bab = texts("s", {"b", "a", "b", "x", "y", "c", "a", "b", "d"});
    EXPECT_EQ(mergeText(bab, {0, 1, 2}, kMergeMax), "b");
    EXPECT_EQ(mergeText(bab, {0, 1, 2}, kMergeMin), "a");
    EXPECT_EQ(mergeText(bab, {3, 4}, kMergeMode), "x");
    EXPECT_EQ(mergeText(bab, {5, 6, 7, 8}, kMergeMedian), "c");
    EXPECT_EQ(mergeText(bab, {4, 3}, kMergeFirst), "y");
    EXPECT_EQ(mergeText(bab, {4, 3}, kMergeLast), "x");
    // These methods need arithmetic, which text does not have, so the output element must stay as
    // it was.
    for (const int32_t method :
         {kMergeMean, kMergeSum, kMergeSumSquare, kMergeRms, kMergeWeightedMean, kMergeWeightedSum}) {
        EXPECT_EQ(mergeText(bab, {0, 1}, method), "kept") << method;
    }
}

}  // namespace
}  // namespace zv::geo::cleanup
