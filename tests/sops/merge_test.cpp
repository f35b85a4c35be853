/*
 * Checks how the merge node gathers its connected inputs into one output. One-point sources with x
 * = 2 and x = 5, plus one that reports no geometry, are wired into chosen slots; after a cook, the
 * x values read back show which input landed where. The cook count and the identity of the output
 * geometry are checked too, since emptying the inputs has to change the output in place.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"
#include "sops/network/merge.h"

namespace zv {
namespace {

// An upstream operator whose output the test fills; without geometry it
// reports none.
class SourceSop : public SopNode {
public:
    SourceSop(StringsTable* strings, double x, bool hasGeometry = true)
        : SopNode(9, TrackedString("source"), strings, 0, 0, 1), hasGeometry_(hasGeometry) {
        output()->setPointCount(1);
        output()->P()->setFromDouble(0, 0, x);
    }
    geo::Detail* outputGeo(int n) const override { return hasGeometry_ ? SopNode::outputGeo(n) : nullptr; }

private:
    bool hasGeometry_;
};

class MergeOperatorTest : public testing::Test {
protected:
    void TearDown() override {
        // Goes over every slot, connected or not, while the sources are still alive.
        for (int i = 0; i < merge.inputCount(); ++i) {
            merge.disconnect(i);
        }
    }
    std::vector<double> xs() {
        const geo::Detail& d = *merge.outputGeo(0);
        std::vector<double> out;
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            out.push_back(d.P()->getAsDouble(p, 0));
        }
        return out;
    }

    StringsTable strings;
    SourceSop a{&strings, 2};
    SourceSop b{&strings, 5};
    SourceSop empty{&strings, 7, false};
    Merge merge{1, TrackedString("merge1"), &strings, 0};
};

TEST_F(MergeOperatorTest, HasTenLabelledInputsAndNoParameters) {
    EXPECT_EQ(merge.inputCount(), 10);
    EXPECT_EQ(merge.outputCount(), 1);
    EXPECT_EQ(merge.parms().count(), 0);
    EXPECT_EQ(merge.inputLabel(0), "Input 1");
    EXPECT_EQ(merge.inputLabel(9), "Input 10");
}

TEST_F(MergeOperatorTest, MergesConnectedInputsInSlotOrderWithoutGaps) {
    // Slots are filled out of order: 2 goes to slot 4, 5 to slot 1. The result follows slot
    // numbers, hence 5, 2, and slot 2 adds nothing.
    ASSERT_TRUE(merge.connect(4, &a, 0));
    ASSERT_TRUE(merge.connect(1, &b, 0));
    ASSERT_TRUE(merge.connect(2, &empty, 0));
    geo::Detail* out = merge.outputGeo(0);
    merge.cook();
    EXPECT_EQ(merge.outputGeo(0), out);
    EXPECT_EQ(xs(), (std::vector<double>{5, 2}));
    EXPECT_EQ(merge.cookCount(), 1);
    merge.disconnect(1);
    merge.cook();
    EXPECT_EQ(xs(), std::vector<double>{2});
    EXPECT_EQ(merge.cookCount(), 2);
}

TEST_F(MergeOperatorTest, WithoutInputsTheOutputIsEmptiedInPlace) {
    ASSERT_TRUE(merge.connect(0, &a, 0));
    merge.cook();
    ASSERT_EQ(merge.outputGeo(0)->pointCount(), 1);
    // Holding the pointer keeps the old geometry alive, so a replacement could not reappear at the
    // same address and pass for it.
    const std::shared_ptr<geo::Detail> held = merge.outputDetail(0);
    merge.disconnect(0);
    merge.cook();
    EXPECT_EQ(merge.outputDetail(0), held);
    EXPECT_EQ(held->pointCount(), 0);
    EXPECT_EQ(merge.cookCount(), 2);
}

TEST_F(MergeOperatorTest, TheSameInputMayFeedSeveralSlots) {
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(merge.connect(i, &b, 0));
    }
    merge.cook();
    // The parentheses matter: ten elements of value 5, where braces would give the two elements 10
    // and 5.
    EXPECT_EQ(xs(), std::vector<double>(10, 5));
}

}  // namespace
}  // namespace zv
