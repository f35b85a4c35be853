/*
 * Drives channels with keys: replacing a whole list, adding, removing and copying out single keys,
 * and editing a value at the current time. Lists are kept sorted by time, with keys about a
 * microsecond apart treated as one. A channel lives as long as it has a key; when the last one
 * goes, its current value is frozen into the parameter. Two or more keys make a channel depend on
 * time, which decides whether setTime marks it. Keys and an expression exclude each other in one
 * slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ch_test_support.h"
#include "manager_fixture.h"
#include "nodes/ch/channel.h"
#include "nodes/ch/manager.h"
#include "nodes/params/builders.h"

namespace zv::ch {
namespace {

using test::addParm;

// A linear key whose in and out values agree, so a curve built from such keys can be worked out by
// hand. Tests that need the two sides to differ change inValue afterwards.
Key key(double time, double value) {
    Key k;
    k.time = time;
    k.value = value;
    k.inValue = value;
    k.function = kLinear;
    return k;
}

class ManagerKeysTest : public test::ManagerFixture {
protected:
    const Channel* channel(const params::Parm* parm, int32_t c) {
        return parm->channelSlots[static_cast<size_t>(c)];
    }
    KeyList keysOf(const params::Parm* parm, int32_t c) {
        KeyList out;
        EXPECT_TRUE(manager.keys(parm, c, &out));
        return out;
    }

    params::Parm* count = addParm(a, params::kTypeInt, 1, "count", {2});
};

TEST_F(ManagerKeysTest, OnlyNumericValueTypesTakeKeys) {
    params::Parm* text = addParm(a, params::kTypeString, 1, "label");
    params::Parm* button = params::addButtonParm(a.parms(), "press", "Press").parm;
    params::Parm* multi = addParm(a, params::kTypeMultiparm, 1, "items");
    params::Parm* folder = params::addFolderParm(a.parms(), "f", "F", params::kFolderTabs).parm;
    a.parms().endFolder();
    // A radio folder brings a second parameter with it, the set that holds the choice. The set can
    // be keyed while the folder itself cannot.
    params::Parm* radio = params::addFolderParm(a.parms(), "r", "R", params::kFolderRadio).parm;
    a.parms().endFolder();
    // Picked by its distance from the end, so this must run before further parameters are added.
    // The type checks below confirm the pick.
    params::Parm* radioSet = a.parms().parmAt(a.parms().count() - 2);
    params::Parm* toggle = addParm(a, params::kTypeToggle, 1, "on");
    params::Parm* menu = addParm(a, params::kTypeMenu, 1, "mode");
    ASSERT_EQ(radioSet->type, params::kTypeRadioFolderSet);
    ASSERT_EQ(radio->type, params::kTypeFolder);

    struct Case {
        params::Parm* parm;
        int32_t component;
        bool keyable;
    } cases[] = {{at, 0, true},      {at, 2, true},       {count, 0, true},  {toggle, 0, true},
                 {menu, 0, true},    {radioSet, 0, true}, {at, 3, false},    {at, -1, false},
                 {text, 0, false},   {button, 0, false},  {multi, 0, false}, {folder, 0, false},
                 {nullptr, 0, false}};
    for (const Case& c : cases) {
        // The count may grow by one at most, although two calls follow: setKeys replaces what
        // setKey made in the same slot. A refused target must not leave an empty channel behind.
        const int before = manager.channelCount();
        EXPECT_EQ(Manager::canKey(c.parm, c.component), c.keyable);
        EXPECT_EQ(manager.setKey(&a, c.parm, c.component, key(1.0, 1.0)), c.keyable);
        EXPECT_EQ(manager.setKeys(&a, c.parm, c.component, KeyList{key(1.0, 1.0)}), c.keyable);
        EXPECT_EQ(manager.channelCount(), before + (c.keyable ? 1 : 0));
        EXPECT_EQ(manager.isKeyed(c.parm, c.component), c.keyable);
    }
}

TEST_F(ManagerKeysTest, ReplacingKeysSortsTiesAndMerges) {
    // Half a microsecond after the key at 1.0, close enough to merge with it. Its in value of -1
    // disagrees with its out value of 7, and being tied, it must be brought to 7.
    Key late = key(1.0000005, 7.0);
    late.valueTied = 1;
    late.inValue = -1.0;
    const uint64_t version = at->dirtyLink.version.load();
    // Given out of order on purpose. After sorting, the keys at 1.0 and 1.0000005 collapse into
    // the later one, leaving two of three. All this counts as one change and marks once.
    ASSERT_TRUE(manager.setKeys(&a, at, 0, KeyList{key(1.0, 5.0), key(0.0, 1.0), late}));
    EXPECT_EQ(at->dirtyLink.version.load(), version + 1);
    KeyList keys = keysOf(at, 0);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].time, 0.0);
    EXPECT_EQ(keys[1].time, 1.0000005);
    EXPECT_EQ(keys[1].value, 7.0);
    EXPECT_EQ(keys[1].inValue, 7.0) << "tied before the merge";
    EXPECT_TRUE(channel(at, 0)->timeDependent());

    // Equal times: the later one in the given list wins.
    ASSERT_TRUE(manager.setKeys(&a, at, 1, KeyList{key(2.0, 1.0), key(2.0, 9.0)}));
    keys = keysOf(at, 1);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value, 9.0);
    // Two keys went in but one is left after the merge, so dependence must be judged on the merged
    // list.
    EXPECT_FALSE(channel(at, 1)->timeDependent());
    EXPECT_EQ(at->evalNumeric(1), 9.0);
}

TEST_F(ManagerKeysTest, NonFiniteTimesAreRefused) {
    const double times[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double t : times) {
        EXPECT_FALSE(manager.setKey(&a, at, 0, key(t, 1.0)));
        // One bad time refuses the whole list. The valid key at 0 is not stored either, as the
        // channel count of 0 shows.
        EXPECT_FALSE(manager.setKeys(&a, at, 0, KeyList{key(0.0, 1.0), key(t, 1.0)}));
    }
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_TRUE(manager.setKey(&a, at, 0, key(0.0, std::numeric_limits<double>::infinity())))
        << "the value is not checked here";
}

TEST_F(ManagerKeysTest, EmptyListRemovesTheChannelAndFreezesTheValue) {
    ASSERT_TRUE(manager.setKeys(&a, at, 0, KeyList{key(0.0, 4.0), key(1.0, 8.0)}));
    manager.setTime(0.5);
    // Halfway between 4 and 8 the curve gives 6, and that is what stays in the parameter, not the
    // value from before the keys.
    ASSERT_TRUE(manager.setKeys(&a, at, 0, KeyList{}));
    EXPECT_FALSE(manager.isKeyed(at, 0));
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_EQ(at->values[0], 6.0);

    const uint64_t version = at->dirtyLink.version.load();
    // Clearing a slot that has no channel still succeeds, as the wanted state already holds.
    EXPECT_TRUE(manager.setKeys(&a, at, 1, KeyList{}));
    EXPECT_EQ(at->dirtyLink.version.load(), version) << "no channel: nothing to mark";
    EXPECT_EQ(at->values[1], 2.0);
}

TEST_F(ManagerKeysTest, KeysReplaceAnExpressionAndItsEdges) {
    ASSERT_TRUE(manager.setExpression(&a, at, 0, "ch(\"b/tx\") + 1", nullptr));
    ASSERT_EQ(std::count(bt->dirtyLink.downstream.begin(), bt->dirtyLink.downstream.end(), &at->dirtyLink),
              1);
    // Kept to compare the address later: switching from expression to keys reuses the channel
    // object, but its references and their edges must go.
    const Channel* before = channel(at, 0);

    ASSERT_TRUE(manager.setKey(&a, at, 0, key(0.5, 3.0)));
    EXPECT_EQ(channel(at, 0), before) << "the channel itself is kept";
    EXPECT_EQ(std::count(bt->dirtyLink.downstream.begin(), bt->dirtyLink.downstream.end(), &at->dirtyLink),
              0);
    EXPECT_TRUE(at->dirtyLink.upstream.empty());
    EXPECT_FALSE(manager.expression(at, 0, nullptr));
    EXPECT_TRUE(channel(at, 0)->references().empty());
    EXPECT_EQ(keysOf(at, 0).size(), 1u);
    EXPECT_EQ(manager.channelCount(), 1);
    // With the old edge gone, a change in b no longer matters, and the single key gives 3 at any
    // time.
    bt->setNumeric(0, 50.0);
    EXPECT_EQ(at->evalNumeric(0), 3.0);
}

TEST_F(ManagerKeysTest, TimeDependenceFollowsTheKeyCount) {
    ASSERT_TRUE(manager.setKey(&a, at, 0, key(0.0, 0.0)));
    EXPECT_FALSE(channel(at, 0)->timeDependent());
    ASSERT_TRUE(manager.setKey(&a, at, 0, key(1.0, 10.0)));
    EXPECT_TRUE(channel(at, 0)->timeDependent());
    uint64_t version = at->dirtyLink.version.load();
    manager.setTime(0.25);
    EXPECT_EQ(at->dirtyLink.version.load(), version + 1);
    // A quarter of the way from 0 to 10 on a linear segment.
    EXPECT_DOUBLE_EQ(at->evalNumeric(0), 2.5);

    // 0.9 microseconds off the key at 1.0 still finds it. The same tolerance rejects 1.1
    // microseconds in the removal test below.
    ASSERT_TRUE(manager.removeKey(at, 0, 1.0000009));
    EXPECT_FALSE(channel(at, 0)->timeDependent());
    version = at->dirtyLink.version.load();
    // One key is a constant, so moving the time must not mark the parameter any more.
    manager.setTime(0.5);
    EXPECT_EQ(at->dirtyLink.version.load(), version);
}

TEST_F(ManagerKeysTest, RemovingKeys) {
    EXPECT_FALSE(manager.removeKey(at, 0, 0.0)) << "no channel";
    ASSERT_TRUE(manager.setExpression(&a, at, 1, "5", nullptr));
    EXPECT_FALSE(manager.removeKey(at, 1, 0.0)) << "an expression has no keys";
    EXPECT_FALSE(manager.removeKey(nullptr, 0, 0.0));

    // An integer channel accepts a fractional key. The fraction is kept in the key and is rounded
    // when the value is read or frozen: 6.6 + 0.5 truncates to 7. An expression's value is
    // truncated without that rounding.
    ASSERT_TRUE(manager.setKey(&a, count, 0, key(1.0, 6.6)));
    EXPECT_FALSE(manager.removeKey(count, 0, 1.0000011));
    EXPECT_FALSE(manager.removeKey(count, 1, 1.0));
    EXPECT_TRUE(manager.isKeyed(count, 0));

    // The only key: the channel goes and the value it gave stays, rounded and truncated.
    ASSERT_TRUE(manager.removeKey(count, 0, 1.0));
    EXPECT_FALSE(manager.isKeyed(count, 0));
    EXPECT_FALSE(manager.keys(count, 0, nullptr));
    EXPECT_EQ(count->channelSlots[0], nullptr);
    EXPECT_EQ(count->values[0], 7.0);
    EXPECT_EQ(count->evalNumeric(0), 7.0);
}

TEST_F(ManagerKeysTest, KeysAreCopiedOut) {
    EXPECT_FALSE(manager.keys(at, 0, nullptr));
    ASSERT_TRUE(manager.setKeys(&a, at, 2, KeyList{key(2.0, 1.0), key(1.0, 0.0)}));
    EXPECT_TRUE(manager.keys(at, 2, nullptr));
    // Three unrelated keys, longer than the result, so leftovers would show if the list were not
    // replaced.
    KeyList out{key(9.0, 9.0), key(8.0, 8.0), key(7.0, 7.0)};
    ASSERT_TRUE(manager.keys(at, 2, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, 1.0);
    EXPECT_EQ(out[1].time, 2.0);
    EXPECT_FALSE(manager.keys(at, 3, &out));
}

TEST_F(ManagerKeysTest, ValueEditsOnlyKeyVisibleChanges) {
    params::Parm* f = addParm(a, params::kTypeFloat, 1, "f");
    ASSERT_TRUE(manager.setKey(&a, f, 0, key(0.0, 1.0)));
    manager.setTime(2.0);
    // The edit is compared with the value now shown, both as floats. 1 + 1e-12 is the same float
    // as 1, so no key appears at time 2. Without this, a value that merely passed through a
    // control would leave keys behind.
    manager.setKeyedValue(f, 0, 1.0 + 1e-12);
    EXPECT_EQ(keysOf(f, 0).size(), 1u) << "equal in single precision";
    manager.setKeyedValue(f, 0, 1.5);
    EXPECT_EQ(keysOf(f, 0).size(), 2u);

    ASSERT_TRUE(manager.setKey(&a, count, 0, key(0.0, 2.0)));
    manager.setKeyedValue(count, 0, 2.4);
    EXPECT_EQ(keysOf(count, 0).size(), 1u) << "2.4 shows as 2";
    // Rounds to 3, which differs from the shown 2, so a key is added. It stores the raw 2.6, and
    // reading it gives 3.
    manager.setKeyedValue(count, 0, 2.6);
    const KeyList keys = keysOf(count, 0);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].value, 2.6);
    EXPECT_EQ(count->evalNumeric(0), 3.0);

    manager.setKeyedValue(at, 0, 5.0);
    EXPECT_FALSE(manager.isKeyed(at, 0)) << "no keyed channel, no change";
    EXPECT_EQ(at->values[0], 1.0);
}

TEST_F(ManagerKeysTest, ValueEditAddsOrEditsTheKeyAtTheCurrentTime) {
    Key first = key(0.0, 0.0);
    Key last = key(2.0, 4.0);
    // Set apart from the out value of 4, so the later edit at time 2 can show which side it
    // touches.
    last.inValue = 3.0;
    ASSERT_TRUE(manager.setKeys(&a, at, 0, KeyList{first, last}));
    manager.setTime(1.0);
    const uint64_t version = at->dirtyLink.version.load();
    manager.setKeyedValue(at, 0, 10.0);
    EXPECT_EQ(at->dirtyLink.version.load(), version + 1);
    KeyList keys = keysOf(at, 0);
    ASSERT_EQ(keys.size(), 3u);
    // The new key lands between its neighbours by time. It gets its own settings, tied and bezier,
    // instead of copying the linear function around it.
    const Key& added = keys[1];
    EXPECT_EQ(added.time, 1.0);
    EXPECT_EQ(added.value, 10.0);
    EXPECT_EQ(added.inValue, 10.0);
    EXPECT_EQ(added.autoSlope, 1);
    EXPECT_EQ(added.valueTied, 1);
    EXPECT_EQ(added.accelTied, 1);
    EXPECT_EQ(added.function, kBezier);
    EXPECT_EQ(added.functionParm, 1.0);
    EXPECT_EQ(at->evalNumeric(0), 10.0);

    // On an untied key only the out value changes.
    manager.setTime(2.0);
    manager.setKeyedValue(at, 0, 6.0);
    keys = keysOf(at, 0);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2].value, 6.0);
    EXPECT_EQ(keys[2].inValue, 3.0);
    EXPECT_EQ(keys[2].function, kLinear);
    // On a tied key the in value follows.
    manager.setTime(1.0);
    manager.setKeyedValue(at, 0, 12.0);
    keys = keysOf(at, 0);
    EXPECT_EQ(keys[1].value, 12.0);
    EXPECT_EQ(keys[1].inValue, 12.0);
}

TEST_F(ManagerKeysTest, ValueAtTimes) {
    EXPECT_EQ(manager.valueAt(nullptr, 0, 1.0), 0.0);
    EXPECT_EQ(manager.valueAt(at, 1, 5.0), 2.0) << "no channel: the current value";
    // A component that does not exist gives 0, like a null parameter, not an error.
    EXPECT_EQ(manager.valueAt(at, 7, 5.0), 0.0);

    ASSERT_TRUE(manager.setKeys(&a, count, 0, KeyList{key(0.0, 0.0), key(1.0, 5.0)}));
    EXPECT_EQ(manager.valueAt(count, 0, 0.5), 3.0) << "2.5 rounds half up";
    EXPECT_EQ(manager.valueAt(count, 0, 0.3), 2.0) << "1.5 rounds half up";
    ASSERT_TRUE(manager.setKeys(&a, at, 2, KeyList{key(0.0, 0.0), key(1.0, 5.0)}));
    // The same curve on a float is not rounded.
    EXPECT_EQ(manager.valueAt(at, 2, 0.5), 2.5);
    EXPECT_EQ(manager.time(), 0.0) << "the current time is not moved";

    ASSERT_TRUE(manager.setExpression(&a, at, 0, "$T + 1", nullptr));
    manager.setTime(3.0);
    // $T is the current time, so the result is 3 + 1 = 4 and not 0.5 + 1.
    EXPECT_EQ(manager.valueAt(at, 0, 0.5), 4.0) << "an expression ignores the time asked";
}

}  // namespace
}  // namespace zv::ch
