/*
 * Tests how a parameter component behaves once a channel of the manager drives it. Reads through
 * evalNumeric then take the channel's value at the current time and conform it to the parameter's
 * range and type, while the stored value stays as it was. Writes through setNumeric depend on the
 * kind of channel: an expression is removed and replaced by the stored value, while a keyed
 * channel stays and gets a key at the current time.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nodes/ch/manager.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

// Parameters driven by a channel manager that resolves no references.
class ParmChannels : public testing::Test {
protected:
    // The list owns the parameter. No defaults are given, so its stored values start at 0, which
    // the tests use to see whether a store took place.
    Parm& add(int32_t type, int32_t size, const Range* range = nullptr) {
        return *list.add(Template(type, size, "p", "P", TrackedVector<double>{}, range)).parm;
    }
    void express(Parm& p, int32_t c, const char* text) {
        // ASSERT_TRUE only leaves this helper, not the calling test; the test is still marked as
        // failed, with the manager's error text.
        TrackedString error;
        ASSERT_TRUE(manager.setExpression(nullptr, &p, c, text, &error)) << error;
    }

    // Declared before the list, so it is destroyed after it and is still there when the parameters
    // go.
    ch::Manager manager{ch::Manager::Resolver{}};
    ParmsList list;
};

struct ChannelValueCase {
    const char* name;
    int32_t type;
    Range range;
    const char* expression;
    double expected;
};

class ChannelValues : public ParmChannels, public testing::WithParamInterface<ChannelValueCase> {};

TEST_P(ChannelValues, ChannelValueIsClampedAndTruncated) {
    const ChannelValueCase& c = GetParam();
    // A row with {} as its range gets no range at all, so the unranged path is tested too.
    const bool ranged = c.range.minStrict == 1 || c.range.maxStrict == 1;
    Parm& p = add(c.type, 1, ranged ? &c.range : nullptr);
    express(p, 0, c.expression);
    EXPECT_EQ(p.evalNumeric(0), c.expected);
    EXPECT_EQ(p.values[0], 0.0) << "the stored value is not touched";
}

// The conversion rounds up to 2^63, the value a saturated integer has once it is held as a double.
const double kInt64Max = static_cast<double>(std::numeric_limits<int64_t>::max());

// The order of the steps shows in the last row: 12 is clamped to 9.5 and then truncated to 9. With
// only the maximum strict, 7 becomes 1 but -5 is kept.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ChannelValues,
    testing::Values(ChannelValueCase{"IntDown", kTypeInt, {}, "2.9", 2.0},
                    ChannelValueCase{"IntNegative", kTypeInt, {}, "-2.9", -2.0},
                    ChannelValueCase{"ToggleTruncates", kTypeToggle, {}, "0.7", 0.0},
                    ChannelValueCase{"IntHuge", kTypeInt, {}, "1e300", kInt64Max},
                    ChannelValueCase{"FloatKept", kTypeFloat, {}, "2.9", 2.9},
                    ChannelValueCase{"FloatMaxOnly", kTypeFloat, {0, 1, 0, 1}, "7", 1.0},
                    ChannelValueCase{"FloatMaxOnlyLow", kTypeFloat, {0, 1, 0, 1}, "-5", -5.0},
                    ChannelValueCase{"IntRangeThenTruncate", kTypeInt, {0, 9.5, 1, 1}, "12", 9.0}),
    [](const testing::TestParamInfo<ChannelValueCase>& info) { return info.param.name; });

TEST_F(ParmChannels, ChannelFollowsTime) {
    Parm& p = add(kTypeFloat, 1);
    express(p, 0, "$T*2");
    manager.setTime(1.5);
    EXPECT_EQ(p.evalNumeric(0), 3.0);
    manager.setTime(2.0);
    EXPECT_EQ(p.evalNumeric(0), 4.0);
}

TEST_F(ParmChannels, SettingAnExpressionComponentRemovesItAndDirtiesEvenIfEqual) {
    Parm& p = add(kTypeFloat, 1);
    p.setNumeric(0, 5.0);
    express(p, 0, "5");
    const uint64_t before = p.dirtyLink.version.load();
    // Cleared by hand because setExpression has marked the link already; otherwise the check below
    // would pass without the store.
    p.dirtyLink.dirty = false;
    // The stored value and the expression are both 5, yet removing the channel counts as a change
    // in itself, so the version must rise.
    p.setNumeric(0, 5.0);
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_EQ(p.channelSlots[0], nullptr);
    EXPECT_EQ(p.evalNumeric(0), 5.0);
    EXPECT_TRUE(p.dirtyLink.dirty);
    EXPECT_GT(p.dirtyLink.version.load(), before);
    const uint64_t after = p.dirtyLink.version.load();
    p.setNumeric(0, 5.0);
    EXPECT_EQ(p.dirtyLink.version.load(), after) << "without a channel an equal value is no change";
}

TEST_F(ParmChannels, StoreReplacesTheExpressionValue) {
    Parm& p = add(kTypeInt, 1);
    express(p, 0, "8");
    // The store truncates as it would without a channel, so 3.6 reads back as 3 and the
    // expression's 8 is gone.
    p.setNumeric(0, 3.6);
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_EQ(p.evalNumeric(0), 3.0);
}

// Channels belong to single components: storing into component 0 must neither remove the
// expression on component 1 nor alter its value.
TEST_F(ParmChannels, OtherComponentsKeepTheirChannels) {
    Parm& p = add(kTypeFloat, 2);
    express(p, 1, "4");
    p.setNumeric(0, 0.0);
    EXPECT_EQ(p.dirtyLink.version.load(), 1u) << "only setExpression marked; 0 equals the stored 0";
    EXPECT_EQ(manager.channelCount(), 1);
    EXPECT_EQ(p.evalNumeric(1), 4.0);
    p.setNumeric(0, 2.0);
    EXPECT_EQ(p.evalNumeric(0), 2.0);
    EXPECT_EQ(p.evalNumeric(1), 4.0);
}

TEST_F(ParmChannels, SettingAKeyedComponentSetsAKeyInstead) {
    const Range range{0, 5, 0, 1};
    Parm& p = add(kTypeInt, 1, &range);
    // Both keys have the value 1, so the 5 read at the end can only come from the new key between
    // them.
    ch::Key first;
    first.inValue = first.value = 1.0;
    ch::Key second = first;
    second.time = 1.0;
    ASSERT_TRUE(manager.setKeys(nullptr, &p, 0, ch::KeyList{first, second}));
    manager.setTime(0.5);
    // 9.7 is clamped to the strict maximum of 5 before it goes into the key at time 0.5, so a key
    // cannot hold a value the parameter would refuse.
    p.setNumeric(0, 9.7);
    EXPECT_EQ(p.values[0], 0.0) << "the stored value is not touched";
    ch::KeyList keys;
    ASSERT_TRUE(manager.keys(&p, 0, &keys));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].time, 0.5);
    EXPECT_EQ(keys[1].value, 5.0) << "clamped and truncated first";
    EXPECT_EQ(p.evalNumeric(0), 5.0);
}

}  // namespace
}  // namespace zv::params
